// The account browser's two lists while another workstation keeps every
// reader out (window_busy_waits): the account list moved by a letter, by
// Find and by a row change whose read of the lower list is kept out, the
// box answered Ignore and Abort, in each view of the lower list. The account
// highlighted and the rows under it belong together at every moment: every
// athlete, current transaction and history row shown is the highlighted
// account's (or the list shows nothing while its rows cannot be read), and
// once the other workstation is done the highlighted account's own rows are
// there without another box. The same holds where the highlight stays and
// the lower list is read again (a close-out run from Invoices, a save, a
// view switch): what shows is the club's rows of the view the caption names.
#include "accounts/account_balances.h"
#include "accounts/ui/account_browser.h"
#include "core/session_state.h"
#include "platform/db/background_work.h"
#include "platform/db/transaction.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/grid/keyed_query_model.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "support/window_system_close.h"
#include "windows/busy_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QThread>

namespace zt::test {
namespace {

// How long the other workstation holds on while the browser tries again by
// itself: many of its tries, which come a few milliseconds apart.
constexpr int kHeldAcrossTriesMs = 300;

// Answers the lock's box with `answer` and Find's question with `findText`;
// every other box as a user who only looks.
class BrowserAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        said << request.text;
        if (isBusyBox(request.text)) {
            ++busyBoxes;
            return answer;
        }
        return looking.message(request);
    }
    std::optional<QString> input(const ui::InputRequest &request) override
    {
        said << request.prompt;
        return findText;
    }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

    ui::Button answer = ui::Button::Ignore;
    QString findText = QStringLiteral("G");
    QStringList said;
    int busyBoxes = 0;
    LookingPrompter looking;
};

struct Move
{
    const char *name;
    std::function<void(frmFamily &)> act;
};

const Move kMoves[] = {
    {"letter G", [](frmFamily &b) { clickOn(b, "cmdLetter_6"); }},
    {"Find G", [](frmFamily &b) { clickOn(b, "SSCTool_4"); }},
    {"row change by Down", [](frmFamily &b) { QTest::keyClick(b.familyGrid().frozenView(), Qt::Key_Down); }},
};

struct View
{
    const char *name;
    const char *item; // the browser's menu item that shows it
    int type;
};

const View kViews[] = {
    {"athletes", "mnuAthletes", 0},
    {"current transactions", "mnuTransactions", 1},
    {"history", "mnuHistory", 2},
};

// The account of each row the lower list shows.
QList<qint64> lowerAccounts(const frmFamily &b)
{
    QList<qint64> accounts;
    const KeyedQueryModel &lower = b.lowerModel();
    for (int r = 0; r < lower.rowCount(); ++r)
        accounts << lower.searchValue(r, b.ViewType() == 0 ? 1 : 0).toLongLong();
    return accounts;
}

qint64 accountOf(const char *lastName)
{
    return gDataDB
        ->scalar(QStringLiteral("SELECT family_no FROM Family WHERE primary_lastname = ?"), {QLatin1String(lastName)})
        .toLongLong();
}

qint64 highlighted(const frmFamily &b)
{
    return b.familyRow() < 0 ? 0 : b.familyModel().key(b.familyRow());
}

// The highlighted account is the current one, every row under it is its
// own, and the commands of the lower list act on a row shown.
void expectTogether(const frmFamily &b, const char *when)
{
    SCOPED_TRACE(when);
    const qint64 account = highlighted(b);
    EXPECT_EQ(gCurAccount, account) << "the commands act on another account than the one highlighted";
    for (const qint64 shown : lowerAccounts(b))
        EXPECT_EQ(shown, account) << "a row of another account under the highlighted one";
    if (b.ViewType() == 0 && gCurAthlete != 0) {
        EXPECT_GE(b.lowerModel().rowOfKey(gCurAthlete), 0) << "the current athlete is not one shown";
    }
    if (b.ViewType() != 0) {
        const auto *caption = b.findChild<QLabel *>(QStringLiteral("lblLowerCaption"));
        const QString number = b.familyModel().field(b.familyRow(), QStringLiteral("acct_no")).toString();
        EXPECT_TRUE(caption->text().endsWith(QLatin1String("# ") + number)) << caption->text().toStdString();
    }
}

} // namespace

class CatalogBusyWaitsBrowser : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillAccounts();
        openClubForTwoWorkstations();
        showMainWindow();
        gDataDB->setBusyTimeout(kBusyWaitMs);
        cancelling.emplace([](QDialog &) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        cancelling.reset();
        CatalogTest::TearDown();
    }

    // Abbott (first in the list, two athletes), Garcia (first under G) and
    // Moreno, each with postings current and in history.
    static void fillAccounts()
    {
        db::Database &club = *gDataDB;
        db::Transaction write(club);
        club.execute(QStringLiteral("INSERT INTO PoolCodes (pool_abbr, pool_name, pool_returnaddrname) "
                                    "VALUES ('NP', 'North Pool', 'Harbour Swim Club North')"));
        const struct
        {
            int acct;
            const char *last;
            int athletes;
        } accounts[] = {{1, "Abbott", 2}, {7, "Garcia", 1}, {9, "Moreno", 1}};
        for (const auto &a : accounts) {
            club.execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                                        "primary_city, facility_abbr) VALUES (?, ?, 'Robin', 'Portland', 'NP')"),
                         {a.acct, QString::fromLatin1(a.last)});
            const qint64 family = club.lastInsertRowId();
            for (int i = 0; i < a.athletes; ++i)
                club.execute(QStringLiteral("INSERT INTO AthleteZT (family_no, last_name, first_name, ath_sex, "
                                            "birth_date, ath_Age) VALUES (?, ?, ?, 'F', ?, 12)"),
                             {family, QString::fromLatin1(a.last),
                              i == 0 ? QStringLiteral("Sam") : QStringLiteral("Jo"), QDate(2012, 4, 3)});
            for (const char *table : {"\"Transaction\"", "History"})
                club.execute(QStringLiteral("INSERT INTO %1 (family_no, trans_abbr, posting_date, debit_amount, "
                                            "credit_amount, trans_description, entered_date) "
                                            "VALUES (?, 'D', ?, ?, ?, 'Dues', ?)")
                                 .arg(QLatin1String(table)),
                             {family, QDate(2024, 9, 1), QVariant::fromValue(Money::fromCents(12500)),
                              QVariant::fromValue(Money()), QDate(2024, 9, 1)});
        }
        write.commit();
        // The browser's facility filter reads the facilities again.
        GetPools(club);
    }

    std::optional<ui::ScopedModalDriver> cancelling;
};

TEST_F(CatalogBusyWaitsBrowser, TheHighlightedAccountAndTheRowsUnderItBelongTogether)
{
    for (const View &view : kViews)
        for (const Move &move : kMoves)
            for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
                SCOPED_TRACE(std::string(view.name) + ", " + move.name + ", "
                             + (answer == ui::Button::Ignore ? "Ignore" : "Abort"));
                gCurAccount = gCurAthlete = gCurTransaction = 0;
                BrowserAnswers answers;
                answers.answer = answer;
                const ui::ScopedPrompter answering(answers);
                openAndLook(catalogEntry(QStringLiteral("frmFamily")), [&](QWidget &w) {
                    auto &browser = static_cast<frmFamily &>(w);
                    listsRead(w);
                    auto *item = w.findChild<QAction *>(QLatin1String(view.item));
                    ASSERT_NE(item, nullptr);
                    item->trigger();
                    settle();
                    ASSERT_EQ(browser.ViewType(), view.type);
                    ASSERT_EQ(highlighted(browser), accountOf("Abbott"))
                        << browser.familyRow() << " of " << browser.familyModel().rowCount() << " " << gCurAccount;
                    ASSERT_EQ(lowerAccounts(browser).size(), view.type == 0 ? 2 : 1);
                    expectTogether(browser, "with the club free");
                    {
                        OtherWorkstation holder(gDataDB->path(), OtherWorkstation::KeepingReadersOut,
                                                std::chrono::seconds(30));
                        move.act(browser);
                        settle();
                        EXPECT_EQ(answers.busyBoxes, 1) << answers.said.join(QLatin1String(" | ")).toStdString();
                        expectTogether(browser, "the other workstation still there");
                        // Held on across many tries of the browser's own to read what it lacks.
                        QElapsedTimer holding;
                        holding.start();
                        while (holding.elapsed() < kHeldAcrossTriesMs) {
                            QApplication::processEvents();
                            QThread::msleep(20);
                        }
                        expectTogether(browser, "the other workstation still there, a moment later");
                    }
                    // Once the other workstation is done the highlighted
                    // account's own rows are read, without a box.
                    const int asked = answers.busyBoxes;
                    EXPECT_TRUE(runEventsUntil([&] {
                        const QList<qint64> shown = lowerAccounts(browser);
                        return !shown.isEmpty() && shown.first() == highlighted(browser);
                    })) << "the highlighted account's rows are not read once the club is free";
                    expectTogether(browser, "the other workstation done");
                    EXPECT_EQ(answers.busyBoxes, asked) << "asked once the club was free";
                    EXPECT_TRUE(highlighted(browser) == accountOf("Abbott")
                                || highlighted(browser) == accountOf("Garcia"))
                        << "highlighted account " << highlighted(browser);
                });
            }
}

namespace {

// What the lower list shows at one moment, set against the club's rows once
// they can be read.
struct Shown
{
    std::string when;
    QString caption;
    QString firstHeading; // of the layout the rows are shown in
    QList<qint64> keys;
    qint64 account = 0; // highlighted
    bool everyAthlete = false;
    QString balanceLine; // where it shows
    bool balancesShown = false;
    QString addButton; // the lower toolbar's first button
};

Shown lookAt(const frmFamily &b, const std::string &when)
{
    Shown shown;
    shown.when = when;
    shown.caption = b.findChild<QLabel *>(QStringLiteral("lblLowerCaption"))->text();
    shown.firstHeading = b.lowerModel().headerData(0, Qt::Horizontal).toString();
    for (int r = 0; r < b.lowerModel().rowCount(); ++r)
        shown.keys << b.lowerModel().key(r);
    shown.account = highlighted(b);
    shown.everyAthlete = b.findChild<QCheckBox *>(QStringLiteral("chkShowAllAth"))->isChecked();
    const auto *line = b.findChild<QLabel *>(QStringLiteral("lblBalances_1"));
    shown.balancesShown = line && line->isVisibleTo(&b);
    if (shown.balancesShown)
        shown.balanceLine = line->text();
    if (const auto *add = b.findChild<QAbstractButton *>(QStringLiteral("SSCAthTool_0")))
        shown.addButton = add->text();
    return shown;
}

// The view a caption names: 0 athletes, 1 current transactions, 2 history, -1 none.
int viewNamedBy(const QString &caption)
{
    const QString text = caption.trimmed();
    if (text == QLatin1String("Athletes"))
        return 0;
    if (text.startsWith(QLatin1String("Current Transactions for Account # ")))
        return 1;
    if (text.startsWith(QLatin1String("History Transactions for Account # ")))
        return 2;
    return -1;
}

// The club's rows of `view` for `account`, by key, in key order.
QList<qint64> clubRows(int view, qint64 account, bool everyAthlete)
{
    const QString sql = view == 0
        ? (everyAthlete ? QStringLiteral("SELECT ath_no FROM AthleteZT WHERE ath_no <> 0 AND ? IS NOT NULL")
                        : QStringLiteral("SELECT ath_no FROM AthleteZT WHERE family_no = ?"))
        : view == 1 ? QStringLiteral("SELECT invtran_ptr FROM \"Transaction\" WHERE family_no = ?")
                    : QStringLiteral("SELECT tran_ptr FROM History WHERE family_no = ?");
    QList<qint64> keys;
    for (const QVariantList &row : gDataDB->select(sql, {account}).rows)
        keys << row.at(0).toLongLong();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QList<qint64> sorted(QList<qint64> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// What the lower list showed is the club's rows of the view its caption
// names for the highlighted account, laid out for that view, or nothing;
// a balance line shown is the account's.
void expectTheClubs(const Shown &shown)
{
    SCOPED_TRACE(shown.when);
    const int view = viewNamedBy(shown.caption);
    ASSERT_GE(view, 0) << "caption " << shown.caption.toStdString();
    if (view != 0) {
        const QString number =
            gDataDB->scalar(QStringLiteral("SELECT acct_no FROM Family WHERE family_no = ?"), {shown.account})
                .toString();
        EXPECT_TRUE(shown.caption.endsWith(QLatin1String("# ") + number)) << shown.caption.toStdString();
    }
    if (!shown.keys.isEmpty()) {
        EXPECT_EQ(shown.firstHeading, view == 0 ? QStringLiteral("Acct #") : QStringLiteral("Code"))
            << "rows laid out for another view than " << shown.caption.toStdString();
        EXPECT_EQ(sorted(shown.keys), clubRows(view, shown.account, view == 0 && shown.everyAthlete))
            << "rows shown under " << shown.caption.toStdString() << " are not the club's";
    }
    EXPECT_EQ(shown.balancesShown, view != 0) << "the balance line of another view than the caption's";
    EXPECT_EQ(shown.addButton, view == 0 ? QStringLiteral("F3 Add Athlete") : QStringLiteral("F3 Add Transaction"))
        << "the toolbar of another view than the caption's";
    if (view != 0 && !shown.balanceLine.trimmed().isEmpty()) {
        EXPECT_EQ(shown.balanceLine, BalanceLine(ReadAccountBalances(*gDataDB, qint32(shown.account)).balances));
    }
}

bool showsTheClubs(const frmFamily &b)
{
    const Shown shown = lookAt(b, "");
    const int view = viewNamedBy(shown.caption);
    return view == b.ViewType() && sorted(shown.keys) == clubRows(view, shown.account, view == 0 && shown.everyAthlete)
        && (view == 0 || !shown.balanceLine.trimmed().isEmpty());
}

// Answers the lock's box with `answer`, or, while the Invoices window's
// opening waits for `opening`, lets it go and answers Retry; "Exit
// Zentally?" No; the close-out's ending message while another workstation
// takes the whole club (`held`); every other box as a user who goes on.
class KeptOutAnswers final : public ui::Prompter
{
public:
    KeptOutAnswers() { going.agree = true; }
    ui::Button message(const ui::MessageRequest &request) override
    {
        said << request.text;
        if (request.text == QLatin1String("Exit Zentally?")) {
            ++exitAsked;
            return ui::Button::No;
        }
        if (request.text.contains(QLatin1String("moved to history")))
            held.emplace(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        if (!isBusyBox(request.text))
            return going.message(request);
        ++busyBoxes;
        if (atBox)
            atBox();
        if (opening) {
            opening->gone();
            opening = nullptr;
            return ui::Button::Retry;
        }
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return going.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return going.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return going.folder(request); }

    ui::Button answer = ui::Button::Ignore;
    OtherWorkstation *opening = nullptr;
    std::function<void()> atBox; // looks at the screen while a lock's box is up
    std::optional<OtherWorkstation> held;
    LookingPrompter going;
    QStringList said;
    int busyBoxes = 0;
    int exitAsked = 0;
};

// Looks at the browser while the other workstation is there, and again
// after many tries of the browser's own to read what it lacks.
void lookWhileHeld(const frmFamily &b, std::vector<Shown> &seen, const std::string &what)
{
    seen.push_back(lookAt(b, what + ", the other workstation there"));
    QElapsedTimer holding;
    holding.start();
    while (holding.elapsed() < kHeldAcrossTriesMs) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    seen.push_back(lookAt(b, what + ", the other workstation there a moment later"));
}

struct KeptOutRead
{
    const char *name;
    int view; // the browser's view before
    bool everyAthlete;
    // Reads the lower list again while another workstation keeps it out,
    // looking at the browser meanwhile; returns once the other workstation is gone.
    std::function<void(frmFamily &, KeptOutAnswers &, std::vector<Shown> &)> run;
};

// A view switch kept out: the browser stays in the view it was in.
KeptOutRead viewSwitch(const char *name, bool everyAthlete, const char *item)
{
    return {name, 0, everyAthlete, [item](frmFamily &b, KeptOutAnswers &answers, std::vector<Shown> &seen) {
                OtherWorkstation holder(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
                answers.atBox = [&] { seen.push_back(lookAt(b, "the switch waiting, its box up")); };
                b.findChild<QAction *>(QLatin1String(item))->trigger();
                answers.atBox = nullptr;
                settle();
                EXPECT_EQ(b.ViewType(), 0) << "the browser went on to a view whose rows were kept out";
                lookWhileHeld(b, seen, "the switch kept out");
            }};
}

// The Invoices window opened from the browser (through its held close
// when `heldClose`), every account closed out, the ending message answered
// while another workstation takes the whole club; looked at before and
// after it is gone with the Invoices window still open.
void closeOutFromInvoices(frmFamily &b, KeptOutAnswers &answers, std::vector<Shown> &seen, bool heldClose)
{
    std::optional<OtherWorkstation> opening;
    if (heldClose) {
        opening.emplace(gDataDB->path(), OtherWorkstation::Writing, std::chrono::seconds(3));
        answers.opening = &*opening;
    }
    bool shown = false;
    const ui::ScopedModalDriver invoicing([&](QDialog &dialog) {
        if (dialog.objectName() != QLatin1String("frmRptInvoices"))
            return int(QDialog::Rejected);
        shown = true;
        dialog.show();
        settle();
        clickOn(dialog, "cmdSelectAll_0");
        if (auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("vsIndexTab")))
            tabs->setCurrentIndex(1);
        settle();
        clickOn(dialog, "cmdPrint_2");
        settle();
        EXPECT_TRUE(answers.held.has_value()) << "no close-out ended: " << answers.said.join('|').toStdString();
        lookWhileHeld(b, seen, "the close-out done");
        answers.held.reset();
        runEventsUntil([&] { return showsTheClubs(b); });
        seen.push_back(lookAt(b, "the other workstation gone, Invoices still open"));
        dialog.hide();
        return int(QDialog::Rejected);
    });
    QAction *invoices = b.findChild<QAction *>(QStringLiteral("mnuInvoices"));
    ASSERT_NE(invoices, nullptr);
    if (!heldClose) {
        invoices->trigger();
    } else {
        // The user's Alt+F4 while the opening waits for the other workstation.
        CloseInWait closing(
            []() -> QWidget * {
                QWidget *modal = QApplication::activeModalWidget();
                return modal ? modal : mainWindow();
            },
            [] { return gDataDB && db::BackgroundWork::lends(*gDataDB); });
        EXPECT_TRUE(closing.during([&] { invoices->trigger(); })) << "the opening no longer waits";
        EXPECT_TRUE(runEventsUntil([&] { return answers.exitAsked > 0; })) << "the close was lost";
        opening.reset();
    }
    settle();
    EXPECT_TRUE(shown) << "the Invoices window did not show";
    answers.held.reset();
}

const KeptOutRead kKeptOutReads[] = {
    viewSwitch("Transactions from every athlete", true, "mnuTransactions"),
    viewSwitch("History from every athlete", true, "mnuHistory"),
    viewSwitch("Transactions from the account's athletes", false, "mnuTransactions"),
    viewSwitch("History from the account's athletes", false, "mnuHistory"),
    {"a transaction saved", 1, false,
     [](frmFamily &b, KeptOutAnswers &, std::vector<Shown> &seen) {
         // The club is taken the moment the save has landed: the browser's
         // read of what it changed is kept out.
         TakenAfterFirstCommit taken(*gDataDB);
         const ui::ScopedModalDriver editing([](QDialog &dialog) {
             if (dialog.objectName() != QLatin1String("frmFamAddEditTran"))
                 return int(QDialog::Rejected);
             dialog.show();
             settle();
             typeInto(dialog, "txtAmount_0", QStringLiteral("5.00"));
             clickOn(dialog, "cmdSave_0");
             dialog.hide();
             return dialog.result();
         });
         clickOn(b, "SSCAthTool_1");
         settle();
         EXPECT_TRUE(taken.taken()) << "nothing was saved";
         lookWhileHeld(b, seen, "the save landed");
     }},
    {"a close-out from Invoices", 1, false,
     [](frmFamily &b, KeptOutAnswers &answers, std::vector<Shown> &seen) {
         closeOutFromInvoices(b, answers, seen, false);
     }},
    {"a close-out from Invoices opened through its held close", 1, false,
     [](frmFamily &b, KeptOutAnswers &answers, std::vector<Shown> &seen) {
         closeOutFromInvoices(b, answers, seen, true);
     }},
};

} // namespace

TEST_F(CatalogBusyWaitsBrowser, ALowerListReadKeptOutShowsTheClubsRowsOfItsCaptionOrNone)
{
    for (const KeptOutRead &read : kKeptOutReads)
        for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
            SCOPED_TRACE(std::string(read.name) + ", " + (answer == ui::Button::Ignore ? "Ignore" : "Abort"));
            gCurAccount = gCurAthlete = gCurTransaction = 0;
            // Every account owes dues again (a close-out before moved them).
            gDataDB->execute(QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, "
                                            "debit_amount, credit_amount, trans_description, entered_date) "
                                            "SELECT family_no, 'D', ?, ?, ?, 'Dues', ? FROM Family f "
                                            "WHERE family_no <> 0 AND NOT EXISTS (SELECT 1 FROM \"Transaction\" t "
                                            "WHERE t.family_no = f.family_no)"),
                             {QDate(2024, 10, 1), QVariant::fromValue(Money::fromCents(12500)),
                              QVariant::fromValue(Money()), QDate(2024, 10, 1)});
            KeptOutAnswers answers;
            answers.answer = answer;
            const ui::ScopedPrompter answering(answers);
            openAndLook(catalogEntry(QStringLiteral("frmFamily")), [&](QWidget &w) {
                auto &browser = static_cast<frmFamily &>(w);
                listsRead(w);
                auto *showAll = w.findChild<QCheckBox *>(QStringLiteral("chkShowAllAth"));
                if (showAll->isChecked() != read.everyAthlete)
                    clickOn(w, "chkShowAllAth");
                if (read.view != 0)
                    browser.SwitchView(read.view);
                settle();
                ASSERT_EQ(highlighted(browser), accountOf("Abbott"));
                ASSERT_TRUE(showsTheClubs(browser)) << "not read with the club free";
                std::vector<Shown> seen;
                read.run(browser, answers, seen);
                // Once the other workstation is done the rows are read without a box.
                const int asked = answers.busyBoxes;
                EXPECT_TRUE(runEventsUntil([&] { return showsTheClubs(browser); }))
                    << "the club's rows are not read once it is free";
                EXPECT_EQ(answers.busyBoxes, asked) << "asked once the club was free";
                seen.push_back(lookAt(browser, "the other workstation done"));
                for (const Shown &shown : seen)
                    expectTheClubs(shown);
                EXPECT_GE(answers.busyBoxes, 1) << answers.said.join(QLatin1String(" | ")).toStdString();
            });
        }
}

} // namespace zt::test
