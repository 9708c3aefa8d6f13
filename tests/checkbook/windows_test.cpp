// The checkbook's dialogs as the treasurer meets them: the account list's
// menus, colours and keys, the account editor's fields, the category
// drop-downs, the cleared question answered No, the reconcile list ticked by
// keyboard and by mouse, the memorized list's menus and keys, and a
// register whose account is deleted in the account list.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/reconcile.h"
#include "checkbook/register_work.h"
#include "checkbook/ui/account_dialogs.h"
#include "checkbook/ui/memorized_dialog.h"
#include "checkbook/ui/memorized_editor.h"
#include "checkbook/ui/reconcile_dialogs.h"
#include "checkbook/ui/register_window.h"
#include "checkbook/ui/trans_editor.h"
#include "core/edit_conflict.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/help_about.h"
#include "support/modal_script.h"
#include "support/screen_shot.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

namespace zt::test {
namespace {

using namespace checkbook;

// Windows in these tests run against a real club database, with message boxes answered from a
// script. A test presses its answers into `prompts` before the action that asks, because a box is
// put up and answered inside that action's call. Dialogs opened modally are driven the same way by
// a ModalScript local to the test. What a window stored is then read back from the club by SQL
// rather than from the window.
class CheckbookWindows : public BooksFixture
{
protected:
    // The script is judged before the base fixture is torn down, so a box that went wrong or never
    // came up fails the test it belongs to.
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        // An answer left in the queue means a question the test counted on was not asked. Without
        // this line a test that scripts a Yes could pass although the window acted without asking.
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        BooksFixture::TearDown();
    }
    // Looks through all descendants for the object name. It can only EXPECT, since gtest's ASSERT
    // needs a function returning void, so a missing child comes back as null after the failure is
    // recorded and a caller that goes on to use it must expect that. A null QString as the name
    // matches a child of type T whatever it is called.
    template <class T> static T *child(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Enters text as key strokes rather than with setText, so that the box's own filtering of
    // characters applies. Giving this box the focus also takes it from the box typed in before,
    // which in an active window sets off whatever that box does on being left.
    static void type(QWidget &w, const QString &name, const QString &text)
    {
        auto *box = child<QLineEdit>(w, name);
        box->setFocus();
        // With everything selected the first key replaces the old content; otherwise the text
        // would be added to what the window had filled in.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The captions of the window's menu bar, in order.
    static QStringList menuCaptions(QWidget &w)
    {
        // The menu bar is looked up with a null name, so it is found by its type alone. If there
        // is none the list stays empty, and the comparison in the caller fails as well.
        QStringList menus;
        if (auto *bar = child<QMenuBar>(w, QString()))
            for (QAction *a : bar->actions())
                menus << a->text();
        return menus;
    }
    // Holds the texts of the boxes since the test began, oldest first. A test that runs several
    // rounds notes prompts.shown().size() beforehand and looks only at what came after it.
    QStringList shownTexts() const
    {
        QStringList out;
        for (const ui::ShownPrompt &p : prompts.shown())
            out << p.text;
        return out;
    }
    // Reads the stored figure, not the one a window shows, so it tells whether a reconciliation or
    // an edit really moved it.
    Money beginBalance(qint32 acct) { return money("SELECT begin_balance FROM ChkAccount WHERE acct_no = ?", {acct}); }
    // A transfer check of 50.00 from `checking` to `savings`, whose deposit
    // savings' reconciliation (from `savingsBase`) has cleared; its key in `check`.
    void saveClearedTransfer(qint32 checking, qint32 savings, Money savingsBase, qint32 &check)
    {
        // The key goes out through a reference because the ASSERTs below need a void function.
        // They leave only this helper when they fail, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE; otherwise the test would go on with a key of 0 or a deposit
        // that was not cleared.
        gLoadInvSubArray(*club);
        // A negated account number in a split makes it a transfer, which gives savings a deposit
        // row of its own under the same payee, "Savings". The tests find that mirror row by this
        // payee.
        check = save(checking, {2026, 3, 3}, "Savings", 50, 0, splits({{-savings, 50}}), "101");
        ReconcileImage image;
        // The image filled in here has to go back to FinishReconcile with the array it was read
        // with: the two together are what the reconciliation is finished from. The single row
        // expected is the transfer's deposit; the account's opening row is not offered.
        GridArray rec = BuildReconcileArray(*club, savings, QDate::currentDate(), &image);
        ASSERT_EQ(rec.rowCount(), 1);
        rec.setValue(rec.rowLower(), RecClear, true);
        // The ending balance is the base plus the one ticked deposit, so the reconciliation
        // balances. With a base of 500.00 the stored beginning balance becomes 550.00.
        ASSERT_TRUE(FinishReconcile(*club, rec, image, savings, savingsBase, savingsBase + M(50), {2026, 3, 31}));
    }
    // Shows the register, active, with `check`'s row clicked.
    static void clickInRegister(frmChkRegister &reg, qint32 check)
    {
        // The window has to be active before the click, since the tests go on to send F4 or F7 to
        // the grid as a user at the keyboard would.
        reg.show();
        reg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&reg));
        QTableView &grid = reg.grid();
        // The row is looked up by the check's key, not assumed, because the opening row and the
        // dates decide where it stands. visualRect gives viewport coordinates, which is why the
        // click is sent to the viewport and not to the grid.
        const QRect cell = grid.visualRect(grid.model()->index(reg.model().rowOfKey(check), 2));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        // Confirms that the click landed on the check. A command sent afterwards would otherwise
        // act on some other row and fail in a way harder to read.
        ASSERT_EQ(reg.CurrTransPtr(), check);
    }

    // The order of these two matters: members are destroyed in reverse, so `scoped`, which refers
    // to `prompts`, goes first.
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
};

// Two editors cover the two ways an amount reaches the save. In the first the box is left, which
// cuts the text to cents; in the second SaveAcct is called while the balance box is still the last
// one typed in.
TEST_F(CheckbookWindows, AccountEditorTakesTheTypesInOrderAndAPlainAmountCutToCents)
{
    // A key of 0 opens the editor for a new account; AcctPtr() gives the key it got once SaveAcct
    // has succeeded.
    frmChkAccountAddEdit editor(*club, 0);
    editor.show();
    editor.activateWindow();
    // Focus events reach the boxes of an active window only, and the cut to cents checked below
    // depends on the balance box being told that it was left.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    auto *types = child<QComboBox>(editor, QStringLiteral("cboAcctType"));
    // Caption and data are joined so that one comparison covers the order, the words shown and the
    // letter stored in acct_type.
    QStringList shownTypes;
    for (int i = 0; i < types->count(); ++i)
        shownTypes << types->itemText(i) + ';' + types->itemData(i).toString();
    // The extra parentheses keep the commas of the braced list from being taken as further
    // arguments of the macro.
    EXPECT_EQ(shownTypes, (QStringList{"Asset;A", "Bank;B", "Liability;L"}));
    EXPECT_EQ(types->currentData().toString(), "B"); // a new account is a bank account
    QStringList labels;
    for (QLabel *l : editor.findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("Beginning Balance Date :")) << labels.join('|').toStdString();

    type(editor, QStringLiteral("txtAcctName"), QStringLiteral("Petty cash"));
    // Letters and signs other than "-" are not typed.
    type(editor, QStringLiteral("txtBalance"), QStringLiteral("$12.345x6789"));
    // "$" and "x" are dropped as they are typed, while all the decimals stay as long as the box
    // has the focus.
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("txtBalance"))->text(), "12.3456789");
    child<QLineEdit>(editor, QStringLiteral("txtAcctName"))->setFocus(); // leaving the box
    // Cut, not rounded: 12.3456789 becomes 12.34, where rounding would give 12.35.
    EXPECT_EQ(child<QLineEdit>(editor, QStringLiteral("txtBalance"))->text(), "12.34");
    ASSERT_TRUE(editor.SaveAcct());
    EXPECT_EQ(money("SELECT begin_balance FROM ChkAccount WHERE acct_no = ?", {editor.AcctPtr()}), M(12.34));
    EXPECT_EQ(club->scalar("SELECT acct_type FROM ChkAccount WHERE acct_no = ?", {editor.AcctPtr()}).toString(), "B");

    // -5 typed and saved at once (the box not left) is -5.00.
    frmChkAccountAddEdit second(*club, 0);
    // This editor is not waited for to become active, and no other box is focused after the
    // amount, so the save has to read the raw text "-5" itself.
    second.show();
    type(second, QStringLiteral("txtAcctName"), QStringLiteral("Loan"));
    type(second, QStringLiteral("txtBalance"), QStringLiteral("-5"));
    ASSERT_TRUE(second.SaveAcct());
    // With no transactions besides the opening one, the current balance equals the beginning
    // balance, so the minus sign has come through both.
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {second.AcctPtr()}), M(-5));
}

// The editor meets the missing account twice, once while it is built and once when it saves, and
// says so both times.
TEST_F(CheckbookWindows, EditingAnAccountThatIsGoneSaysAccountNotFound)
{
    const qint32 gone = CreateAccount(*club, "Old", "B", {2026, 1, 1}, M(0));
    DeleteAccount(*club, gone);
    // Both answers are queued before the editor exists, because the first box already comes up in
    // its constructor.
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    frmChkAccountAddEdit editor(*club, gone);
    EXPECT_EQ(editor.windowTitle(), "Edit Account Name");
    // Exactly one text at this point proves that the message came from opening the editor and not
    // from the save further down.
    EXPECT_EQ(shownTexts(), QStringList{"Account not found"});
    type(editor, QStringLiteral("txtAcctName"), QStringLiteral("New name"));
    EXPECT_FALSE(editor.SaveAcct());
    EXPECT_EQ(shownTexts(), (QStringList{"Account not found", "Account not found"}));
    // The refused save must not bring the account back by inserting a row under its old key.
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkAccount WHERE acct_no = ?", {gone}).toInt(), 0);
}

// The answer No concerns the beginning balance alone: the status and the other changes are saved
// all the same.
TEST_F(CheckbookWindows, NoToTheClearedQuestionSavesTheRowAndKeepsTheBeginningBalance)
{
    const qint32 bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(1000));
    gLoadInvSubArray(*club);
    const qint32 check = save(bank, {2026, 1, 5}, "Store", 40, 0);
    // Taken after the check is saved and before it is marked cleared, so a later difference could
    // only come from the edit.
    const Money base = beginBalance(bank);

    frmChkRegisterAddEdit editor(*club, bank, QStringLiteral("B"), check, {});
    editor.show();
    auto *status = child<QComboBox>(editor, QStringLiteral("cboReconciled"));
    // Chosen by its text, so the test does not depend on where "C" stands in the list.
    status->setCurrentIndex(status->findText("C"));
    type(editor, QStringLiteral("txtPayee"), QStringLiteral("Hardware store"));
    prompts.press(ui::Button::No); // "... You have marked a check/deposit as cleared. ..."
    ASSERT_TRUE(editor.SaveTrans());
    // value(0) gives an empty string if no box came up, so the expectation fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(shownTexts().value(0).contains("You have marked a check/deposit as cleared."));
    // Status and payee are read as one string, which shows that both changes went in with the same
    // save.
    EXPECT_EQ(club->scalar("SELECT check_stat || check_desc FROM ChkTrans WHERE splittran_ptr = ?", {check}).toString(),
              "CHardware store");
    EXPECT_EQ(beginBalance(bank), base);
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

// The account exists when the editor opens and is gone when it saves, so the check made at opening
// is not enough: the save has to look again.
TEST_F(CheckbookWindows, SavingIntoADeletedAccountIsRefusedAndWritesNothing)
{
    const qint32 bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(0));
    gLoadInvSubArray(*club);
    frmChkRegisterAddEdit editor(*club, bank, QStringLiteral("B"), 0, QDate(2026, 2, 1));
    editor.show();
    DeleteAccount(*club, bank); // meanwhile, on another workstation
    type(editor, QStringLiteral("txtPayee"), QStringLiteral("Store"));
    type(editor, QStringLiteral("txtAmount_0"), QStringLiteral("25"));
    prompts.press(ui::Button::Ok);
    EXPECT_FALSE(editor.SaveTrans());
    EXPECT_EQ(shownTexts(), QStringList{"Account not found"});
    // The editor closes itself after the refusal, as there is no account left to save into.
    EXPECT_FALSE(editor.isVisible());
    // Rows and splits are counted separately, so that a save stopped halfway would show as splits
    // left without their row.
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ?", {bank}).toInt(), 0);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkSplitTran WHERE acct_no = ?", {bank}).toInt(), 0);
}

// The register learns of the deletion in two ways: from the account list it opened itself, and
// from finding the account gone when the next command is given.
TEST_F(CheckbookWindows, TheRegisterGoesWithItsDeletedAccount)
{
    const qint32 bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(100));
    const qint32 savings = CreateAccount(*club, "Savings", "A", {2026, 1, 1}, M(0));
    gLoadInvSubArray(*club);
    ModalScript modals;

    // Deleted in the account list that the register opened: the register closes with it.
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, bank);
    reg->show();
    // Queued before SwitchAccount, which returns only when the list it opens has closed. The two
    // Yes answers go in first inside the script because the click on the delete button runs
    // through both questions before it returns.
    modals.then([this](QDialog &list) {
        prompts.press(ui::Button::Yes).press(ui::Button::Yes); // "Delete account named ...", "... positive ?"
        child<QAbstractButton>(list, QStringLiteral("SSCTool_2"))->click();
        // Closes the list so that SwitchAccount can go on and find its account gone.
        list.reject();
    });
    reg->SwitchAccount();
    // A closed register is destroyed by a deferred delete, and no event loop runs here to carry it
    // out. Sending the pending ones by hand makes the QPointer turn null at once; without that the
    // check below would see the window still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reg.isNull());
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkAccount WHERE acct_no = ?", {bank}).toInt(), 0);

    // Deleted meanwhile on another workstation: F3 says so, opens nothing and the register closes.
    reg = new frmChkRegister(*club, savings);
    reg->show();
    DeleteAccount(*club, savings);
    prompts.press(ui::Button::Ok);
    // AddTrans is called directly in place of F3. It has to look the account up before it opens an
    // editor.
    reg->AddTrans();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reg.isNull());
    // Only the last text is compared, as the two deletion questions of the first part are in the
    // list too.
    EXPECT_EQ(shownTexts().last(), "Account not found");
    // Still only the account list of the first part: the refused command opened no editor.
    EXPECT_EQ(modals.opened(), QStringList{"frmChkAccount"});
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE acct_no IN (?, ?)", {bank, savings}).toInt(), 0);
}

// The account list as the treasurer drives it: its menu bar, the Ending
// Balance drawn in red on white below 0 and dark red on light cyan
// otherwise, and its keys (Home, End, F1, Enter to pick).
TEST_F(CheckbookWindows, AccountListMenusBalanceColoursAndKeys)
{
    // Starts from no accounts at all, so that the list holds just the three below and its row
    // numbers match theirs.
    club->execute("DELETE FROM ChkAccount");
    // One line per account: the balance to store, the text the list should show for it, and the
    // two colours. A balance of exactly 0 belongs with the positive ones, which the third line
    // pins down.
    const struct
    {
        const char *name, *type;
        double balance;
        const char *shown;
        QColor text, back;
    } accounts[] = {
        // In the list's order, by name.
        {"Checking", "B", 1234.5, "1,234.50", QColor(64, 0, 0), QColor(192, 255, 255)},
        {"Loan", "L", -20, "-20.00", QColor(255, 0, 0), QColor(255, 255, 255)},
        {"Petty cash", "A", 0, "0.00", QColor(64, 0, 0), QColor(192, 255, 255)},
    };
    QList<qint32> keys;
    for (const auto &a : accounts) {
        keys << CreateAccount(*club, a.name, a.type, {2026, 1, 1}, M(0));
        // The accounts are created with nothing in them and the current balance is then written
        // straight into the table, so the list is tested on the stored figure without any
        // transactions behind it.
        club->execute("UPDATE ChkAccount SET cur_balance = ? WHERE acct_no = ?",
                      {QVariant::fromValue(M(a.balance)), keys.last()});
    }
    gLoadInvSubArray(*club);

    frmChkAccount list(*club, 0);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    EXPECT_EQ(menuCaptions(list), (QStringList{"&Add", "&Edit", "&Delete", "&Help"}));
    ShootScreen(list, QStringLiteral("checkbook-accounts"));

    auto *grid = child<QTableWidget>(list, QStringLiteral("TDBGridAcct"));
    ASSERT_EQ(grid->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(accounts[r].name);
        EXPECT_EQ(grid->item(r, 0)->text(), accounts[r].name);
        // The third column is the Ending Balance. Its text and both colours are taken from the
        // cell itself, not from a screenshot.
        const QTableWidgetItem *balance = grid->item(r, 2);
        EXPECT_EQ(balance->text(), accounts[r].shown);
        EXPECT_EQ(balance->foreground().color(), accounts[r].text);
        EXPECT_EQ(balance->background().color(), accounts[r].back);
    }

    // The list has the keys as the window opens, with no click.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // Keys go to whatever widget has the focus, not to the grid by name, so the test fails if the
    // window opens with the focus elsewhere.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(grid->currentRow(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(grid->currentRow(), 0);
    QTest::keyClick(grid, Qt::Key_F1);
    // The help window is reached through currentHelpWindow() and deleted by the test, so that it
    // does not stay open and get found by a later check.
    HelpWindow *help = currentHelpWindow();
    ASSERT_NE(help, nullptr) << "F1 opened no help";
    EXPECT_EQ(help->browser()->source(), helpContentsUrl());
    delete help;
    // Enter picks the current account and closes the list.
    QTest::keyClick(grid, Qt::Key_Down);
    // Home left the list on row 0 and Down moves it to row 1, so Enter picks "Loan", whose key is
    // keys[1].
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(list.Accept());
    EXPECT_EQ(list.CurrAcctNo(), keys[1]);
    EXPECT_FALSE(list.isVisible());
}

// The category drop-downs of the checkbook's entry windows list names; the
// pointer behind each entry (a category key, or a negated account number
// for a transfer) is its value and never shows.
TEST_F(CheckbookWindows, CategoryDropDownsShowNamesWithoutTheirKeys)
{
    const qint32 bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(0));
    CreateAccount(*club, "Savings", "A", {2026, 1, 1}, M(0));
    // A category with a key of three digits gives the drop-downs something that would be noticed
    // if the key column showed.
    club->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (941, 'Pool rental', 'I')");
    gLoadInvSubArray(*club);
    frmChkRegisterAddEdit editor(*club, bank, QStringLiteral("B"), 0, QDate(2026, 2, 1));
    frmChkMemListAddEdit memorized(*club, bank, QStringLiteral("B"), 0);
    // Two boxes of the check editor and one of the memorized editor. Each window comes with its
    // box because the names are unique only within a window.
    const QList<std::pair<QWidget *, const char *>> boxes = {
        {&editor, "cboChkCat_0"}, {&editor, "cboChkCat_1"}, {&memorized, "cboChkCat_0"}};
    for (const auto &[window, name] : boxes) {
        SCOPED_TRACE(window->objectName().toStdString() + " " + name);
        auto *box = child<ui::MultiColumnCombo>(*window, QString::fromLatin1(name));
        window->show();
        // The popup is really opened, since the columns are checked on the view as it stands when
        // the list is down.
        box->showPopup();
        ShootScreen(*window, window->objectName() + QStringLiteral("-") + QString::fromLatin1(name));
        auto *view = qobject_cast<QTreeView *>(box->view());
        ASSERT_NE(view, nullptr);
        // Collects the numbers of the visible columns, so a failure tells which column showed
        // instead of only that one did.
        QStringList shownColumns;
        for (int c = 0; c < box->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                shownColumns << QString::number(c);
        // Column 0 holds the names. Column 1, read at the end of this test, holds the pointer and
        // has to be hidden.
        EXPECT_EQ(shownColumns, QStringList{"0"});
        box->hidePopup();
    }
    // The transfer entry still stands for the other account.
    auto *category = child<ui::MultiColumnCombo>(editor, QStringLiteral("cboChkCat_0"));
    const int savings = category->findText(QStringLiteral("[Savings]  (Transfer)"));
    ASSERT_GE(savings, 0);
    category->setListIndex(savings);
    // A value below 0 marks a transfer: it is the number of the savings account negated, as a
    // split stores it in cat_ptr.
    EXPECT_LT(category->column(savings, 1).toInt(), 0);
}

// A transfer check edited in the register with a plain OK: its deposit in
// savings, which savings' reconciliation has cleared, stays cleared, and the
// next reconciliation of savings has nothing left to offer.
TEST_F(CheckbookWindows, APlainOkOnATransferCheckKeepsItsReconciledDepositCleared)
{
    // Both accounts are bank accounts. Savings begins at 0.00, so after the 50.00 deposit is
    // cleared its beginning balance is 50.00.
    const qint32 checking = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(1000));
    const qint32 savings = CreateAccount(*club, "Savings", "B", {2026, 1, 1}, M(0));
    qint32 check = 0;
    ASSERT_NO_FATAL_FAILURE(saveClearedTransfer(checking, savings, M(0), check));
    // Key and status are read together: a deposit deleted and made anew would have another key
    // even if its status were the same, and the comparison would show it.
    const QString mirrorSql = "SELECT splittran_ptr || '|' || check_stat FROM ChkTrans WHERE acct_no = ? AND "
                              "check_desc = 'Savings'";
    const QString mirror = club->scalar(mirrorSql, {savings}).toString();
    ASSERT_TRUE(mirror.endsWith("|C")) << mirror.toStdString();

    frmChkRegister reg(*club, checking);
    ASSERT_NO_FATAL_FAILURE(clickInRegister(reg, check));
    QTableView &grid = reg.grid();
    ModalScript modals;
    // Presses OK with nothing changed in the editor. F4 below does not return until this script
    // has closed it.
    modals.then([](QDialog &editor) {
        QTest::mouseClick(editor.findChild<QAbstractButton *>(QStringLiteral("cmdSave_0")), Qt::LeftButton);
    });
    QTest::keyClick(&grid, Qt::Key_F4);
    EXPECT_EQ(modals.opened(), QStringList{"frmChkRegisterAddEdit"});
    // The same key and still "C", so the deposit was left alone and not rewritten.
    EXPECT_EQ(club->scalar(mirrorSql, {savings}).toString(), mirror);
    EXPECT_EQ(beginBalance(savings), M(50));

    frmChkReconcile next(*club, savings);
    next.show();
    // The single answer is for the box that takes the place of the list. Were the deposit open
    // again, the list would come up and this answer would be left over.
    prompts.press(ui::Button::Ok); // "No transactions found to reconcile."
    QTest::mouseClick(child<QAbstractButton>(next, QStringLiteral("cmdSave_0")), Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{"No transactions found to reconcile."});
    // The dialogs are counted from the start of the test, so the one editor from F4 is all that
    // may be there.
    EXPECT_EQ(modals.opened(), QStringList{"frmChkRegisterAddEdit"}) << "the reconcile list opened";
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

// A transfer check of 50.00 to savings, whose deposit savings' reconciliation
// has cleared (savings' beginning balance 550.00), changed in the register's
// editor: its amount to 80.00, or its category to the card, a third account.
// The save asks first, naming savings. Yes makes the deposit anew, uncleared,
// for 80.00 (or takes it out of savings and gives the card its own row), and
// savings' beginning balance stays 550.00, a figure its bank stated; No
// leaves the editor open and the check, its deposit and both beginning
// balances as they were.
TEST_F(CheckbookWindows, ChangingATransferThatTheOtherAccountClearedAsksFirst)
{
    // Four rounds, two changes with two answers each. Every round empties the tables first,
    // because it creates accounts of the same names and expects exact balances.
    for (const bool toCard : {false, true}) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(toCard ? "to the card" : "80.00") + (yes ? ", Yes" : ", No"));
            club->execute("DELETE FROM ChkTrans");
            club->execute("DELETE FROM ChkSplitTran");
            club->execute("DELETE FROM ChkAccount");
            const qint32 checking = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(1000));
            const qint32 savings = CreateAccount(*club, "Savings", "B", {2026, 1, 1}, M(500));
            const qint32 card = CreateAccount(*club, "Card", "L", {2026, 1, 1}, M(0));
            qint32 check = 0;
            ASSERT_NO_FATAL_FAILURE(saveClearedTransfer(checking, savings, M(500), check));
            // Key, status and whole units in one string. Amounts are stored in ten-thousandths, so
            // a stored 500000 reads as 50 and the cleared deposit ends in " C 50".
            const QString mirrorSql = "SELECT splittran_ptr || ' ' || check_stat || ' ' || (credit_amount / 10000) "
                                      "FROM ChkTrans WHERE acct_no = ? AND check_desc = 'Savings'";
            const QString mirror = club->scalar(mirrorSql, {savings}).toString();
            ASSERT_TRUE(mirror.endsWith(" C 50")) << mirror.toStdString();
            // 500.00 at the start plus the cleared 50.00. This figure has to hold through all four
            // outcomes.
            ASSERT_EQ(beginBalance(savings), M(550));
            const Money checkingBase = beginBalance(checking);

            frmChkRegister reg(*club, checking);
            ASSERT_NO_FATAL_FAILURE(clickInRegister(reg, check));
            QTableView &grid = reg.grid();
            // Noted inside the script, while the editor still exists; after F4 returns there is no
            // window left to ask.
            bool stayedOpen = false;
            ModalScript modals;
            modals.then([&](QDialog &editor) {
                if (toCard) {
                    // The category drop-down opened and the card's entry clicked.
                    auto *category = child<ui::MultiColumnCombo>(editor, QStringLiteral("cboChkCat_0"));
                    const int entry = category->findText(QStringLiteral("[Card]  (Transfer)"));
                    ASSERT_GE(entry, 0);
                    category->showPopup();
                    // The entry is scrolled into view first, because visualRect of an item out of
                    // sight would put the click outside the list.
                    QAbstractItemView *list = category->view();
                    const QModelIndex item = list->model()->index(entry, 0);
                    list->scrollTo(item);
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
                    ASSERT_EQ(category->currentIndex(), entry);
                } else {
                    // The check becomes 80.00 while its category, the transfer to savings, stays.
                    type(editor, QStringLiteral("txtAmount_0"), QStringLiteral("80.00"));
                }
                QTest::mouseClick(child<QAbstractButton>(editor, QStringLiteral("cmdSave_0")), Qt::LeftButton);
                // The question is answered during the click on OK, so by now the editor has either
                // saved and closed or stayed open.
                stayedOpen = editor.isVisible();
                // After No the editor has to be closed with its other button, or the F4 that
                // opened it would never return.
                if (stayedOpen)
                    QTest::mouseClick(child<QAbstractButton>(editor, QStringLiteral("cmdSave_1")), Qt::LeftButton);
            });
            // The texts pile up over the four rounds; this mark separates the question of this
            // round from the earlier ones.
            const qsizetype shownBefore = prompts.shown().size();
            prompts.press(yes ? ui::Button::Yes : ui::Button::No);
            QTest::keyClick(&grid, Qt::Key_F4);
            EXPECT_EQ(modals.opened(), QStringList{"frmChkRegisterAddEdit"});
            const QStringList asked = shownTexts().mid(shownBefore);
            // One question and no more: the change is asked about once, whichever field was
            // changed.
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].contains("cleared in the bank reconciliation of the account Savings."))
                << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains("Proceed with changes (Y/N) ?"));
            EXPECT_EQ(stayedOpen, !yes);
            // The check itself becomes 80.00 only when the amount was changed and Yes given.
            // Moving it to the card keeps it at 50.00.
            EXPECT_EQ(money("SELECT debit_amount FROM ChkTrans WHERE splittran_ptr = ?", {check}),
                      M(yes && !toCard ? 80 : 50));
            // Holds the deposit as it stands after the save. The query gives an empty string when
            // savings has no such row, which is what Yes with the card should leave.
            const QString now = club->scalar(mirrorSql, {savings}).toString();
            if (!yes) {
                EXPECT_EQ(now, mirror);
            } else if (toCard) {
                EXPECT_EQ(now, QString());
            } else {
                // Three spaces before 80: the two separators with a blank status between them,
                // meaning the new deposit is not cleared.
                EXPECT_TRUE(now.endsWith("   80")) << now.toStdString();
                // The key differs from the old one, so the deposit was made anew and not changed
                // in place.
                EXPECT_NE(now.section(' ', 0, 0), mirror.section(' ', 0, 0));
            }
            // The card's row carries the payee of the check, which is still "Savings", hence that
            // name in a query on the card.
            EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ? AND check_desc = 'Savings'", {card})
                          .toInt(),
                      yes && toCard ? 1 : 0);
            EXPECT_EQ(beginBalance(savings), M(550));
            EXPECT_EQ(beginBalance(checking), checkingBase);
            // Savings holds 500.00 plus its deposit: 550.00 after No, 580.00 once the deposit is
            // 80.00, and 500.00 when the deposit has gone to the card.
            EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {savings}),
                      M(!yes         ? 550
                            : toCard ? 500
                                     : 580));
            // Checking pays the check in every case: 1000.00 less 80.00 is 920.00, and otherwise
            // less 50.00 is 950.00.
            EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {checking}),
                      M(yes && !toCard ? 920 : 950));
            EXPECT_EQ(BooksFaults(*club), QStringList());
        }
    }
}

// The register in a window 1024 pixels wide: every heading whole, the
// balance in view, and a short note whole beside the payee and category.
TEST_F(CheckbookWindows, TheRegisterAt1024PixelsShowsItsNoteAndItsBalance)
{
    const qint32 checking = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(1000));
    gLoadInvSubArray(*club);
    save(checking, {2026, 3, 3}, "Parks Department", 50, 0, splits({}), "101");
    club->execute("UPDATE ChkTrans SET check_note = 'Spring meet.' WHERE check_desc = 'Parks Department'");
    frmChkRegister reg(*club, checking);
    // Sized before it is shown, so that the columns are laid out for this width from the start.
    reg.resize(1024, 700);
    reg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reg));
    QTableView &grid = reg.grid();
    const QHeaderView *heading = grid.horizontalHeader();
    const QFontMetrics headingFont(heading->font());
    // Hidden columns are passed over, as nobody reads their headings. For the others the width
    // must cover the caption and 8 pixels for the margins.
    for (int c = 0; c < RegisterModel::ColEnd; ++c) {
        if (grid.isColumnHidden(c))
            continue;
        const QString caption = grid.model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(heading->sectionSize(c), headingFont.horizontalAdvance(caption) + 8) << caption.toStdString();
    }
    // The left edge of the section in the viewport plus its width is its right edge; if that lies
    // beyond the viewport, the user would have to scroll to see the balance.
    EXPECT_LE(heading->sectionViewportPosition(RegisterModel::ColBalance)
                  + heading->sectionSize(RegisterModel::ColBalance),
              grid.viewport()->width())
        << "the balance is off the window";
    EXPECT_GE(grid.columnWidth(RegisterModel::ColNote), grid.fontMetrics().horizontalAdvance("Spring meet.") + 8);
}

// Running balances of hundreds of millions in the register, and a check
// number of ten digits in the Reconcile List, at 1024 x 768: each shows
// whole in its cell, with the balance column in view.
TEST_F(CheckbookWindows, TheRegisterAt1024PixelsShowsWideBalancesAndTheReconcileListTenDigitChecks)
{
    const qint32 checking = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(0));
    gLoadInvSubArray(*club);
    // Two payments of 99,999,999.90 take the balance from 0.00 down to -199,999,999.80, the widest
    // negative figure of the register here.
    save(checking, {2026, 1, 2}, "Builder", 99999999.90, 0, splits({}), "101");
    const qint32 big = save(checking, {2026, 1, 3}, "Builder", 99999999.90, 0, splits({}), "102");
    // The largest signed 32-bit number, ten digits long, is written straight into the row to get
    // the widest check number.
    club->execute("UPDATE ChkTrans SET check_number = 2147483647 WHERE splittran_ptr = ?", {big});
    // Seven deposits of 99,999,999.99 and one of 99,999,999.81 make 799,999,999.74; less the
    // 199,999,999.80 paid out, the last balance is 599,999,999.94.
    for (int day = 4; day <= 10; ++day)
        save(checking, {2026, 1, day}, "Grant", 0, 99999999.99);
    save(checking, {2026, 1, 11}, "Grant", 0, 99999999.81);
    // Pictures are saved only when this variable names a folder. The checks themselves run either
    // way.
    const QString shots = qEnvironmentVariable("ZT_WINDOW_SHOTS");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    // Each shown text of `column` fits inside the cell's margins, as the cells draw it.
    const auto cutTexts = [](QTableView &grid, int column) {
        // The cell keeps this margin on both sides of its text, so the room for text is the
        // column's width less twice the margin.
        const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        const QFontMetricsF metrics(grid.font());
        QStringList cut;
        for (int r = 0; r < grid.model()->rowCount(); ++r) {
            const QString text = grid.model()->index(r, column).data().toString();
            if (metrics.horizontalAdvance(text) > grid.columnWidth(column) - 2 * margin)
                cut << text;
        }
        // Returns the texts that do not fit, so an empty list means success and a failure names
        // the figures that were cut.
        return cut;
    };

    frmChkRegister reg(*club, checking);
    reg.resize(1024, 700);
    reg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reg));
    QTableView &grid = reg.grid();
    QStringList balances;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        balances << grid.model()->index(r, RegisterModel::ColBalance).data().toString();
    // The low point is looked for anywhere in the column and the final balance at its end, which
    // shows that the wide figures were really there to be measured.
    EXPECT_TRUE(balances.contains("-199,999,999.80")) << balances.join(' ').toStdString();
    EXPECT_EQ(balances.last(), "599,999,999.94");
    EXPECT_EQ(cutTexts(grid, RegisterModel::ColBalance), QStringList());
    EXPECT_EQ(cutTexts(grid, RegisterModel::ColNumber), QStringList());
    const QHeaderView *heading = grid.horizontalHeader();
    EXPECT_LE(heading->sectionViewportPosition(RegisterModel::ColBalance)
                  + heading->sectionSize(RegisterModel::ColBalance),
              grid.viewport()->width())
        << "the balance is off the window";
    if (!shots.isEmpty())
        reg.grab().save(QDir(shots).filePath(QStringLiteral("register-wide-balances.png")));

    ReconcileImage image;
    // The list is built straight from the array, without the statement dialog, since only its
    // column widths matter here. The balances passed are therefore plain zeros.
    GridArray rec = BuildReconcileArray(*club, checking, QDate::currentDate(), &image);
    frmChkReconcileList list(*club, rec, image, M(0), M(0), checking, QDate(2026, 1, 31));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    auto *recGrid = child<QTableView>(list, QStringLiteral("TDBGridRec"));
    ASSERT_NE(recGrid, nullptr);
    QStringList numbers;
    for (int r = 0; r < recGrid->model()->rowCount(); ++r)
        numbers << recGrid->model()->index(r, RecCheck).data().toString();
    EXPECT_TRUE(numbers.contains("2147483647")) << numbers.join(' ').toStdString();
    EXPECT_EQ(cutTexts(*recGrid, RecCheck), QStringList());
    EXPECT_EQ(cutTexts(*recGrid, RecAmount), QStringList());
    if (!shots.isEmpty())
        list.grab().save(QDir(shots).filePath(QStringLiteral("reconcile-list-check-numbers.png")));
}

// The menu bars of the check editor and of the memorized transaction
// editor: the two category lists and Help, which opens the help contents.
TEST_F(CheckbookWindows, TheEntryEditorsMenusEndWithHelp)
{
    const qint32 bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(0));
    gLoadInvSubArray(*club);
    frmChkRegisterAddEdit editor(*club, bank, QStringLiteral("B"), 0, QDate(2026, 2, 1));
    frmChkMemListAddEdit memorized(*club, bank, QStringLiteral("B"), 0);
    // Both windows are cast to QDialog because the loop's list needs one common type.
    for (QDialog *w : {static_cast<QDialog *>(&editor), static_cast<QDialog *>(&memorized)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(menuCaptions(*w), (QStringList{"Cate&gories", "&Subcategories", "&Help"}));
        auto *bar = child<QMenuBar>(*w, QString());
        auto *item = child<QAction>(*w, QStringLiteral("mnuHelp"));
        // Checked before the click below, which uses both pointers.
        ASSERT_TRUE(bar && item);
        // Help is an entry of the bar itself, with no menu under it, so it is clicked at the place
        // the bar gives it.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
        HelpWindow *help = currentHelpWindow();
        ASSERT_NE(help, nullptr) << "Help opened no help";
        EXPECT_EQ(help->browser()->source(), helpContentsUrl());
        // The help has to go before the next round, or currentHelpWindow() could return this one
        // although the second window's Help did nothing.
        delete help;
        // Hidden so that the second window can become the active one.
        w->hide();
    }
}

// An open reconcile list over three checks. `rec` is the array the list works on, so the tests
// read the ticks from it directly. Its rows count from 1 while the grid's count from 0: grid row 1
// is array row 2. A test has to keep the two apart, since `stat` takes an array row and
// `clickCell` a grid row.
class ReconcileListTest : public CheckbookWindows
{
protected:
    void SetUp() override
    {
        CheckbookWindows::SetUp();
        bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(1000));
        gLoadInvSubArray(*club);
        // Checks of 10.00, 20.00 and 30.00 on January 6, 7 and 8. The differing amounts let a
        // total tell which row was ticked.
        for (int i = 1; i <= 3; ++i)
            keys << save(bank, {2026, 1, 5 + i}, QStringLiteral("Payee %1").arg(i), 10 * i, 0);
        ReconcileImage image;
        rec = BuildReconcileArray(*club, bank, QDate::currentDate(), &image);
        // Begins at 1000.00 and is to end at 990.00.
        list = std::make_unique<frmChkReconcileList>(*club, rec, image, M(1000), M(990), bank, QDate(2026, 2, 1));
        list->show();
        grid = child<QTableView>(*list, QStringLiteral("TDBGridRec"));
    }
    // Gives the status stored in the club for an array row, found through the key in that row. A
    // tick is written at once as "*", before the list is finished.
    QString stat(int arrayRow)
    {
        return club->scalar("SELECT check_stat FROM ChkTrans WHERE splittran_ptr = ?", {rec.value(arrayRow, RecKey)})
            .toString();
    }
    void clickCell(int row, int column)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    qint32 bank = 0;
    QList<qint32> keys;
    // Declared before `list`, and so destroyed after it, because the list goes on using this
    // array.
    GridArray rec;
    std::unique_ptr<frmChkReconcileList> list;
    QTableView *grid = nullptr;
};

// Space works on the current row as a switch: the first press ticks it, the second takes the tick
// back, and both reach the array and the club.
TEST_F(ReconcileListTest, SpaceTicksTheCurrentRowFromTheKeyboard)
{
    grid->setFocus();
    // Starts on grid row 0, so Down leads to grid row 1, which is array row 2, the check of 20.00.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(rec.value(2, RecClear).toBool());
    EXPECT_EQ(stat(2), "*");
    EXPECT_EQ(grid->currentIndex().row(), 1); // the current row stays for the next key
    // The total of the ticked payments is the second check alone, shown as a negative amount.
    EXPECT_EQ(list->totals()[1], M(-20));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(rec.value(2, RecClear).toBool());
    EXPECT_EQ(stat(2), " ");
    // The row passed on the way down was not ticked, so moving with the keys is not enough to
    // tick.
    EXPECT_FALSE(rec.value(1, RecClear).toBool());
}

// What counts is whether the click changes the current cell. After a tick the list makes its first
// row on show current, and so a second click on the same place is again a move and takes the tick
// back.
TEST_F(ReconcileListTest, AClickTicksOnlyWhenItMovesTheCurrentCell)
{
    // Set by code, not by a click, so nothing is ticked yet and the cell is current when the click
    // comes.
    grid->setCurrentIndex(grid->model()->index(2, 5));
    // A click on the current cell ticks nothing.
    clickCell(2, 5);
    EXPECT_FALSE(rec.value(3, RecClear).toBool());
    EXPECT_EQ(stat(3), " ");
    // A click on another row ticks it, wherever in the row.
    clickCell(1, 3);
    EXPECT_TRUE(rec.value(2, RecClear).toBool());
    EXPECT_EQ(stat(2), "*");
    // The current row is then the first one on show, so the same cell clicked again unticks it.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    clickCell(1, 3);
    EXPECT_FALSE(rec.value(2, RecClear).toBool());
    EXPECT_EQ(stat(2), " ");
}

// Two workstations on one club. Checking begins at 1,000.00 with checks
// 101 (100.00) and 102 (50.00); its reconcile list is open here for an
// ending balance of 850.00 when the other workstation changes check 102 to
// 60.00, or deletes it. Both rows ticked show a Difference of 0.00, and
// Finished is refused with the changed (deleted) message: nothing is
// cleared, the beginning figures stay, and the list shows the rows as
// stored, its Difference computed from them.
TEST_F(CheckbookWindows, FinishingAListWhoseRowsChangedAtAnotherWorkstationIsRefused)
{
    // Copied out now, because the reset in the loop destroys the database that `club` points to.
    const QString path = club->path();
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "102 deleted" : "102 changed to 60.00");
        // The old connection is closed before the shared one is opened, and `club` is pointed at
        // the new one right after; in between it dangles and must not be used.
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        club = gDataDB.get();
        club->execute("DELETE FROM ChkTrans");
        club->execute("DELETE FROM ChkSplitTran");
        club->execute("DELETE FROM ChkAccount");
        const qint32 bank = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(1000));
        gLoadInvSubArray(*club);
        save(bank, {2026, 1, 5}, "Pool rent", 100, 0, splits({{13, 100}}), "101");
        const qint32 check102 = save(bank, {2026, 1, 6}, "Office", 50, 0, splits({{12, 50}}), "102");
        // Date and balance of the beginning in one string, with COALESCE because a null date would
        // make the whole result null. There is one account, so no WHERE is needed.
        const QString beginSql = "SELECT COALESCE(begin_date, '') || '|' || begin_balance FROM ChkAccount";
        const QString begin = club->scalar(beginSql).toString();
        // A second connection to the same file plays the other workstation.
        db::Database other(path, db::OpenMode::Shared);

        frmChkReconcile statement(*club, bank);
        statement.show();
        type(statement, QStringLiteral("txtBal_1"), QStringLiteral("850.00"));
        ModalScript modals;
        // All the steps at the list run in this script, which is entered by the click on the
        // statement's OK at the end of the round.
        modals.then([&](QDialog &w) {
            auto *grid = child<QTableView>(w, QStringLiteral("TDBGridRec"));
            const auto shown = [&](int row, int column) { return grid->model()->index(row, column).data().toString(); };
            const auto clickRow = [&](int row) {
                const QRect cell = grid->visualRect(grid->model()->index(row, 5));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            };
            clickRow(0);
            clickRow(1);
            EXPECT_EQ(shown(1, 3), "-50.00 ");
            // 1000.00 less 100.00 and 50.00 is 850.00, the ending balance typed, so the list would
            // balance if nothing had changed.
            EXPECT_EQ(child<QLabel>(w, QStringLiteral("lblAmount_8"))->text(), "0.00");
            if (deleted) {
                DeleteTrans(other, bank, check102);
            } else {
                // Row and split are both changed and the balances worked out again, so the other
                // workstation leaves books that agree and BooksFaults has nothing to report at the
                // end.
                other.execute("UPDATE ChkTrans SET debit_amount = ? WHERE splittran_ptr = ?",
                              {QVariant::fromValue(M(60)), check102});
                other.execute("UPDATE ChkSplitTran SET split_amount = ? WHERE splittran_ptr = ?",
                              {QVariant::fromValue(M(60)), check102});
                gUpdateChkRegBalances(other, bank, 0);
            }
            // The count before Finished, so that the check below sees exactly one new box.
            const qsizetype boxes = prompts.shown().size();
            prompts.press(ui::Button::Ok);
            QTest::mouseClick(child<QAbstractButton>(w, QStringLiteral("cmdOk")), Qt::LeftButton);
            ASSERT_EQ(prompts.shown().size(), boxes + 1);
            EXPECT_EQ(prompts.shown().last().text,
                      deleted ? RowGoneMessage(QStringLiteral("check or deposit"))
                              : RowChangedMessage(QStringLiteral("check or deposit")));
            EXPECT_TRUE(w.isVisible());
            ASSERT_EQ(grid->model()->rowCount(), deleted ? 1 : 2);
            EXPECT_EQ(shown(0, 3), "-100.00 ");
            if (!deleted) {
                EXPECT_EQ(shown(1, 3), "-60.00 ");
            }
            // Rereading the rows keeps their ticks, so the treasurer need not start over; the
            // changed check stays ticked at its new amount.
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                EXPECT_EQ(grid->model()->index(r, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
            // The ticked payments as now stored: 100.00 alone after the deletion, or 100.00 and
            // 60.00 together.
            EXPECT_EQ(child<QLabel>(w, QStringLiteral("lblAmount_2"))->text(), deleted ? "-100.00" : "-160.00");
            // Worked out against the ending 850.00: 1000.00 less 100.00 leaves 50.00 too much, and
            // 1000.00 less 160.00 leaves 10.00 too little.
            EXPECT_EQ(child<QLabel>(w, QStringLiteral("lblAmount_8"))->text(), deleted ? "50.00" : "-10.00");
            // Cancel closes the list, which lets the click that opened it return.
            QTest::mouseClick(child<QAbstractButton>(w, QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        QTest::mouseClick(child<QAbstractButton>(statement, QStringLiteral("cmdSave_0")), Qt::LeftButton);
        EXPECT_EQ(modals.opened(), QStringList{"frmChkReconcileList"});
        // The opening row is cleared from the start, so a count of 1 means that neither check was.
        EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE check_stat = 'C'").toInt(), 1); // the opening row
        EXPECT_EQ(club->scalar(beginSql).toString(), begin);
        EXPECT_EQ(BooksFaults(*club), QStringList());
    }
}

// Two workstations reconcile Club Checking, which begins at 900.00 with
// checks 105 (40.00), 106 (20.00) and 107 (20.00) not cleared. This
// workstation's list is open when the other finishes a reconciliation of
// the account: its Finished is refused with the changed message, and the
// list goes on from the beginning balance the other stored. After the
// other changes a row again, Finished says so before it looks at the
// difference; an unbalanced Finished closes with nothing stored. Whatever
// happens, the stored beginning balance is the cleared total.
TEST_F(CheckbookWindows, AReconciliationFinishedAtAnotherWorkstationMovesTheBeginningBalance)
{
    const QString path = club->path();
    // In the first round the other workstation clears a check this list shows. In the second it
    // adds a check this list has never seen and clears that one, so no row on show is missing
    // afterwards and only the beginning balance tells of it.
    for (const bool newCheckThere : {false, true}) {
        SCOPED_TRACE(newCheckThere ? "there: check 108 added and cleared to 870.00, here: 105 to 840.00"
                                   : "there: 107 cleared to 880.00, here: 106 to 880.00");
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        club = gDataDB.get();
        club->execute("DELETE FROM ChkTrans");
        club->execute("DELETE FROM ChkSplitTran");
        club->execute("DELETE FROM ChkAccount");
        const qint32 bank = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(900));
        gLoadInvSubArray(*club);
        std::map<int, qint32> checks;
        for (const int number : {105, 106, 107})
            checks[number] =
                save(bank, {2026, 1, number - 100}, QStringLiteral("Check %1").arg(number), number == 105 ? 40 : 20, 0,
                     splits({{12, number == 105 ? 40.0 : 20.0}}), QString::number(number));
        db::Database other(path, db::OpenMode::Shared);
        // The other workstation's reconciliation, finished: the checks ticked and the statement's balance.
        const auto reconcileThere = [&](const QList<qint32> &ticked, double ending) {
            // Uses an array and image of its own, read through the other connection, so it works
            // on what is stored at that moment.
            ReconcileImage image;
            GridArray rec = BuildReconcileArray(other, bank, QDate::currentDate(), &image);
            // The tick is set on each row, to false as well as to true, so ticks already stored
            // for the other rows do not count in this reconciliation.
            for (int r = 1; r <= rec.rowUpper(); ++r)
                rec.setValue(r, RecClear, ticked.contains(rec.value(r, RecKey).toString().toInt()));
            ASSERT_TRUE(
                FinishReconcile(other, rec, image, bank, BeginningBalance(image.beginning), M(ending), {2026, 1, 31}));
        };
        // Credits less debits of the cleared rows, the opening row among them. This is the rule
        // the test holds the stored beginning balance to.
        const auto clearedTotal = [&] {
            return money("SELECT SUM(COALESCE(credit_amount,0) - COALESCE(debit_amount,0)) FROM ChkTrans "
                         "WHERE acct_no = ? AND check_stat = 'C'",
                         {bank});
        };
        // 900.00 less check 107's 20.00 is 880.00, so in this round the statement dialog opens on
        // 880.00.
        if (newCheckThere) {
            ASSERT_NO_FATAL_FAILURE(reconcileThere({checks[107]}, 880)); // an earlier statement
        }
        ASSERT_EQ(beginBalance(bank), clearedTotal());

        frmChkReconcile statement(*club, bank);
        ASSERT_TRUE(statement.IsLoaded());
        statement.show();
        EXPECT_EQ(child<QLineEdit>(statement, QStringLiteral("txtBal_0"))->text(), newCheckThere ? "880.00" : "900.00");
        type(statement, QStringLiteral("txtBal_1"),
             newCheckThere ? QStringLiteral("840.00") : QStringLiteral("880.00"));
        ModalScript modals;
        modals.then([&](QDialog &w) {
            auto *grid = child<QTableView>(w, QStringLiteral("TDBGridRec"));
            const auto label = [&](int i) { return child<QLabel>(w, QStringLiteral("lblAmount_%1").arg(i))->text(); };
            // Finds the grid row by check number and gives -1 when the check is not listed,
            // because rows move when the list is read again.
            const auto rowOf = [&](int number) {
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    if (grid->model()->index(r, 1).data().toString() == QString::number(number))
                        return r;
                return -1;
            };
            // The current cell is first put on another row, since a click on the current cell
            // ticks nothing.
            const auto tick = [&](int number) {
                const int row = rowOf(number);
                ASSERT_GE(row, 0) << number;
                // The first row on show is current after every tick: a click elsewhere moves it.
                const int away = row == 0 ? 1 : 0;
                grid->setCurrentIndex(grid->model()->index(away, 0));
                const QRect cell = grid->visualRect(grid->model()->index(row, 5));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            };
            // Presses Finished with one answer ready and gives the text of the box. If no box or
            // more than one came up it gives an empty string, which matches none of the expected
            // messages.
            const auto finish = [&](ui::Button press) {
                const qsizetype boxes = prompts.shown().size();
                prompts.press(press);
                QTest::mouseClick(child<QAbstractButton>(w, QStringLiteral("cmdOk")), Qt::LeftButton);
                return prompts.shown().size() == boxes + 1 ? prompts.shown().last().text : QString();
            };
            // Here the list balances: 880.00 less 40.00 is 840.00, or 900.00 less 20.00 is 880.00.
            // The refusal that follows is therefore not due to the difference.
            ASSERT_NO_FATAL_FAILURE(tick(newCheckThere ? 105 : 106));
            EXPECT_EQ(label(8), "0.00");
            if (newCheckThere) {
                // A new check of 10.00 saved through the other connection after this list was
                // read. Clearing it takes the stored beginning from 880.00 to 870.00.
                TransInput in;
                in.acctNo = bank;
                in.date = {2026, 1, 8};
                in.payee = QStringLiteral("Check 108");
                in.checkNumberText = QStringLiteral("108");
                in.paymentText = QStringLiteral("10.00");
                in.depositText = QStringLiteral("0.00");
                in.splits = splits({{12, 10}});
                const qint32 check108 = SaveTrans(other, in, true);
                ASSERT_NO_FATAL_FAILURE(reconcileThere({check108}, 870));
            } else {
                ASSERT_NO_FATAL_FAILURE(reconcileThere({checks[107]}, 880));
            }
            EXPECT_EQ(finish(ui::Button::Ok), RowChangedMessage(QStringLiteral("bank reconciliation")));
            ASSERT_TRUE(w.isVisible());
            // The list as stored: the row the other cleared gone, its ticks
            // taken back there, and the beginning balance it stored.
            EXPECT_EQ(grid->model()->rowCount(), 2);
            EXPECT_EQ(rowOf(107), -1);
            // The beginning balance has been taken over from the club, not kept from when the list
            // opened.
            EXPECT_EQ(label(4), newCheckThere ? "870.00" : "880.00");
            // No tick is left, so this is the new beginning less the ending typed: 870.00 less
            // 840.00 is 30.00, and 880.00 less 880.00 is 0.00.
            EXPECT_EQ(label(8), newCheckThere ? "30.00" : "0.00");
            ASSERT_NO_FATAL_FAILURE(tick(newCheckThere ? 105 : 106));
            // With the tick back, 870.00 less 40.00 is 10.00 below 840.00, and 880.00 less 20.00
            // is 20.00 below 880.00.
            EXPECT_EQ(label(8), newCheckThere ? "-10.00" : "-20.00");
            if (newCheckThere) {
                // Nothing has changed elsewhere since the list was read again, so this time the
                // difference is what Finished speaks of.
                EXPECT_EQ(finish(ui::Button::Ok), notBalancedMessage());
                EXPECT_FALSE(w.isVisible());
                // The list has closed itself, so the steps below, which need it open, are left
                // out.
                return;
            }
            // Changed there once more: the changed row is said before the difference.
            other.execute("UPDATE ChkTrans SET debit_amount = ? WHERE splittran_ptr = ?",
                          {QVariant::fromValue(M(25)), checks[106]});
            // The difference is still -20.00 from before, so a list that looked at it first would
            // have shown the other message and closed.
            EXPECT_EQ(finish(ui::Button::Ok), RowChangedMessage(QStringLiteral("check or deposit")));
            ASSERT_TRUE(w.isVisible());
            EXPECT_EQ(grid->model()->index(rowOf(106), 3).data().toString(), "-25.00 ");
            QTest::mouseClick(child<QAbstractButton>(w, QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        QTest::mouseClick(child<QAbstractButton>(statement, QStringLiteral("cmdSave_0")), Qt::LeftButton);
        EXPECT_EQ(modals.opened(), QStringList{"frmChkReconcileList"});
        // The figure the other workstation stored last; nothing done in this list has moved it.
        EXPECT_EQ(beginBalance(bank), newCheckThere ? M(870) : M(880));
        EXPECT_EQ(beginBalance(bank), clearedTotal());
        // The check ticked here may carry a tick but must not have become cleared, since no
        // Finished went through.
        EXPECT_NE(
            club->scalar("SELECT check_stat FROM ChkTrans WHERE splittran_ptr = ?", {checks[newCheckThere ? 105 : 106]})
                .toString(),
            "C");
    }
}

// The statement dialog shows the beginning figures it read; when another
// workstation finishes a reconciliation before OK, OK says so, shows the
// stored figures and opens no list.
TEST_F(CheckbookWindows, OkAfterAReconciliationFinishedElsewhereShowsTheStoredBeginning)
{
    reopenShared();
    const qint32 bank = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(900));
    gLoadInvSubArray(*club);
    const qint32 check = save(bank, {2026, 1, 5}, "Pool rent", 40, 0, splits({{13, 40}}), "105");
    save(bank, {2026, 1, 6}, "Office", 20, 0, splits({{12, 20}}), "106");
    frmChkReconcile statement(*club, bank);
    ASSERT_TRUE(statement.IsLoaded());
    statement.show();
    EXPECT_EQ(child<QLineEdit>(statement, QStringLiteral("txtBal_0"))->text(), "900.00");
    {
        // The other connection lives only in this block and is closed before OK is pressed here.
        db::Database other(club->path(), db::OpenMode::Shared);
        ReconcileImage image;
        GridArray rec = BuildReconcileArray(other, bank, QDate::currentDate(), &image);
        // Ticks check 105 alone; 900.00 less 40.00 gives the ending 860.00 passed below.
        for (int r = 1; r <= rec.rowUpper(); ++r)
            rec.setValue(r, RecClear, rec.value(r, RecKey).toString().toInt() == check);
        ASSERT_TRUE(FinishReconcile(other, rec, image, bank, M(900), M(860), {2026, 1, 31}));
    }
    // 840.00 fits the new beginning with check 106 cleared, but OK stops before that: the figures
    // it was going to pass on are no longer those stored.
    type(statement, QStringLiteral("txtBal_1"), QStringLiteral("840.00"));
    ModalScript modals;
    prompts.press(ui::Button::Ok);
    QTest::mouseClick(child<QAbstractButton>(statement, QStringLiteral("cmdSave_0")), Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{RowChangedMessage(QStringLiteral("bank reconciliation"))});
    // No list may open on figures the treasurer has not seen; the dialog stays up with the new
    // ones.
    EXPECT_EQ(modals.opened(), QStringList());
    EXPECT_TRUE(statement.isVisible());
    EXPECT_EQ(child<QLineEdit>(statement, QStringLiteral("txtBal_0"))->text(), "860.00");
    EXPECT_EQ(beginBalance(bank), M(860));
}

// A transfer check whose deposit savings' reconciliation has cleared,
// deleted in the checking register: after "Delete selected check/deposit ?"
// the register asks again, naming savings. No leaves the check, its deposit
// and both beginning balances as stored; Yes deletes both rows, and savings'
// beginning balance stays the figure its bank stated.
TEST_F(CheckbookWindows, DeletingATransferThatTheOtherAccountClearedAsksFirst)
{
    const qint32 checking = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(1000));
    const qint32 savings = CreateAccount(*club, "Savings", "B", {2026, 1, 1}, M(500));
    qint32 check = 0;
    ASSERT_NO_FATAL_FAILURE(saveClearedTransfer(checking, savings, M(500), check));
    // The check and its deposit share the payee "Savings", so one string shows both rows. The
    // inner query puts them in order of account number, which makes the deposit in savings, the
    // account created later, the last.
    const QString rowsSql = "SELECT group_concat(acct_no || ' ' || check_desc || ' ' || check_stat, '|') FROM "
                            "(SELECT * FROM ChkTrans WHERE check_desc = 'Savings' ORDER BY acct_no)";
    const QString rows = club->scalar(rowsSql).toString();
    ASSERT_TRUE(rows.endsWith(QStringLiteral("|%1 Savings C").arg(savings))) << rows.toStdString();
    const Money checkingBase = beginBalance(checking);

    frmChkRegister reg(*club, checking);
    ASSERT_NO_FATAL_FAILURE(clickInRegister(reg, check));
    // No comes first because it leaves the check in place for the Yes round; the other way round
    // there would be nothing left to delete.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        const qsizetype before = prompts.shown().size();
        // The first answer is for the ordinary question, the second for the one that names
        // savings.
        prompts.press(ui::Button::Yes).press(yes ? ui::Button::Yes : ui::Button::No);
        QTest::keyClick(&reg.grid(), Qt::Key_F7);
        const QStringList asked = shownTexts().mid(before);
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0], "Delete selected check/deposit ?");
        EXPECT_TRUE(asked[1].contains("cleared in the bank reconciliation of the account Savings"))
            << asked[1].toStdString();
        EXPECT_TRUE(asked[1].endsWith("Proceed with deletion ?")) << asked[1].toStdString();
        // After Yes no row matches and the result is empty: the check and its deposit went
        // together.
        EXPECT_EQ(club->scalar(rowsSql).toString(), yes ? QString() : rows);
        EXPECT_EQ(beginBalance(savings), M(550));
        EXPECT_EQ(beginBalance(checking), checkingBase);
        EXPECT_EQ(BooksFaults(*club), QStringList());
    }
}

// Adds one account for the templates to belong to. The list itself is built by each test, since
// the way it is opened is part of what is tested.
class MemorizedList : public CheckbookWindows
{
protected:
    void SetUp() override
    {
        CheckbookWindows::SetUp();
        bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(0));
        gLoadInvSubArray(*club);
    }
    qint32 bank = 0;
};

// Covers the list without templates, where the commands only answer with a message, and then with
// one template that a double click opens for editing.
TEST_F(MemorizedList, MenusKeysAndTheDoubleClickOfTheManagementList)
{
    // The last argument is false for managing the templates; true opens the list to pick one.
    frmChkMemList list(*club, bank, false);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    EXPECT_EQ(menuCaptions(list),
              (QStringList{"&Add", "&Edit", "&Delete", "&Report", "Cate&gories", "&Subcategories", "S&plit", "&Help"}));

    // An empty list: F4 answers as Edit does; F7 and Split say so too.
    prompts.press(ui::Button::Ok).press(ui::Button::Ok).press(ui::Button::Ok);
    QTest::keyClick(&list, Qt::Key_F4);
    QTest::keyClick(&list, Qt::Key_F7);
    if (auto *split = child<QAction>(list, QStringLiteral("mnuSplit")))
        split->trigger();
    EXPECT_EQ(shownTexts(),
              (QStringList{"Nothing to edit !", "Nothing to delete !", "There are no Memorized Transactions !"}));

    // With a template, a double click edits it (management mode picks nothing).
    club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, debit_amount) VALUES (?, 'Rent', ?)",
                  {bank, QVariant::fromValue(M(500))});
    // The template was written to the table behind the list's back, so the list is told to read
    // it.
    list.GetTrans();
    ModalScript modals;
    modals.then([](QDialog &editor) {
        EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("txtPayee"))->text(), "Rent");
        editor.reject();
    });
    auto *grid = child<QTableWidget>(list, QStringLiteral("TDBGridChk"));
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The single click before makes the row current; the double click then has to open the editor
    // and leave the list up.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(modals.opened(), QStringList{"frmChkMemListAddEdit"});
    // False, because nothing was picked; only a list opened for picking can give a template back.
    EXPECT_FALSE(list.Accept());
    EXPECT_TRUE(list.isVisible());
}

// Runs the same checks in both ways of opening the list, which should differ only in the label
// that invites to pick. The two rounds also take the two ways of closing it, the Exit button and
// Alt+C.
TEST_F(MemorizedList, OpensOnTheLastTemplateInPayeeOrderUnderItsToolbar)
{
    // Entered out of order on purpose: "Zoo Trip" is last by payee but third by entry, so a list
    // sorted by key would open on "Lane Hire".
    for (const char *payee : {"Rent", "Acme Pools", "Zoo Trip", "Lane Hire"})
        club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, debit_amount) VALUES (?, ?, ?)",
                      {bank, QString::fromLatin1(payee), QVariant::fromValue(M(10))});
    const qint32 zoo = club->scalar("SELECT mem_ptr FROM ChkMemorizedTran WHERE check_desc = 'Zoo Trip'").toInt();
    for (const bool picking : {false, true}) {
        SCOPED_TRACE(picking ? "pick list" : "management");
        QPointer<frmChkMemList> list = new frmChkMemList(*club, bank, picking);
        const auto closed = qScopeGuard([&list] { delete list.data(); });
        list->show();
        list->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        auto *grid = child<QTableWidget>(*list, QStringLiteral("TDBGridChk"));
        ASSERT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(grid->currentRow(), 3);
        EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), "Zoo Trip");
        // The list's own pointer has to agree with the highlighted row without any click, since
        // Edit works on it straight after opening.
        EXPECT_EQ(list->MemPtr(), zoo);

        // The toolbar: five buttons with their tips, left to right, and nothing else.
        const struct
        {
            const char *name, *text, *tip;
        } tools[] = {{"SSCTool_0", "Add", "Add Transaction"},
                     {"SSCTool_1", "Edit", "Edit Transaction"},
                     {"SSCTool_2", "Delete", "Delete Transaction"},
                     {"SSCTool_5", "Print", "Print"},
                     {"SSCTool_6", "Exit", "Exit this Form"}};
        // Hidden buttons are left out and the rest sorted by position, so the comparison covers
        // what the user sees from left to right, whatever order the buttons were created in.
        QList<QAbstractButton *> shown;
        for (QAbstractButton *b : list->findChildren<QAbstractButton *>())
            if (b->isVisible())
                shown << b;
        std::sort(shown.begin(), shown.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        // An ASSERT, because the loop below indexes `shown` by the length of `tools`.
        ASSERT_EQ(shown.size(), std::size(tools));
        for (std::size_t i = 0; i < std::size(tools); ++i) {
            EXPECT_EQ(shown[qsizetype(i)]->objectName(), tools[i].name);
            EXPECT_EQ(shown[qsizetype(i)]->text(), tools[i].text);
            EXPECT_EQ(shown[qsizetype(i)]->toolTip(), tools[i].tip);
            // A smaller y than the grid's places the button above the list.
            EXPECT_LT(shown[qsizetype(i)]->y(), grid->y());
        }
        EXPECT_EQ(child<QLabel>(*list, QStringLiteral("lblSelect"))->isVisible(), picking);

        // Edit opens the template the list stands on; Print does nothing.
        ModalScript modals;
        modals.then([](QDialog &editor) {
            EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("txtPayee"))->text(), "Zoo Trip");
            editor.reject();
        });
        QAbstractButton *edit = child<QAbstractButton>(*list, QStringLiteral("SSCTool_1"));
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        EXPECT_EQ(modals.opened(), QStringList{"frmChkMemListAddEdit"});
        QAbstractButton *print = child<QAbstractButton>(*list, QStringLiteral("SSCTool_5"));
        QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
        // The list of opened dialogs is the same as after Edit, so Print opened nothing.
        EXPECT_EQ(modals.opened(), QStringList{"frmChkMemListAddEdit"});
        EXPECT_TRUE(shownTexts().isEmpty());
        EXPECT_TRUE(list->isVisible());

        // Exit closes, picking nothing; Alt+C does the same.
        if (picking) {
            QTest::keyClick(list, Qt::Key_C, Qt::AltModifier);
        } else {
            QAbstractButton *exit = child<QAbstractButton>(*list, QStringLiteral("SSCTool_6"));
            QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
        }
        EXPECT_FALSE(list->isVisible());
        // Rejected and no Accept: a caller that opened the list to pick sees that nothing was
        // chosen.
        EXPECT_EQ(list->result(), QDialog::Rejected);
        EXPECT_FALSE(list->Accept());
    }
}

} // namespace
} // namespace zt::test
