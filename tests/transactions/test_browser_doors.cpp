// The account browser's transaction commands offscreen: the keys and
// buttons of the transactions view open the transaction dialogs, which are
// filled and closed by their control names; what lands in the club database
// and in the browser's balance line is checked afterwards.
#include "accounts/browser_fixture.h"
#include "accounts/ui/account_browser.h"
#include "accounts/ui/browser_grids.h"
#include "core/connections.h"
#include "core/money_text.h"
#include "core/session_state.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/menu_commands.h"
#include "support/modal_script.h"
#include "support/other_workstation.h"
#include "transactions/ui/transaction_dialogs.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

namespace zt::test {
namespace {

class BrowserDoors : public BrowserClub
{
protected:
    void SetUp() override
    {
        BrowserClub::SetUp();
        RegisterTransactionDialogs();
    }
    void TearDown() override
    {
        if (browser)
            browser->close();
        clearTransactionCommands();
        EXPECT_EQ(modals.pending(), 0) << "dialogs scripted but never opened";
        BrowserClub::TearDown();
    }

    static void clearTransactionCommands()
    {
        for (CommandId c :
             {CommandId::TransactionEntry, CommandId::PreviousBalances, CommandId::StartingBalances,
              CommandId::SpeedAdd, CommandId::GlobalDeleteTransactions, CommandId::GlobalAccountsAthletes})
            commandRegistry().clearHandler(c);
    }

    void open()
    {
        browser = new frmFamily(*gDataDB, gSysDB.get());
        browser->familyModel().settle();
        browser->resize(1200, 800);
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    }

    // The transactions view of one account.
    void openTransactionsOf(qint32 familyNo)
    {
        open();
        browser->selectFamilyRow(browser->familyModel().rowOfKey(familyNo));
        browser->findChild<QAction *>("mnuTransactions")->trigger();
        ASSERT_EQ(browser->ViewType(), 1);
    }

    // A key pressed in the lower grid, as the user would.
    void key(Qt::Key k)
    {
        browser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(browser));
        QTableView *grid = browser->lowerGrid().mainView();
        grid->setFocus();
        QTest::keyClick(grid, k);
    }

    template <class T = QWidget> static T *in(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << "no control " << name.toStdString();
        return c;
    }
    static void click(QWidget &w, const QString &name)
    {
        QTest::mouseClick(in<QAbstractButton>(w, name), Qt::LeftButton);
    }
    static void setText(QWidget &w, const QString &name, const QString &text)
    {
        auto *box = in<ui::MoneyEdit>(w, name);
        box->setText(text);
        box->reformat();
    }
    static void describe(QWidget &w, const QString &text)
    {
        in<ui::MultiColumnCombo>(w, "cboTranDesc")->setEditText(text);
    }

    // A Dues charge of `units` posted on 5 January 2024.
    static void postDues(qint32 familyNo, int units)
    {
        gDataDB->execute("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, trans_description, "
                         "debit_amount, credit_amount, entered_date) VALUES (?, 'D', '2024-01-05 00:00:00', 'Dues', ?, "
                         "0, '2024-01-05 00:00:00')",
                         {familyNo, Money::fromUnits(units).raw()});
    }

    QString balanceLine() const { return browser->findChild<QLabel *>("lblBalances_1")->text(); }
    Money stored(const QString &column, qint32 familyNo) const
    {
        return Money::fromRaw(
            gDataDB->scalar(QStringLiteral("SELECT %1 FROM Family WHERE family_no = ?").arg(column), {familyNo})
                .toLongLong());
    }
    QStringList lowerColumn(int c) const
    {
        QStringList texts;
        for (int r = 0; r < browser->lowerModel().rowCount(); ++r)
            texts << browser->lowerModel().cellText(r, c);
        return texts;
    }
    int lowerRowWith(int c, const QString &text) const { return int(lowerColumn(c).indexOf(text)); }

    QPointer<frmFamily> browser;
    ModalScript modals;
};

TEST_F(BrowserDoors, AddEditAndDeleteATransactionFromTheTransactionsView)
{
    fillClub();
    gDataDB->execute("UPDATE Family SET prevbal_1 = ? WHERE family_no = ?", {Money::fromUnits(50).raw(), carter});
    openTransactionsOf(carter);
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  50.00  |  "));

    // F3: two entries one after the other, then Cancel closes the dialog.
    modals.then([](QDialog &d) {
        EXPECT_EQ(in<QLabel>(d, "lblTitle")->text(), "For Pat Carter - Account # 7");
        EXPECT_EQ(in<QLabel>(d, "lblBalances_1")->text(), "50.00"); // the browser's balances
        describe(d, "Dues");
        setText(d, "txtAmount_0", "100");
        click(d, "cmdSave_0");
        describe(d, "Payment");
        setText(d, "txtAmount_1", "30");
        click(d, "cmdSave_0");
        click(d, "cmdSave_1");
    });
    key(Qt::Key_F3);
    EXPECT_EQ(modals.opened(), QStringList{"frmFamAddEditTran"});
    EXPECT_EQ(browser->lowerModel().rowCount(), 2);
    EXPECT_EQ(stored("curbal_1", carter), Money::fromUnits(120));
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  120.00  |  ")) << balanceLine().toStdString();

    // F4 on the charge: 100.00 becomes 80.00; OK saves and closes.
    browser->selectLowerRow(lowerRowWith(3, "100.00"), 1);
    modals.then([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Edit Transaction");
        setText(d, "txtAmount_0", "80");
        click(d, "cmdSave_0");
    });
    key(Qt::Key_F4);
    EXPECT_EQ(gDataDB
                  ->scalar("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ? AND debit_amount = ?",
                           {carter, Money::fromUnits(80).raw()})
                  .toInt(),
              1);
    EXPECT_EQ(stored("curbal_1", carter), Money::fromUnits(100));
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  100.00  |  "));

    // A double click on the payment edits it too: 30.00 becomes 45.00.
    const int payment = lowerRowWith(4, "30.00");
    ASSERT_GE(payment, 0);
    browser->selectLowerRow(payment, 1);
    modals.then([](QDialog &d) {
        setText(d, "txtAmount_1", "45");
        click(d, "cmdSave_0");
    });
    QTableView *grid = browser->lowerGrid().mainView();
    const QPoint cell = grid->visualRect(browser->lowerModel().index(payment, 2)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell); // the first click, then the second
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(modals.opened().size(), 3);
    EXPECT_EQ(stored("curbal_1", carter), Money::fromUnits(85));

    // F7 on the charge, answered Yes: the row and its amount are gone.
    browser->selectLowerRow(lowerRowWith(3, "80.00"), 1);
    prompter.press(ui::Button::Yes);
    key(Qt::Key_F7);
    EXPECT_EQ(lowerColumn(4), QStringList{"45.00"});
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?", {carter}).toInt(), 1);
    EXPECT_EQ(stored("curbal_1", carter), Money::fromUnits(5));
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  5.00  |  "));
}

TEST_F(BrowserDoors, BalancesButtonEditsPreviousOrDayOneBalancesByView)
{
    fillClub();
    gDataDB->execute(
        "INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, trans_description, debit_amount, "
        "credit_amount) VALUES (?, 'D', '2024-01-05 00:00:00', 'Dues', ?, 0)",
        {carter, Money::fromUnits(20).raw()});
    openTransactionsOf(carter);
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  20.00  |  "));

    modals.then([](QDialog &d) {
        EXPECT_EQ(in<QLabel>(d, "lblHeader")->text(), "Pat Carter - Account # 7");
        EXPECT_EQ(in<QLabel>(d, "lblPrevBal_0")->text(), "Current Previous Balance :");
        setText(d, "txtPrevBal_1", "70");
        click(d, "cmdSave_0");
    });
    click(*browser, "SSCAthTool_3");
    EXPECT_EQ(stored("prevbal_1", carter), Money::fromUnits(70));
    EXPECT_EQ(stored("curbal_1", carter), Money::fromUnits(90));
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  90.00  |  ")) << balanceLine().toStdString();

    // The history view edits the day-one balances; Cancel leaves everything.
    browser->findChild<QAction *>("mnuHistory")->trigger();
    modals.then([](QDialog &d) {
        EXPECT_EQ(in<QLabel>(d, "lblPrevBal_0")->text(), "Day 1 Starting Balance :");
        click(d, "cmdSave_1");
    });
    click(*browser, "SSCAthTool_3");
    EXPECT_EQ(modals.opened().size(), 2);
    EXPECT_EQ(stored("prevbal_1", carter), Money::fromUnits(70));
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  90.00  |  "));
}

TEST_F(BrowserDoors, SpeedAddFromTheMenuPostsAndTheBrowserShowsTheNewBalances)
{
    fillClub();
    openTransactionsOf(carter);
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  0.00  |  "));

    modals.then([this](QDialog &d) {
        in<ui::MultiColumnCombo>(d, "cboFacility_0")->setListIndex(0); // every facility
        QAbstractItemModel *grid = in<QTableView>(d, "TDBGridFamily")->model();
        int carterRow = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->index(r, 1).data().toString() == "7")
                carterRow = r;
        ASSERT_GE(carterRow, 0);
        grid->setData(grid->index(carterRow, 2), "25.50", Qt::EditRole);
        describe(d, "Meet fee");
        prompter.press(ui::Button::Yes).press(ui::Button::Ok);
        click(d, "cmdPost_0");
        click(d, "SSCTool_6");
    });
    browser->findChild<QAction *>("mnuSpeedAdd")->trigger();
    EXPECT_EQ(modals.opened(), QStringList{"frmFamSpeedAdd"});
    EXPECT_EQ(prompter.shown().last().text, "1 transaction posted.");
    EXPECT_EQ(lowerColumn(3), QStringList{"25.50"});
    EXPECT_EQ(stored("curbal_1", carter), Money::fromCents(2550));
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  25.50  |  ")) << balanceLine().toStdString();
}

TEST_F(BrowserDoors, GlobalDeletionRefreshesTheTransactionsViewAndItsBalances)
{
    fillClub();
    postDues(carter, 20);
    openTransactionsOf(carter);
    ASSERT_EQ(browser->lowerModel().rowCount(), 1);
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  20.00  |  "));
    modals.then([this](QDialog &d) {
        QTableView *list = in<QTableView>(d, "TDBGridTran");
        ASSERT_EQ(list->model()->rowCount(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
        prompter.press(ui::Button::Yes);
        click(d, "cmdDelete_0");
        click(d, "SSCTool_6");
    });
    browser->findChild<QAction *>("mnuGlobalDeleteTrans")->trigger();
    EXPECT_EQ(modals.opened(), QStringList{"frmFamGlobalTranDelete"});
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM \"Transaction\"").toInt(), 0);
    EXPECT_EQ(browser->lowerModel().rowCount(), 0);
    EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  0.00  |  ")) << balanceLine().toStdString();
}

TEST_F(BrowserDoors, CommandsNeedTheirDialogsAndAnAccount)
{
    // Without the transactions library's handlers the commands stay off.
    clearTransactionCommands();
    open();
    browser->SwitchView(1);
    EXPECT_FALSE(browser->findChild<QAction *>("mnuSpeedAdd")->isEnabled());
    EXPECT_FALSE(browser->findChild<QAction *>("mnuGlobalDeleteTrans")->isEnabled());
    EXPECT_FALSE(browser->findChild<QToolButton *>("SSCAthTool_0")->isEnabled());
    EXPECT_FALSE(browser->findChild<QToolButton *>("SSCAthTool_3")->isEnabled());
    browser->close();

    // With them, an empty club refuses what needs an account.
    RegisterTransactionDialogs();
    open();
    browser->SwitchView(1);
    prompter.press(ui::Button::Ok).press(ui::Button::Ok).press(ui::Button::Ok);
    browser->findChild<QAction *>("mnuSpeedAdd")->trigger();
    key(Qt::Key_F3);
    click(*browser, "SSCAthTool_3");
    QStringList texts;
    for (const auto &p : prompter.shown())
        texts << p.text;
    EXPECT_EQ(texts, (QStringList{"No Accounts available.", "Must add an account first", "Must add an account first"}));
    EXPECT_TRUE(modals.opened().isEmpty());
}

// Every road to a browser command asks the access rules: a menu item, a
// toolbar button, a key and another window's direct call are refused alike,
// and open the command's dialog once the refusal no longer holds.
TEST_F(BrowserDoors, AccessRulesHoldOnEveryRoadToABrowserCommand)
{
    fillClub();
    postDues(carter, 20);
    openTransactionsOf(carter);
    struct Road
    {
        const char *name;
        const char *dialog; // the dialog the road opens when allowed
        std::function<void()> take;
    };
    const QList<Road> roads = {
        {"menu item", "frmFamGlobal", [&] { browser->findChild<QAction *>("mnuGlobalAccountsAthletes")->trigger(); }},
        {"toolbar button", "frmFamPrevBal", [&] { click(*browser, "SSCAthTool_3"); }},
        {"key", "frmFamAddEditTran", [&] { key(Qt::Key_F3); }},
        {"direct call", "frmFamGlobalTranDelete",
         [&] {
             CommandContext context;
             context.parent = browser;
             context.account = carter;
             runCommand(CommandId::GlobalDeleteTransactions, context);
         }},
    };
    struct Refusal
    {
        int level;
        bool dbOpen;
        const char *text;
    };
    const Refusal refusals[] = {{3, true, "Access Denied to Report Only Users"}, {1, false, "No database open."}};
    for (const Road &road : roads) {
        const qsizetype shown = modals.opened().size();
        for (const Refusal &r : refusals) {
            SCOPED_TRACE(std::string(road.name) + " / " + r.text);
            gUserLevel = r.level;
            gDBOpen = r.dbOpen;
            prompter.press(ui::Button::Ok);
            road.take();
            ASSERT_FALSE(prompter.shown().isEmpty());
            EXPECT_EQ(prompter.shown().last().text, r.text);
            EXPECT_EQ(modals.opened().size(), shown) << "no dialog opened";
            EXPECT_EQ(prompter.pending(), 0);
        }
        SCOPED_TRACE(road.name);
        gUserLevel = 2;
        gDBOpen = true;
        modals.then([](QDialog &d) { d.reject(); });
        road.take();
        EXPECT_EQ(modals.opened().mid(shown), QStringList{road.dialog});
    }
}

// A command of another subsystem fills the browser's item once installed,
// and what its handler changed shows in the browser without the browser
// knowing what the command did.
TEST_F(BrowserDoors, AnInstalledCommandTurnsItsItemOnAndItsDataChangeReloadsTheBrowser)
{
    fillClub();
    openTransactionsOf(carter);
    QAction *quickBill = browser->findChild<QAction *>("mnuQuickBill");
    EXPECT_FALSE(quickBill->isEnabled());
    EXPECT_FALSE(browser->findChild<QToolButton *>("SSCAthTool_5")->isEnabled());

    CommandContext seen;
    commandRegistry().setHandler(CommandId::QuickBill, [&](const CommandContext &c) {
        seen = c;
        gDataDB->execute("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, "
                         "credit_amount, trans_description) VALUES (?, 'D', ?, ?, 0, 'Quick dues')",
                         {carter, QDate(2024, 6, 1), QVariant::fromValue(Money::fromUnits(40))});
        commandRegistry().reportDataChanged({DataChange::Kind::Transactions, 0});
    });
    EXPECT_TRUE(quickBill->isEnabled());
    const int before = browser->lowerModel().rowCount();
    const Money dues = stored("curbal_1", carter);
    quickBill->trigger();
    commandRegistry().clearHandler(CommandId::QuickBill);
    EXPECT_FALSE(quickBill->isEnabled());

    EXPECT_EQ(seen.parent, browser.data());
    EXPECT_EQ(seen.account, carter);
    EXPECT_EQ(browser->lowerModel().rowCount(), before + 1);
    EXPECT_GE(lowerRowWith(3, "40.00"), 0) << lowerColumn(3).join('|').toStdString();
    // The balance line was recomputed, which stores the new balance.
    EXPECT_EQ(stored("curbal_1", carter), dues + Money::fromUnits(40));
}

// Answers the box of a commit kept waiting by another workstation (3218)
// with `answer`, once that workstation has let go of the club (`letGo`);
// Yes or OK to any other box. Keeps what every box said.
class BusyBoxAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        said << request.text;
        if (request.text.contains(QLatin1String("Error Number: 3218"))) {
            ++busyBoxes;
            if (letGo)
                letGo();
            return answer;
        }
        for (ui::Button b : {ui::Button::Yes, ui::Button::Ok})
            if (ui::offers(request.buttons, b))
                return b;
        return ui::buttonsOf(request.buttons).value(0);
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

    ui::Button answer = ui::Button::Retry;
    std::function<void()> letGo;
    QStringList said;
    int busyBoxes = 0;
};

// A payment of 50.00 typed in the transactions view while another
// workstation reads the club: the read held across the save's commit, or
// taken just after the save landed and held across what the browser does
// next; the box answered Retry, Ignore or Abort. After every answer the
// stored dues balance is the previous balance plus the stored rows, the
// balance line shows it, and no box says that nothing was saved once the
// payment was.
TEST_F(BrowserDoors, APaymentSavedWhileAnotherWorkstationReadsLandsWithItsBalance)
{
    fillClub();
    const Money brought = Money::fromCents(105350); // 1,053.50 brought forward
    gDataDB->execute("UPDATE Family SET prevbal_1 = ?, curbal_1 = ? WHERE family_no = ?",
                     {brought.raw(), brought.raw(), carter});
    // The club as two workstations share it.
    const QString club = gDataDB->path();
    gDataDB.reset();
    gSingleUser = false;
    gDataDB = std::make_unique<db::Database>(club, db::OpenMode::Shared);
    gDataDB->setBusyTimeout(150);

    const struct
    {
        bool acrossSave; // else taken once the save landed
        ui::Button answer;
        int payments; // stored afterwards
    } cases[] = {
        {true, ui::Button::Retry, 1},  {true, ui::Button::Ignore, 0},  {true, ui::Button::Abort, 0},
        {false, ui::Button::Retry, 1}, {false, ui::Button::Ignore, 1}, {false, ui::Button::Abort, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.acrossSave ? "across the save, " : "after the save, ")
                     + ui::buttonText(c.answer).toStdString());
        gDataDB->execute("DELETE FROM \"Transaction\"");
        gDataDB->execute("UPDATE Family SET curbal_1 = prevbal_1 WHERE family_no = ?", {carter});
        std::optional<OtherWorkstation> reader;
        BusyBoxAnswers answers;
        answers.answer = c.answer;
        answers.letGo = [&] { reader.reset(); };
        const ui::ScopedPrompter answering(answers);
        openTransactionsOf(carter);
        modals.then([&](QDialog &d) {
            describe(d, "Payment");
            setText(d, "txtAmount_1", "50");
            if (c.acrossSave)
                reader.emplace(club, OtherWorkstation::Reading, std::chrono::seconds(30));
            click(d, "cmdSave_0");
            if (!c.acrossSave)
                reader.emplace(club, OtherWorkstation::Reading, std::chrono::seconds(30));
            click(d, "cmdSave_1");
        });
        key(Qt::Key_F3);
        reader.reset();

        EXPECT_EQ(
            gDataDB
                ->scalar("SELECT COUNT(*) FROM \"Transaction\" WHERE credit_amount = ?", {Money::fromUnits(50).raw()})
                .toInt(),
            c.payments);
        const Money rows =
            Money::fromRaw(gDataDB
                               ->scalar("SELECT COALESCE(SUM(debit_amount - credit_amount), 0) FROM \"Transaction\" "
                                        "WHERE family_no = ? AND trans_abbr = 'D'",
                                        {carter})
                               .toLongLong());
        EXPECT_EQ(stored("curbal_1", carter), brought + rows);
        EXPECT_EQ(stored("curbal_1", carter), c.payments ? Money::fromCents(100350) : brought);
        EXPECT_TRUE(balanceLine().startsWith(" |  Dues:  " + FormatBalance(brought + rows, true) + "  |  "))
            << balanceLine().toStdString();
        // Kept waiting, the save asks once and truly says that it saved
        // nothing; a save that landed is followed by no box at all.
        if (c.acrossSave) {
            ASSERT_EQ(answers.busyBoxes, 1) << answers.said.join("\n---\n").toStdString();
            EXPECT_TRUE(answers.said.first().contains("frmFamAddEditTran.SaveTrans"));
            EXPECT_TRUE(answers.said.first().contains("The transaction was not saved."));
        } else {
            EXPECT_EQ(answers.said, QStringList{});
        }
        browser->close();
    }
}

// The browser, its views and Speed Add while another workstation holds the
// club (its write lock, or the whole club), the box answered Retry (the
// other workstation lets go while it is shown), Ignore or Abort (it holds on
// until the command is over): one box for each command; a browser whose
// accounts were kept out is not shown; a view whose list was kept out is not
// switched to, and the list shown comes back once it can be read; Speed Add opened under the write
// lock asks nothing; and the browser afterwards still lists every account.
TEST_F(BrowserDoors, UnderAnotherWorkstationsLockEachCommandAsksOnceAndTheListsStay)
{
    fillClub();
    const QString club = gDataDB->path();
    gDataDB.reset();
    gSingleUser = false;
    gDataDB = std::make_unique<db::Database>(club, db::OpenMode::Shared);
    gDataDB->setBusyTimeout(150);
    const int accounts = gDataDB->scalar("SELECT COUNT(*) FROM Family").toInt();

    for (const ui::Button answer : {ui::Button::Retry, ui::Button::Ignore, ui::Button::Abort}) {
        const bool retry = answer == ui::Button::Retry;
        SCOPED_TRACE(ui::buttonText(answer).toStdString());
        std::optional<OtherWorkstation> other;
        BusyBoxAnswers answers;
        answers.answer = answer;
        answers.letGo = [&] {
            if (retry)
                other.reset();
        };
        const ui::ScopedPrompter answering(answers);
        const auto hold = [&](OtherWorkstation::Holding holding) {
            answers.busyBoxes = 0;
            answers.said.clear();
            other.emplace(club, holding, std::chrono::seconds(30));
        };

        // Opened under the exclusive lock.
        hold(OtherWorkstation::KeepingReadersOut);
        QPointer<frmFamily> opened = new frmFamily(*gDataDB, gSysDB.get());
        opened->familyModel().settle();
        other.reset();
        EXPECT_EQ(answers.busyBoxes, 1) << answers.said.join("\n---\n").toStdString();
        EXPECT_EQ(opened->IsLoaded(), retry);
        if (retry) {
            EXPECT_EQ(opened->familyModel().rowCount(), accounts);
        }
        delete opened.data();

        // Transactions and History while the browser shows the athletes.
        open();
        browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
        const int athletes = browser->lowerModel().rowCount();
        ASSERT_GT(athletes, 0);
        for (const char *view : {"mnuTransactions", "mnuHistory"}) {
            SCOPED_TRACE(view);
            hold(OtherWorkstation::KeepingReadersOut);
            browser->findChild<QAction *>(view)->trigger();
            other.reset();
            EXPECT_EQ(answers.busyBoxes, 1) << answers.said.join("\n---\n").toStdString();
            EXPECT_EQ(browser->familyModel().rowCount(), accounts);
            if (retry) {
                EXPECT_NE(browser->ViewType(), 0);
                browser->findChild<QAction *>("mnuAthletes")->trigger();
            }
            EXPECT_EQ(browser->ViewType(), 0);
            // The athletes, taken away while they could not be read, are back.
            EXPECT_TRUE(runEventsUntil([&] { return browser->lowerModel().rowCount() == athletes; }))
                << browser->lowerModel().rowCount() << " athletes listed";
        }
        // A new order of the accounts kept out: the list shown stays.
        hold(OtherWorkstation::KeepingReadersOut);
        browser->FamilyHeaderClick(2);
        other.reset();
        EXPECT_EQ(answers.busyBoxes, 1);
        EXPECT_EQ(browser->familyModel().rowCount(), accounts);
        EXPECT_TRUE(browser->isVisible());

        // Speed Add: opened under the write lock it reads and opens, asking
        // nothing; under the exclusive lock it asks once and opens only on Retry.
        const qsizetype shown = modals.opened().size();
        hold(OtherWorkstation::Writing);
        modals.then([&](QDialog &d) { EXPECT_GT(in<QTableView>(d, "TDBGridFamily")->model()->rowCount(), 0); });
        browser->findChild<QAction *>("mnuSpeedAdd")->trigger();
        other.reset();
        EXPECT_EQ(answers.said, QStringList{});
        hold(OtherWorkstation::KeepingReadersOut);
        if (retry)
            modals.then([&](QDialog &d) { EXPECT_GT(in<QTableView>(d, "TDBGridFamily")->model()->rowCount(), 0); });
        browser->findChild<QAction *>("mnuSpeedAdd")->trigger();
        other.reset();
        EXPECT_EQ(answers.busyBoxes, 1) << answers.said.join("\n---\n").toStdString();
        EXPECT_EQ(modals.opened().size() - shown, retry ? 2 : 1);
        for (const QString &text : answers.said)
            EXPECT_FALSE(text.contains("Nothing was saved.")) << text.toStdString();
        browser->close();
    }
}

} // namespace
} // namespace zt::test
