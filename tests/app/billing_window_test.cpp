// The billing window driven as a treasurer drives it: from the main menu of
// the wired program on a fixture club, ticking accounts and athletes, running
// the three billings, posting or leaving the posting list, and finding the
// transactions and balances in the club database.
#include "accounts/ui/account_browser.h"
#include "app/treasurer_fixture.h"
#include "billing/ui/billing_list_model.h"
#include "billing/ui/zudur_window.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/report/report_output.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "support/other_workstation.h"
#include "support/real_dialogs.h"
#include "support/report_text.h"
#include "support/screen_shot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <optional>

using namespace zt;
using namespace zt::test;

namespace {

class BillingWindow : public TreasurerTest
{
protected:
    // Lee (acct 57): Ann 15 and Bo 9, group AG; Ash (acct 7): Zed 12.
    void addFixtureClub()
    {
        db::Database &club = *gDataDB;
        club.execute("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr, std_1, std_2) VALUES ('AG', ' ', ?, ?)",
                     {QVariant::fromValue(Money::fromUnits(100)), QVariant::fromValue(Money::fromUnits(80))});
        const auto account = [&](int acct, const char *last) {
            // In the club's facility: with one facility the window lists only its accounts.
            club.execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, facility_abbr) "
                         "VALUES (?, ?, 'Pat', (SELECT MIN(pool_abbr) FROM PoolCodes))",
                         {acct, QString::fromLatin1(last)});
            return qint32(club.lastInsertRowId());
        };
        const auto athlete = [&](qint32 f, const char *last, const char *first, int born) {
            club.execute("INSERT INTO athletezt (family_no, last_name, first_name, birth_date, pay_code, group_abbr, "
                         "facility_abbr) VALUES (?, ?, ?, ?, 'STD', 'AG', (SELECT MIN(pool_abbr) FROM PoolCodes))",
                         {f, QString::fromLatin1(last), QString::fromLatin1(first), QDate(born, 1, 1)});
        };
        lee = account(57, "Lee");
        athlete(lee, "Lee", "Ann", QDate::currentDate().year() - 16);
        athlete(lee, "Lee", "Bo", QDate::currentDate().year() - 10);
        ash = account(7, "Ash");
        athlete(ash, "Ash", "Zed", QDate::currentDate().year() - 13);
    }

    // The posting list that the next run opens: its rows kept as
    // "account|amount" (and a picture of it, where pictures are asked for),
    // then posted.
    void postTheList(QStringList &listShown, const QString &shot = QString())
    {
        modals.on(QStringLiteral("frmQuickBillChargeList"), [&listShown, shot](QWidget &d) {
            auto *grid = child<QTableView>(d, QStringLiteral("TDBGridList"));
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                listShown << grid->model()->index(r, 0).data().toString() + '|'
                        + grid->model()->index(r, 1).data().toString();
            if (!shot.isEmpty())
                ShootScreen(d, shot);
            click(d, QStringLiteral("cmdPost_0"));
        });
    }

    static void tickRows(QWidget &w, int count)
    {
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        for (int r = 0; r < count; ++r)
            grid->setCurrentIndex(grid->model()->index(r, 1)); // a click on the "Select" cell
    }

    QStringList postings()
    {
        QStringList out;
        const db::ResultSet rs = gDataDB->select(
            "SELECT f.acct_no, t.trans_description, t.debit_amount, t.credit_amount FROM \"Transaction\" t "
            "JOIN Family f ON f.family_no = t.family_no ORDER BY t.invtran_ptr");
        for (const QVariantList &r : rs.rows)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    }

    Money balance(qint32 familyNo)
    {
        return Money::fromRaw(
            gDataDB->scalar("SELECT COALESCE(curbal_1, 0) FROM Family WHERE family_no = ?", {familyNo}).toLongLong());
    }

    qint32 lee = 0, ash = 0;
};

} // namespace

TEST_F(BillingWindow, BillsTheClubFromTheMainMenu)
{
    startWithNewClub();
    addFixtureClub();
    QStringList listShown;

    modals.on(QStringLiteral("frmZudurArorera"), [&](QWidget &w) {
        auto *tabs = child<QTabWidget>(w, QStringLiteral("vsIndexTab"));
        // Standard fees: both accounts ticked; the list is posted.
        tickRows(w, 2);
        type(w, QStringLiteral("txtTran_0"), QStringLiteral("Dues"));
        postTheList(listShown);
        prompts.press(ui::Button::Ok); // "3 transactions posted."
        click(w, QStringLiteral("cmdPrint_0"));
        // The ticks survive the posting, in the list and in the club database.
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toInt(), 2);
        auto *list = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        EXPECT_EQ(list->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);

        // By account, Cancel in the posting list: nothing is posted.
        tabs->setCurrentIndex(1);
        tickRows(w, 1);
        type(w, QStringLiteral("txtTran_1"), QStringLiteral("Pool rent"));
        type(w, QStringLiteral("txtAmount_1"), QStringLiteral("25.00"));
        modals.on(QStringLiteral("frmQuickBillChargeList"), [&](QWidget &d) {
            prompts.press(ui::Button::Yes); // "Exit without posting ...?"
            click(d, QStringLiteral("cmdPost_1"));
        });
        click(w, QStringLiteral("cmdPrint_1"));
        // The same run accepted: Ash (first in name order) pays 25.00 once.
        modals.on(QStringLiteral("frmQuickBillChargeList"), [](QWidget &d) { click(d, QStringLiteral("cmdPost_0")); });
        prompts.press(ui::Button::Ok); // "1 transaction posted."
        click(w, QStringLiteral("cmdPrint_1"));

        // By athlete: a credit to Bo (the athlete list is in name order: Zed, Ann, Bo).
        tabs->setCurrentIndex(2);
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        grid->setCurrentIndex(grid->model()->index(2, 1));
        type(w, QStringLiteral("txtTran_2"), QStringLiteral("Refund"));
        type(w, QStringLiteral("txtAmount_2"), QStringLiteral("5.00"));
        click(w, QStringLiteral("optAmount_3"));
        modals.on(QStringLiteral("frmQuickBillChargeList"), [](QWidget &d) { click(d, QStringLiteral("cmdPost_0")); });
        prompts.press(ui::Button::Ok);
        click(w, QStringLiteral("cmdPrint_2"));
        click(w, QStringLiteral("SSCTool_6"));
    });
    trigger("mnuQuickBill");

    EXPECT_EQ(listShown, (QStringList{"7|100.00", "57|100.00", "57|80.00"}));
    EXPECT_EQ(postings(),
              (QStringList{"7|Dues for Zed|1000000|0", "57|Dues for Ann|1000000|0", "57|Dues for Bo|800000|0",
                           "7|Pool rent|250000|0", "57|Refund for Bo|0|50000"}));
    EXPECT_EQ(balance(ash), Money::fromUnits(125));
    EXPECT_EQ(balance(lee), Money::fromUnits(175));
    QStringList messages;
    for (const ui::ShownPrompt &p : prompts.shown())
        messages << p.text;
    EXPECT_TRUE(messages.contains(QStringLiteral("3 transactions posted."))) << messages.join('/').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("1 transaction posted.")));
}

// Enter in a box of the billing window presses none of its buttons (the
// first of them is "Select All"): after one account is ticked and the
// description is ended with Enter, the ticks in the club database are as the
// user left them and the run bills the ticked account alone.
TEST_F(BillingWindow, EnterInTheDescriptionTicksNothingAndTheRunBillsOnlyTheTickedAccount)
{
    startWithNewClub();
    addFixtureClub();
    QStringList listShown;
    modals.on(QStringLiteral("frmZudurArorera"), [&](QWidget &w) {
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 1)).center()); // Ash's "Select" cell
        ASSERT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toInt(), 1);
        auto *desc = child<QLineEdit>(w, QStringLiteral("txtTran_0"));
        QTest::mouseClick(desc, Qt::LeftButton);
        QTest::keyClicks(desc, QStringLiteral("Dues"));
        QTest::keyClick(desc, Qt::Key_Return);
        QTest::keyClick(desc, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toInt(), 1);
        EXPECT_EQ(grid->model()->index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(desc->text(), QStringLiteral("Dues"));
        postTheList(listShown);
        prompts.press(ui::Button::Ok); // "1 transaction posted."
        click(w, QStringLiteral("cmdPrint_0"));
        click(w, QStringLiteral("SSCTool_6"));
    });
    trigger("mnuQuickBill");

    EXPECT_EQ(listShown, QStringList{"7|100.00"});
    EXPECT_EQ(postings(), QStringList{"7|Dues for Zed|1000000|0"});
}

// Enter in a code list (the facility, each billing tab's Code, the fee
// schedules' group) goes on to the next control and presses no button: the
// Code of the first billing tab hands on to its posting date.
TEST_F(BillingWindow, EnterInACodeListMovesToTheNextControl)
{
    startWithNewClub();
    addFixtureClub();
    modals.on(QStringLiteral("frmZudurArorera"), [&](QWidget &w) {
        auto *tabs = child<QTabWidget>(w, QStringLiteral("vsIndexTab"));
        for (const char *name : {"cboFacility_0", "cboInvCode_0", "cboInvCode_1", "cboInvCode_2", "CSCboGroup_0"}) {
            SCOPED_TRACE(name);
            auto *list = w.findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(list, nullptr);
            for (int t = 0; t < tabs->count() && !list->isVisible(); ++t)
                tabs->setCurrentIndex(t);
            ASSERT_TRUE(list->isVisible());
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents(); // the page's grid opens its cell first
            for (const auto &[key, modifiers] :
                 {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()}, {Qt::Key_Enter, Qt::KeypadModifier}}) {
                list->setFocus(Qt::TabFocusReason); // tabbed into
                QApplication::processEvents();
                ASSERT_TRUE(list->hasFocus() || list->isAncestorOf(QApplication::focusWidget()));
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                QApplication::processEvents();
                QWidget *now = QApplication::focusWidget();
                EXPECT_TRUE(now && now != list && !list->isAncestorOf(now))
                    << "the focus stays in the list" << (now ? now->objectName().toStdString() : "");
                if (QLatin1String(name) == QLatin1String("cboInvCode_0")) {
                    EXPECT_EQ(now, w.findChild<QWidget *>(QStringLiteral("SSDPostingDate_0")));
                }
            }
        }
        EXPECT_TRUE(w.isVisible());
        click(w, QStringLiteral("SSCTool_6"));
    });
    trigger("mnuQuickBill");
}

// Select All and De-Select All set the user's tick of every account of the
// club, also of those the filters hide: what was ticked or cleared under one
// filter is so under the next, and the run bills only what is then ticked.
// Driven by mouse clicks on the window.
TEST_F(BillingWindow, SelectAllAndDeSelectAllHoldForAccountsTheFiltersHide)
{
    startWithNewClub();
    addFixtureClub();
    // Old (acct 90): an inactive account.
    gDataDB->execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, is_inactive, facility_abbr) "
                     "VALUES (90, 'Old', 'Pat', 1, (SELECT MIN(pool_abbr) FROM PoolCodes))");
    QStringList listShown;
    QStringList afterSelectAll, afterDeSelectAll;
    const qsizetype shownBefore = prompts.shown().size();

    modals.on(QStringLiteral("frmZudurArorera"), [&](QWidget &w) {
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        // The list as the user sees it: each account number with its tick.
        const auto ticksShown = [grid] {
            QStringList shown;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                shown << grid->model()->index(r, 2).data().toString() + QLatin1Char(':')
                        + (grid->model()->index(r, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked
                               ? QLatin1Char('x')
                               : QLatin1Char(' '));
            return shown;
        };
        // "Active Only" (the opening choice): Select All, then "Inactive Only".
        RealDialogs::click(w, QStringLiteral("cmdSelectAll_0"));
        RealDialogs::click(w, QStringLiteral("optAcctActive_1"));
        afterSelectAll = ticksShown();
        // De-Select All there, then "Active && Inactive".
        RealDialogs::click(w, QStringLiteral("cmdSelectAll_1"));
        RealDialogs::click(w, QStringLiteral("optAcctActive_2"));
        afterDeSelectAll = ticksShown();
        ShootScreen(w, QStringLiteral("billing-select-all-filters"));

        type(w, QStringLiteral("txtTran_0"), QStringLiteral("Dues"));
        prompts.press(ui::Button::Ok); // "No Accounts selected."
        RealDialogs::click(w, QStringLiteral("cmdPrint_0"));
        // A click on Ash's "Select" cell (the list is in name order: Ash, Lee, Old).
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(0, 1)).center());
        postTheList(listShown);
        prompts.press(ui::Button::Ok); // "1 transaction posted."
        RealDialogs::click(w, QStringLiteral("cmdPrint_0"));
        click(w, QStringLiteral("SSCTool_6"));
    });
    trigger("mnuQuickBill");

    EXPECT_EQ(afterSelectAll, QStringList{"90:x"});
    EXPECT_EQ(afterDeSelectAll, (QStringList{"7: ", "57: ", "90: "}));
    QStringList messages;
    for (const ui::ShownPrompt &p : prompts.shown().mid(shownBefore))
        messages << p.text;
    EXPECT_EQ(messages, (QStringList{"No Accounts selected.", "1 transaction posted."}));
    EXPECT_EQ(listShown, QStringList{"7|100.00"});
    EXPECT_EQ(postings(), QStringList{"7|Dues for Zed|1000000|0"});
    EXPECT_EQ(balance(ash), Money::fromUnits(100));
    EXPECT_EQ(balance(lee), Money());
}

// Fees typed into the standard fee grid as a treasurer types them, each
// ended with Enter, are the fees the next billing run charges: the first
// athlete of an account pays the first fee, the second the second.
TEST_F(BillingWindow, FeesTypedWithEnterAreWhatTheRunCharges)
{
    startWithNewClub();
    addFixtureClub();
    // The fee grid lists the club's group codes; AG is one, with no fees yet.
    gDataDB->execute("DELETE FROM GroupPayCodes");
    gDataDB->execute("DELETE FROM GroupCodes WHERE ABBR = 'AG'");
    gDataDB->execute("INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('AG', 'Age Group', 0)");
    LoadCodeLists(*gDataDB);
    QStringList listShown;

    modals.on(QStringLiteral("frmZudurArorera"), [&](QWidget &w) {
        auto *tabs = child<QTabWidget>(w, QStringLiteral("vsIndexTab"));
        tabs->setCurrentIndex(3);
        auto *fees = child<QTableView>(w, QStringLiteral("TDBGridStdFees"));
        int ag = -1;
        for (int r = 0; r < fees->model()->rowCount(); ++r)
            if (fees->model()->index(r, 0).data().toString().startsWith(QLatin1String("AG ")))
                ag = r;
        ASSERT_GE(ag, 0);
        fees->setFocus();
        fees->setCurrentIndex(fees->model()->index(ag, 2)); // the 1st athlete's fee
        for (const char *fee : {"100", "80"}) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto *editor = fees->viewport()->findChild<QLineEdit *>();
            ASSERT_NE(editor, nullptr) << "no cell editor open";
            editor->setFocus();
            editor->selectAll();
            QTest::keyClicks(editor, QString::fromLatin1(fee));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        }

        ShootScreen(w, QStringLiteral("fees-typed-with-enter"));

        tabs->setCurrentIndex(0);
        tickRows(w, 2);
        type(w, QStringLiteral("txtTran_0"), QStringLiteral("Dues"));
        postTheList(listShown, QStringLiteral("fees-typed-with-enter-charged"));
        prompts.press(ui::Button::Ok); // "3 transactions posted."
        click(w, QStringLiteral("cmdPrint_0"));
        click(w, QStringLiteral("SSCTool_6"));
    });
    trigger("mnuQuickBill");

    EXPECT_EQ(listShown, (QStringList{"7|100.00", "57|100.00", "57|80.00"}));
    EXPECT_EQ(postings(),
              (QStringList{"7|Dues for Zed|1000000|0", "57|Dues for Ann|1000000|0", "57|Dues for Bo|800000|0"}));
    EXPECT_EQ(balance(lee), Money::fromUnits(180));
}

// With the program's real windows: the posting list and the count after a
// run, and the error of a run that fails while its list is built, are each
// the active window over the billing window and take their clicks; the run
// that failed posts nothing.
TEST_F(BillingWindow, EveryWindowAndMessageOfARunIsOnTopAndTakesItsClick)
{
    startWithNewClub();
    addFixtureClub();
    modals.stop();
    RealBoxes boxes;
    RealDialogs dialogs;
    dialogs
        .dialog(QStringLiteral("frmZudurArorera"),
                [&](QWidget &w) {
                    tickRows(w, 2);
                    type(w, QStringLiteral("txtTran_0"), QStringLiteral("Dues"));
                    RealDialogs::click(w, QStringLiteral("cmdPrint_0"));
                    // The athletes cannot be read when the next run builds its list.
                    gDataDB->execute("ALTER TABLE athletezt RENAME TO athletes_elsewhere");
                    // The ticks stay after the posting: the same accounts are billed again.
                    type(w, QStringLiteral("txtTran_0"), QStringLiteral("More dues"));
                    const QPointer<QWidget> billing(&w);
                    RealDialogs::click(w, QStringLiteral("cmdPrint_0"));
                    // Abort in the run's error box closes the billing window.
                    EXPECT_TRUE(!billing || !billing->isVisible());
                })
        .dialog(QStringLiteral("frmQuickBillChargeList"),
                [](QWidget &d) { RealDialogs::click(d, QStringLiteral("cmdPost_0")); })
        .message(QStringLiteral("3 transactions posted."), QStringLiteral("OK"))
        .message(QStringLiteral("frmZudurArorera.CreateStdBilling"), QStringLiteral("Abort"))
        .message(QStringLiteral("The billing run was not made: nothing was posted."), QStringLiteral("OK"));
    RealDialogs::runFromEventLoop([&] { trigger("mnuQuickBill"); });
    EXPECT_EQ(dialogs.pending(), 0) << dialogs.answered().join(", ").toStdString();
    EXPECT_EQ(postings().size(), 3);
    EXPECT_EQ(balance(lee), Money::fromUnits(180));
    EXPECT_TRUE(RealDialogs::visibleWindows(window.get()).isEmpty())
        << RealDialogs::visibleWindows(window.get()).join(", ").toStdString();
}

TEST_F(BillingWindow, OpensFromTheAccountBrowserAndIsRefusedToReportOnlyUsersOnEveryRoad)
{
    startWithNewClub();
    addFixtureClub();
    trigger("mnuFamily");
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    auto *command = browser->findChild<QAction *>(QStringLiteral("mnuQuickBill"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    bool opened = false;
    modals.on(QStringLiteral("frmZudurArorera"), [&](QWidget &w) {
        opened = true;
        click(w, QStringLiteral("SSCTool_6"));
    });
    command->trigger();
    EXPECT_TRUE(opened);

    // A report-only user reaches neither the browser's command nor the window.
    gUserLevel = 3;
    prompts.press(ui::Button::Ok);
    command->trigger();
    prompts.press(ui::Button::Ok);
    OpenZudurArorera(window.get(), 0);
    QStringList refusals;
    for (const ui::ShownPrompt &p : prompts.shown())
        if (p.text == QLatin1String("Access Denied to Report Only Users"))
            refusals << p.text;
    EXPECT_EQ(refusals.size(), 2);
}

TEST_F(BillingWindow, PrintsThePostingListAndBothFeeSchedules)
{
    startWithNewClub();
    addFixtureClub();
    gDataDB->execute("INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('AG', 'Age Group', 0)");
    gDataDB->execute("INSERT INTO SpecialPayCodes (pay_code, std_1, std_2) VALUES ('HALF', 500000, 400000)");
    LoadCodeLists(*gDataDB);

    modals.on(QStringLiteral("frmZudurArorera"), [&](QWidget &w) {
        tickRows(w, 2);
        type(w, QStringLiteral("txtTran_0"), QStringLiteral("Monthly dues"));
        modals.on(QStringLiteral("frmQuickBillChargeList"), [&](QWidget &d) {
            click(d, QStringLiteral("SSCTool_5"));
            prompts.press(ui::Button::Yes);
            click(d, QStringLiteral("SSCTool_6")); // printing posts nothing
        });
        click(w, QStringLiteral("cmdPrint_0"));
        auto *tabs = child<QTabWidget>(w, QStringLiteral("vsIndexTab"));
        tabs->setCurrentIndex(3);
        click(w, QStringLiteral("SSCStdTool_5"));
        tabs->setCurrentIndex(4);
        click(w, QStringLiteral("SSCSpecTool_5"));
        click(w, QStringLiteral("SSCSpecTool_6"));
    });
    trigger("mnuQuickBill");

    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM \"Transaction\"").toInt(), 0);
    ASSERT_EQ(reportsShown.size(), 3);
    const QString list = pageText(reportsShown[0]);
    for (const char *expected : {"ZudurArorera Report", "Transaction Description :  Dues", "Lee, Ann", "100.00",
                                 "80.00", "STD", "Acct #", "Remark"})
        EXPECT_TRUE(list.contains(QString::fromLatin1(expected))) << expected << " in\n" << list.toStdString();
    EXPECT_TRUE(pageText(reportsShown[1]).contains("Standard Group Fees"));
    EXPECT_TRUE(pageText(reportsShown[1]).contains("AG Age Group"));
    EXPECT_TRUE(pageText(reportsShown[2]).contains("Special Fees"));
    EXPECT_TRUE(pageText(reportsShown[2]).contains("HALF"));

    // The pages as a reader sees them, kept where ZT_BILLING_PDF_DIR says.
    TempDir scratch;
    const QString dir =
        qEnvironmentVariableIsSet("ZT_BILLING_PDF_DIR") ? qEnvironmentVariable("ZT_BILLING_PDF_DIR") : scratch.path();
    const char *names[3] = {"posting_list.pdf", "standard_fees.pdf", "special_fees.pdf"};
    for (int i = 0; i < 3; ++i) {
        const QString path = dir + '/' + QString::fromLatin1(names[i]);
        ASSERT_TRUE(report::writePdf(reportsShown[i], path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }
}

TEST_F(BillingWindow, AbandonInAnErrorOfTheRunClosesTheWindow)
{
    startWithNewClub();
    addFixtureClub();
    bool openAfterAbandon = true;
    modals.on(QStringLiteral("frmZudurArorera"), [&](QWidget &w) {
        tickRows(w, 2);
        type(w, QStringLiteral("txtTran_0"), QStringLiteral("Dues"));
        // The special fee schedule cannot be read: the run fails while it builds its lines.
        gDataDB->execute("ALTER TABLE SpecialPayCodes RENAME TO SpecialPayCodesGone");
        prompts.press(ui::Button::Abort);
        prompts.press(ui::Button::Ok);
        click(w, QStringLiteral("cmdPrint_0"));
        openAfterAbandon = w.isVisible();
        if (openAfterAbandon)
            click(w, QStringLiteral("SSCTool_6"));
    });
    trigger("mnuQuickBill");
    EXPECT_FALSE(openAfterAbandon);
    // The run's error box, then what became of the run: nothing was posted.
    ASSERT_GE(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown().at(prompts.shown().size() - 2).title, QStringLiteral("Program Error"));
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("The billing run was not made: nothing was posted."));
    EXPECT_TRUE(postings().isEmpty());
    gDataDB->execute("ALTER TABLE SpecialPayCodesGone RENAME TO SpecialPayCodes");
}

// Another workstation holds the club as the window opens, past the busy
// time-out: keeping every reader out (the list's read is kept out) or
// holding the write lock (the clearing of the ticks before it is). Ignore or
// Abort: the failure is reported once, the window is not shown, and the
// ticks stay as stored.
TEST_F(BillingWindow, AListKeptOutAtTheOpeningIsReportedOnceAndTheWindowIsNotShown)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = gDataDB->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    gDataDB->setBusyTimeout(200);
    const auto ticksStored = [] {
        return gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toLongLong();
    };
    for (const auto holding : {OtherWorkstation::KeepingReadersOut, OtherWorkstation::Writing}) {
        for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
            SCOPED_TRACE(std::string(holding == OtherWorkstation::Writing ? "write lock" : "readers kept out")
                         + (answer == ui::Button::Ignore ? ", Ignore" : ", Abort"));
            gDataDB->execute("UPDATE Family SET IsSelected_1 = 1");
            std::optional<OtherWorkstation> other;
            other.emplace(path, holding, std::chrono::seconds(20));
            const qsizetype boxes = prompts.shown().size();
            prompts.press(answer);
            frmZudurArorera billing;
            EXPECT_FALSE(billing.LoadList());
            EXPECT_FALSE(billing.isVisible());
            ASSERT_EQ(prompts.shown().size(), boxes + 1);
            EXPECT_TRUE(prompts.shown().last().text.contains("Error Source: frmZudurArorera.GetList\n"));
            EXPECT_TRUE(prompts.shown().last().text.contains("Error Number: 3218\n"));
            other.reset();
            EXPECT_EQ(ticksStored(), 2);
        }
    }
}

// The window open with its list of both accounts (Ash ticked), then each
// command that reads the list anew run while another workstation keeps
// every reader out, answered Ignore: one box, and the window as it was (its
// tab, its list with the tick, the choices it was read with); Find still
// finds the account, never saying that there are none.
TEST_F(BillingWindow, AListReadKeptOutLeavesTheListOnShowAsItWas)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = gDataDB->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    gDataDB->setBusyTimeout(200);
    frmZudurArorera billing;
    ASSERT_TRUE(billing.LoadList());
    billing.show();
    auto *list = child<QTableView>(billing, QStringLiteral("TDBGridFamily"));
    auto *tabs = child<QTabWidget>(billing, QStringLiteral("vsIndexTab"));
    tickRows(billing, 1);
    const auto clickTab = [tabs](int tab) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
    };
    const struct
    {
        const char *what;
        std::function<void()> run;
    } commands[] = {
        {"Inactive Only", [&] { click(billing, QStringLiteral("optAcctActive_1")); }},
        {"a header click",
         [&] {
             QHeaderView *header = list->horizontalHeader();
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                               QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
         }},
        {"the athlete tab", [&] { clickTab(2); }},
        {"the other account tab", [&] { clickTab(1); }},
        {"a fee tab", [&] { clickTab(3); }},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.what);
        {
            OtherWorkstation other(path, OtherWorkstation::KeepingReadersOut, std::chrono::seconds(20));
            const qsizetype boxes = prompts.shown().size();
            prompts.press(ui::Button::Ignore);
            c.run();
            ASSERT_EQ(prompts.shown().size(), boxes + 1);
            EXPECT_TRUE(prompts.shown().last().text.contains("Error Number: 3218\n"));
        }
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(child<QRadioButton>(billing, QStringLiteral("optAcctActive_0"))->isChecked());
        ASSERT_EQ(list->model()->rowCount(), 2);
        EXPECT_EQ(list->model()->index(0, 3).data().toString(), "Ash");
        EXPECT_EQ(list->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(list->model()->index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        prompts.type("lee");
        click(billing, QStringLiteral("SSCTool_4"));
        EXPECT_EQ(prompts.shown().last().text, "Enter the Account Name to look for: ");
        EXPECT_EQ(list->currentIndex().row(), 1);
    }
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toInt(), 1);
    billing.close();
}

// A club of more accounts than the first screen of rows, every one ticked
// in an earlier session: the window shows once the first rows are read, and
// the rest follow in name order, every tick cleared, the rows on show first
// unchanged; closed while the rest is read, it goes at once and asks nothing.
TEST_F(BillingWindow, ALongListShowsItsFirstRowsAndThenEveryRowInOrder)
{
    startWithNewClub();
    constexpr int kAccounts = 3 * billing::BillingListModel::kFirstRows;
    {
        db::Transaction adding(*gDataDB);
        for (int i = 0; i < kAccounts; ++i)
            gDataDB->execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, facility_abbr, "
                             "IsSelected_1) VALUES (?, ?, 'Pat', (SELECT MIN(pool_abbr) FROM PoolCodes), 1)",
                             {1000 + i, QStringLiteral("Name%1").arg((i * 7919) % kAccounts, 4, 10, QLatin1Char('0'))});
        adding.commit();
    }
    for (const bool closeAtOnce : {false, true}) {
        SCOPED_TRACE(closeAtOnce ? "closed at once" : "left open");
        gDataDB->execute("UPDATE Family SET IsSelected_1 = 1");
        const qsizetype boxes = prompts.shown().size();
        auto billing = std::make_unique<frmZudurArorera>();
        ASSERT_TRUE(billing->LoadList());
        billing->show();
        auto *list = child<QTableView>(*billing, QStringLiteral("TDBGridFamily"));
        QStringList first;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            first << list->model()->index(r, 3).data().toString();
        ASSERT_GE(first.size(), billing::BillingListModel::kFirstRows);
        if (closeAtOnce) {
            QTest::keyClick(list, Qt::Key_Escape);
            EXPECT_FALSE(billing->isVisible());
            billing.reset();
            EXPECT_EQ(prompts.shown().size(), boxes);
            continue;
        }
        EXPECT_TRUE(test::runEventsUntil([&] { return list->model()->rowCount() == kAccounts; }));
        ASSERT_EQ(list->model()->rowCount(), kAccounts);
        for (int r = 0; r < kAccounts; ++r) {
            EXPECT_EQ(list->model()->index(r, 3).data().toString(),
                      QStringLiteral("Name%1").arg(r, 4, 10, QLatin1Char('0')));
            EXPECT_EQ(list->model()->index(r, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        }
        for (int r = 0; r < first.size(); ++r)
            EXPECT_EQ(first[r], list->model()->index(r, 3).data().toString());
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toInt(), 0);
        EXPECT_EQ(prompts.shown().size(), boxes);
        billing.reset();
    }
}

// Accounts ticked in an earlier session, and another workstation holding
// the club past the busy time-out as the window opens (its write lock, or
// every reader kept out), then letting go while the failure is on screen.
// Retry reads the list again and clears the ticks as an opening does: the
// window shows both accounts unticked, Find finds one, and a run finds
// nothing ticked.
TEST_F(BillingWindow, RetryAfterAFailedReadReadsTheListAgainAndClearsTheTicks)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = gDataDB->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    gDataDB->setBusyTimeout(200);
    for (const auto holding : {OtherWorkstation::Writing, OtherWorkstation::KeepingReadersOut}) {
        SCOPED_TRACE(holding == OtherWorkstation::Writing ? "write lock" : "readers kept out");
        gDataDB->execute("UPDATE Family SET IsSelected_1 = 1");
        OtherWorkstation other(path, holding, std::chrono::seconds(20));
        const PrompterWithHook hooked(prompts, [&] { other.letGo(); });
        const qsizetype boxes = prompts.shown().size();
        prompts.press(ui::Button::Retry);
        frmZudurArorera billing;
        ASSERT_TRUE(billing.LoadList());
        billing.show();
        auto *list = child<QTableView>(billing, QStringLiteral("TDBGridFamily"));
        ASSERT_EQ(prompts.shown().size(), boxes + 1);
        EXPECT_TRUE(prompts.shown()[boxes].text.contains("Error Source: frmZudurArorera.GetList\n"));
        EXPECT_TRUE(prompts.shown()[boxes].text.contains("Error Number: 3218\n"));
        ASSERT_EQ(list->model()->rowCount(), 2);
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(list->model()->index(r, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toInt(), 0);
        prompts.type("lee");
        click(billing, QStringLiteral("SSCTool_4"));
        EXPECT_EQ(prompts.shown().last().text, "Enter the Account Name to look for: ");
        EXPECT_EQ(list->currentIndex().row(), 1);
        prompts.press(ui::Button::Ok);
        click(billing, QStringLiteral("cmdPrint_0"));
        EXPECT_EQ(prompts.shown().last().text, "No Accounts selected.");
        EXPECT_TRUE(postings().isEmpty());
        billing.close();
    }
}
