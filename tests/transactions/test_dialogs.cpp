// The transaction dialogs driven offscreen by their control names.
#include "core/code_list_state.h"
#include "core/date_text.h"
#include "core/edit_conflict.h"
#include "platform/db/transaction.h"
#include "platform/ui/date_box.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "support/editor_warnings.h"
#include "support/other_workstation.h"
#include "support/screen_shot.h"
#include "support/test_support.h"
#include "support/user_typing.h"
#include "trans_fixture.h"
#include "transactions/description_store.h"
#include "transactions/transaction_store.h"
#include "transactions/ui/balances_dialog.h"
#include "transactions/ui/description_dialogs.h"
#include "transactions/ui/entry_dialog.h"
#include "transactions/ui/global_delete_dialog.h"
#include "transactions/ui/speed_add_dialog.h"
#include "transactions/ui/split_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <sqlite3.h>

#include <optional>

namespace zt::test {
namespace {

class Dialogs : public TransFixture
{
protected:
    template <class T = QWidget> static T *child(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << "no control " << name.toStdString();
        return c;
    }
    static QString label(QWidget &w, const QString &name)
    {
        QLabel *l = child<QLabel>(w, name);
        return l ? l->text() : QString();
    }
};

TEST_F(Dialogs, DescriptionEditorRefusesADescriptionDifferingOnlyInTheCaseOfAnAccentedLetter)
{
    ASSERT_EQ(SaveDescription(*club, true, " ", QStringLiteral("\u00FCber x")), DescriptionSave::Saved);
    frmFamilySetupTranDescEdit edit(true, QStringLiteral(" "));
    edit.show();
    QLineEdit *text = child<QLineEdit>(edit, "txtDesc");
    ASSERT_TRUE(text);
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("\u00DCBER X"));
    prompts.press(ui::Button::Ok);
    QTest::mouseClick(child<QPushButton>(edit, "cmdSave_0"), Qt::LeftButton);
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().last().text, "This description already exists.");
    EXPECT_TRUE(edit.isVisible()); // the window stays open for another text
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM Descriptions").toInt(), 1);
}

// A description renamed elsewhere while its editor is open is said to be
// changed, not deleted; the editor shows the stored name, and the next OK
// renames that one.
TEST_F(Dialogs, DescriptionRenamedMeanwhileIsShownAgainAndRenamedByTheNextOk)
{
    ASSERT_EQ(SaveDescription(*club, true, " ", QStringLiteral("Pool rent")), DescriptionSave::Saved);
    frmFamilySetupTranDescEdit edit(false, QStringLiteral("Pool rent"));
    edit.show();
    club->execute("UPDATE Descriptions SET desc_name = 'Pool hire'");
    QLineEdit *text = child<QLineEdit>(edit, "txtDesc");
    ASSERT_TRUE(text);
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Pool rental"));
    prompts.press(ui::Button::Ok);
    QTest::mouseClick(child<QPushButton>(edit, "cmdSave_0"), Qt::LeftButton);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().last().text, RowChangedMessage(QStringLiteral("description")));
    EXPECT_TRUE(edit.isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("Pool hire"));
    EXPECT_EQ(DescriptionList(*club), QStringList{QStringLiteral("Pool hire")});

    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Pool rental"));
    QTest::mouseClick(child<QPushButton>(edit, "cmdSave_0"), Qt::LeftButton);
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(DescriptionList(*club), QStringList{QStringLiteral("Pool rental")});

    // Deleted meanwhile: said to be deleted, and the editor closes.
    frmFamilySetupTranDescEdit gone(false, QStringLiteral("Pool rental"));
    gone.show();
    club->execute("DELETE FROM Descriptions");
    QLineEdit *goneText = child<QLineEdit>(gone, "txtDesc");
    ASSERT_TRUE(goneText);
    goneText->selectAll();
    QTest::keyClicks(goneText, QStringLiteral("Lane fee"));
    prompts.press(ui::Button::Ok);
    QTest::mouseClick(child<QPushButton>(gone, "cmdSave_0"), Qt::LeftButton);
    EXPECT_EQ(prompts.shown().last().text, RowGoneMessage(QStringLiteral("description")));
    EXPECT_FALSE(gone.isVisible());
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM Descriptions").toInt(), 0);
}

TEST_F(Dialogs, EntryDialogAddsOneAfterAnotherWithRunningTotalsAndBalances)
{
    const qint32 family = addAccount(5, "Baker");
    frmFamAddEditTran d;
    d.FamilyNo = family;
    d.TitleForForm = "Ann & Bob Baker - Account # 5";
    d.AcctBalances = {Money::fromUnits(100), Money(), Money(), Money(), Money()};
    d.load();
    EXPECT_EQ(label(d, "lblTitle"), "Ann and Bob Baker - Account # 5");
    EXPECT_EQ(d.windowTitle(), "Add Transaction");

    auto *desc = child<ui::MultiColumnCombo>(d, "cboTranDesc");
    auto *charge = child<ui::MoneyEdit>(d, "txtAmount_0");
    auto *payment = child<ui::MoneyEdit>(d, "txtAmount_1");
    charge->setText("7.5");
    charge->reformat();
    EXPECT_EQ(charge->text(), "7.50");
    payment->setText("abc");
    payment->reformat();
    EXPECT_EQ(payment->text(), "0.00");

    desc->setEditText("Dues");
    charge->setText("25");
    d.cmdSave_Click(0);
    desc->setEditText("Payment");
    charge->setText("0");
    payment->setText("40");
    d.cmdSave_Click(0);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?", {family}), "2");
    EXPECT_EQ(label(d, "lblBalances_1"), "85.00");
    EXPECT_EQ(label(d, "lblBalances_0"), "85.00");
    EXPECT_EQ(label(d, "lblRunTotal_1"), "25.00");
    EXPECT_EQ(label(d, "lblRunTotal_2"), "40.00");
    // Cleared for the next entry.
    EXPECT_EQ(charge->text(), "0.00");
    EXPECT_EQ(desc->currentText(), "");

    // A blank description is refused with its message.
    prompts.press(ui::Button::Ok);
    d.cmdSave_Click(0);
    EXPECT_EQ(boxTexts(), QStringList{"Please enter a transaction description."});
}

// Enter has no meaning in this dialog: in any of its boxes it neither stores
// the entry nor closes the dialog; the entry waits for OK.
TEST_F(Dialogs, EntryDialogEnterInAnyBoxNeitherStoresNorCloses)
{
    const qint32 family = addAccount(5, "Baker");
    frmFamAddEditTran d;
    d.FamilyNo = family;
    d.load();
    d.show();
    d.activateWindow();
    child<ui::MultiColumnCombo>(d, "cboTranDesc")->setEditText("Dues");
    child<ui::MoneyEdit>(d, "txtAmount_0")->setText("25.00");
    const auto stored = [&] { return cell("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?", {family}); };
    for (QWidget *box : d.findChildren<QWidget *>()) {
        if (!box->isVisible() || box->focusPolicy() == Qt::NoFocus || qobject_cast<QAbstractButton *>(box))
            continue;
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        QWidget *typed = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        QTest::keyClick(typed, Qt::Key_Return);
        QTest::keyClick(typed, Qt::Key_Enter);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(stored(), "0");
    }
    EXPECT_EQ(boxTexts(), QStringList());
    child<QAbstractButton>(d, "cmdSave_0")->click();
    EXPECT_EQ(stored(), "1");
    d.reject();
}

TEST_F(Dialogs, EntryDialogEditKeepsACodeOfNoCategoryAndClosesOnOk)
{
    const qint32 family = addAccount(5, "Baker");
    const qint32 ptr = addTransaction(family, "B", QDate(2024, 2, 2), "12", "0", "Old fee");
    frmFamAddEditTran d;
    d.FamilyNo = family;
    d.ForEdit = true;
    d.TranPtr = ptr;
    d.load();
    EXPECT_EQ(d.windowTitle(), "Edit Transaction");
    EXPECT_FALSE(child<QLabel>(d, "lblRunTotal_1")->isVisibleTo(&d));
    child<ui::MultiColumnCombo>(d, "cboTranDesc")->setEditText("New fee");
    d.cmdSave_Click(0);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(cell("SELECT trans_abbr || '|' || trans_description FROM \"Transaction\" WHERE invtran_ptr = ?", {ptr}),
              "B|New fee");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM TranEdit"), "2");
}

TEST_F(Dialogs, SplitEditorTotalsRefusalsAndTheQuestionOnOk)
{
    GridArray rows;
    ClearSplitRows(rows);
    frmFamTranSplit s;
    s.DebitAmount = Money::fromUnits(100);
    s.InvSub = &rows;
    s.load();
    EXPECT_EQ(s.windowTitle(), "Split Invoice Transaction");
    EXPECT_EQ(label(s, "lblAmount_0"), "100.00");
    EXPECT_EQ(label(s, "lblAmount_2"), "100.00");

    prompts.press(ui::Button::Ok);
    EXPECT_EQ(s.commitCell(1, SplitColAmount, "1.2.3"), "Amount is too large.");
    EXPECT_EQ(rows.value(1, SplitColAmount).toString(), "0.00");
    EXPECT_EQ(s.commitCell(1, SplitColAmount, "$40"), "");
    EXPECT_EQ(label(s, "lblAmount_1"), "40.00");
    EXPECT_EQ(label(s, "lblAmount_2"), "60.00");
    prompts.press(ui::Button::Ok);
    EXPECT_EQ(s.commitCell(1, SplitColSubcat, "Nothing like it"), "Not a valid Sub-Category.");

    prompts.press(ui::Button::No);
    s.cmdOk_Click();
    EXPECT_FALSE(s.Accept);
    EXPECT_EQ(s.commitCell(2, SplitColAmount, "60"), "");
    s.cmdOk_Click();
    EXPECT_TRUE(s.Accept);
    EXPECT_EQ(boxTexts().at(2),
              "The total of the sub category amounts does not equal the transaction amount.\r\r"
              "Proceed anyway ?");
}

// The point of a grid's cell in its window, for mouse events that go
// through the window as a real mouse's do: to whatever is under the point,
// the cell's editor once it is open, with a double click made of the two.
QPoint cellInWindow(QTableView &grid, int row, int column)
{
    return grid.viewport()->mapTo(grid.window(), grid.visualRect(grid.model()->index(row, column)).center());
}

// Types into the cell editor that has the focus, then leaves it by `leave`.
void typeInFocusedEditor(QTableView &grid, const QString &text, Qt::Key leave = Qt::Key_Return)
{
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && grid.viewport()->isAncestorOf(editor)) << "no cell editor has the focus";
    QTest::keyClicks(editor, text);
    if (leave != Qt::Key_unknown)
        QTest::keyClick(editor, leave);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The split grid driven by keys: Enter after an amount goes on to the
// subcategory of the next row, Enter there to its amount; every amount lands
// in its own row.
TEST_F(Dialogs, SplitGridEnterMovesOneCellAndStoresEachAmountInItsRow)
{
    GridArray rows;
    ClearSplitRows(rows);
    frmFamTranSplit s;
    s.DebitAmount = Money::fromUnits(100);
    s.InvSub = &rows;
    s.load();
    s.show();
    s.activateWindow();
    auto *grid = child<QTableView>(s, "TDBGridDesc");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, SplitColAmount));
    const auto typeAndEnter = [&](const char *text) {
        QCoreApplication::processEvents();
        typeInFocusedEditor(*grid, QString::fromLatin1(text));
    };
    typeAndEnter("40");
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, SplitColSubcat));
    typeAndEnter("");
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, SplitColAmount));
    typeAndEnter("60");
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, SplitColSubcat));
    EXPECT_EQ(rows.value(1, SplitColAmount).toString(), "40.00");
    EXPECT_EQ(rows.value(2, SplitColAmount).toString(), "60.00");
    EXPECT_EQ(label(s, "lblAmount_2"), "0.00");
    s.reject();
}

// The split grid by the mouse: a double click in an amount, a click from
// one amount straight to another, each stores the typed amount in its row,
// and no edit is ended twice.
TEST_F(Dialogs, SplitGridAmountsByTheMouseLandInTheirRows)
{
    GridArray rows;
    ClearSplitRows(rows);
    EditorWarnings warnings;
    frmFamTranSplit s;
    s.DebitAmount = Money::fromUnits(100);
    s.InvSub = &rows;
    s.load();
    s.show();
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    auto *grid = child<QTableView>(s, "TDBGridDesc");
    QWindow *window = s.windowHandle();

    QTest::mouseDClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 0, SplitColAmount));
    typeInFocusedEditor(*grid, "40", Qt::Key_unknown);
    QTest::mouseClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 1, SplitColAmount));
    typeInFocusedEditor(*grid, "60", Qt::Key_unknown);
    QTest::mouseDClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 2, SplitColAmount));
    typeInFocusedEditor(*grid, "", Qt::Key_Escape);
    EXPECT_EQ(rows.value(1, SplitColAmount).toString(), "40.00");
    EXPECT_EQ(rows.value(2, SplitColAmount).toString(), "60.00");
    EXPECT_EQ(label(s, "lblAmount_2"), "0.00");
    EXPECT_EQ(warnings.seen().join('\n').toStdString(), "");
    s.reject();
}

TEST_F(Dialogs, SplitRulesInCheckbookMode)
{
    gInvSubArray = {CategoryEntry{}, CategoryEntry{7, "Office Supplies", {}, "X", false, "C"},
                    CategoryEntry{9, "Savings", {}, "B", false, "A"}, CategoryEntry{4, "Main", {}, "B", false, "A"}};
    GridArray rows;
    ClearSplitRows(rows);
    EXPECT_EQ(CommitSplitCell(rows, 1, SplitColCategory, "office supplies x", 'C', 4), "");
    EXPECT_EQ(rows.value(1, SplitColCategory).toString(), "Office Supplies  (Expense)");
    EXPECT_EQ(rows.value(1, SplitColCatPtr).toString(), "7");
    EXPECT_EQ(CommitSplitCell(rows, 2, SplitColCategory, "Office Supplies", 'C', 4), "Not a valid Category.");
    EXPECT_EQ(CommitSplitCell(rows, 2, SplitColCategory, "savings", 'C', 4), "");
    EXPECT_EQ(rows.value(2, SplitColCategory).toString(), "[Savings]");
    EXPECT_EQ(rows.value(2, SplitColCatPtr).toString(), "-9");
    EXPECT_EQ(CommitSplitCell(rows, 3, SplitColCategory, "Main", 'C', 4), "Not a valid Category.");
    EXPECT_EQ(CommitSplitCell(rows, 1, SplitColCategory, "OTHER", 'C', 4), "");
    EXPECT_EQ(rows.value(1, SplitColCatPtr).toString(), "0");

    const struct
    {
        SplitMove move;
        SplitCell at;
        SplitCell to;
    } moves[] = {{SplitMove::Advance, {15, 3}, {15, 3}}, {SplitMove::Back, {1, 1}, {1, 1}},
                 {SplitMove::Advance, {4, 3}, {5, 1}},   {SplitMove::Right, {4, 4}, {5, 1}},
                 {SplitMove::Left, {4, 0}, {3, 3}},      {SplitMove::Advance, {4, 1}, {4, 2}},
                 {SplitMove::Back, {4, 1}, {3, 3}},      {SplitMove::Down, {4, 3}, {4, 3}}};
    for (const auto &m : moves)
        EXPECT_EQ(SplitFollowUp(m.move, m.at, 15, 'C'), m.to)
            << int(m.move) << " at " << m.at.row << "," << m.at.column;
}

TEST_F(Dialogs, SpeedAddFormStoresAmountsAndPosts)
{
    const qint32 a = addAccount(1, "Adams");
    addAccount(2, "Brown");
    club->execute("UPDATE Family SET speedaddamount_1 = 770000"); // left from an earlier visit
    frmFamSpeedAdd f;
    ASSERT_TRUE(f.load());
    EXPECT_EQ(cell("SELECT SUM(speedaddamount_1) FROM Family"), "0");
    child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0); // every facility
    ASSERT_EQ(f.model()->rowCount(), 2);

    prompts.press(ui::Button::Ok);
    EXPECT_FALSE(f.enterAmount(0, "10000"));
    EXPECT_TRUE(f.enterAmount(0, "1,250.50"));
    EXPECT_EQ(f.model()->index(0, 2).data().toString(), "1250.50");
    EXPECT_EQ(cell("SELECT speedaddamount_1 FROM Family WHERE family_no = ?", {a}), "12505000");

    child<ui::MultiColumnCombo>(f, "cboTranDesc")->setEditText("Meet");
    prompts.press(ui::Button::Yes).press(ui::Button::Ok);
    EXPECT_TRUE(f.StartBilling());
    const QStringList expected{"Amounts must be between -9,999.00 and 9,999.00",
                               "Begin posting ?\rYou can create a report before posting by clicking Print.",
                               "1 transaction posted."};
    EXPECT_EQ(boxTexts(), expected);
    EXPECT_EQ(cell("SELECT curbal_1 FROM Family WHERE family_no = ?", {a}), "12505000");
    EXPECT_EQ(f.model()->index(0, 2).data().toString(), "0.00");
}

// Speed Add's opening reads the pages of its first screen and of the look
// for amounts to clear, on a club of 8,000 accounts about as many as on one
// of 1,000: no part of it reads every account. Counted as the pages the
// club's connection reads from the file, opened afresh as after the
// program's start, with amounts left in the user's column and without.
TEST_F(Dialogs, SpeedAddOpeningReadsNoMorePagesWithEightTimesTheAccounts)
{
    const QString path = gDataDB->path();
    // The club's one facility, which the window chooses as it opens.
    const QString facility = cell("SELECT pool_abbr FROM PoolCodes");
    const auto pagesReadByOpening = [&](int accounts, bool amountsLeft) {
        club->execute("DELETE FROM Family");
        {
            db::Transaction tx(*club);
            for (int i = 0; i < accounts; ++i)
                club->execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, comment_1, "
                              "primary_address1, sec_address1, facility_abbr) VALUES (?, ?, 'Ann', ?, "
                              "'12 Long Road', '34 Other Street', ?)",
                              {i + 1, QStringLiteral("Name%1").arg((i * 7919) % accounts, 5, 10, QLatin1Char('0')),
                               QString(200, QLatin1Char('c')), facility});
            tx.commit();
        }
        if (amountsLeft)
            club->execute("UPDATE Family SET speedaddamount_1 = CASE WHEN acct_no % 2 = 0 THEN 50000 ELSE -50000 END "
                          "WHERE acct_no % 500 = 3 OR acct_no % 500 = 4");
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Exclusive);
        gDataDB->setPageCache(db::ClubPageCacheKiB);
        club = gDataDB.get();
        int before = 0;
        int high = 0;
        sqlite3_db_status(club->handle(), SQLITE_DBSTATUS_CACHE_MISS, &before, &high, 0);
        int read = -1;
        {
            frmFamSpeedAdd f;
            EXPECT_TRUE(f.load());
            EXPECT_EQ(f.model()->index(0, 2).data().toString(), "0.00");
            int after = 0;
            sqlite3_db_status(club->handle(), SQLITE_DBSTATUS_CACHE_MISS, &after, &high, 0);
            read = after - before;
        }
        EXPECT_EQ(cell("SELECT COUNT(*) FROM Family WHERE COALESCE(speedaddamount_1, 0) <> 0"), "0");
        return read;
    };
    for (const bool amountsLeft : {false, true}) {
        SCOPED_TRACE(amountsLeft ? "amounts left in the column" : "nothing to clear");
        const int few = pagesReadByOpening(1000, amountsLeft);
        const int many = pagesReadByOpening(8000, amountsLeft);
        const int familyPages = club->scalar("SELECT COUNT(*) FROM dbstat WHERE name = 'Family'").toInt();
        EXPECT_LT(many, few + familyPages / 10) << few << " pages read at 1,000 accounts, " << many
                                                << " at 8,000, whose accounts fill " << familyPages << " pages";
    }
}

// Charge and Credit are one choice of their own beside the account filter's
// options: clicked with the mouse, the side clicked last is the one chosen
// (clicking it again keeps it), the filter stays as it was, and the posting
// takes that side.
TEST_F(Dialogs, SpeedAddPostsTheSideClickedLast)
{
    addAccount(1, "Adams");
    const struct
    {
        QStringList clicks;
        const char *posted; // debit|credit
    } cases[] = {
        {{"optAmount_1"}, "0|10000"},
        {{"optAmount_1", "optAmount_1"}, "0|10000"},
        {{"optAmount_1", "optAmount_0"}, "10000|0"},
        {{"optAmount_0"}, "10000|0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clicks.join(',').toStdString());
        club->execute("DELETE FROM \"Transaction\"");
        frmFamSpeedAdd f;
        ASSERT_TRUE(f.load());
        child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
        f.show();
        for (const QString &name : c.clicks) {
            auto *option = child<QAbstractButton>(f, name);
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        }
        const bool charge = child<QAbstractButton>(f, "optAmount_0")->isChecked();
        EXPECT_NE(charge, child<QAbstractButton>(f, "optAmount_1")->isChecked()) << "one side chosen";
        EXPECT_TRUE(child<QAbstractButton>(f, "optAcctActive_0")->isChecked());
        ASSERT_TRUE(f.enterAmount(0, "1.00"));
        child<ui::MultiColumnCombo>(f, "cboTranDesc")->setEditText("Meet");
        prompts.press(ui::Button::Yes).press(ui::Button::Ok); // "Begin posting ?", "1 transaction posted."
        child<QAbstractButton>(f, "cmdPost_0")->click();
        EXPECT_EQ(cell("SELECT debit_amount || '|' || credit_amount FROM \"Transaction\""), c.posted);
    }
}

// The Athletes column used to run a query for every visible row at every
// repaint; the names now come with the list.
TEST_F(Dialogs, SpeedAddGridDrawsItsAthletesWithoutReadingTheDatabase)
{
    const qint32 a = addAccount(1, "Adams");
    addAthlete(a, "SUE");
    addAthlete(a, "tom");
    addAccount(2, "Brown");
    frmFamSpeedAdd f;
    ASSERT_TRUE(f.load());
    child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
    f.resize(1600, 600); // every column in view
    f.show();
    QCoreApplication::processEvents();

    int statements = 0;
    sqlite3_trace_v2(
        club->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *count, void *, void *) {
            ++*static_cast<int *>(count);
            return 0;
        },
        &statements);
    auto *grid = child<QTableView>(f, "TDBGridFamily");
    for (int i = 0; i < 3; ++i)
        grid->viewport()->grab();
    sqlite3_trace_v2(club->handle(), 0, nullptr, nullptr);
    EXPECT_EQ(statements, 0);
    EXPECT_EQ(f.model()->index(0, 7).data().toString(), "Sue, tom");
    EXPECT_EQ(f.model()->index(1, 7).data().toString(), "");
}

// Types `text` into the open cell editor of `grid` key by key and ends it
// with `leave`, as a user at the keyboard does.
void typeInCell(QTableView &grid, const QString &text, Qt::Key leave, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors of cells left
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "no cell editor open";
    editor->setFocus();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, leave, modifiers);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Enter or Tab after an amount stores it for its own account and moves one
// row down; Shift+Tab one row up; on the last row the cursor stays.
TEST_F(Dialogs, SpeedAddKeysStoreEachAmountForItsAccountAndMoveOneRow)
{
    QList<qint32> family;
    for (int i = 1; i <= 4; ++i)
        family << addAccount(i, QStringLiteral("Acct%1").arg(i));
    frmFamSpeedAdd f;
    ASSERT_TRUE(f.load());
    child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
    f.show();
    f.activateWindow();
    auto *grid = child<QTableView>(f, "TDBGridFamily");
    ASSERT_EQ(grid->model()->rowCount(), 4);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    const auto amount = [&](int i) {
        return cell("SELECT speedaddamount_1 FROM Family WHERE family_no = ?", {family[i]});
    };

    const struct
    {
        const char *typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row; // the row the cursor is on afterwards
    } steps[] = {{"10", Qt::Key_Return, Qt::NoModifier, 1},   {"20", Qt::Key_Enter, Qt::NoModifier, 2},
                 {"", Qt::Key_Backtab, Qt::ShiftModifier, 1}, {"15", Qt::Key_Tab, Qt::NoModifier, 2},
                 {"30", Qt::Key_Return, Qt::NoModifier, 3},   {"40", Qt::Key_Return, Qt::NoModifier, 3}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.typed);
        typeInCell(*grid, QString::fromLatin1(step.typed), step.key, step.modifiers);
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(step.row, 2));
    }
    EXPECT_EQ(amount(0), "100000");
    EXPECT_EQ(amount(1), "150000");
    EXPECT_EQ(amount(2), "300000");
    EXPECT_EQ(amount(3), "400000");
    f.reject();
}

// The Amount cell by the mouse: a double click, two clicks one after the
// other, a click from one amount straight to another, and a refused amount
// each leave the whole amount selected, so that the typed amount replaces
// it; no edit is ended twice on the way.
TEST_F(Dialogs, SpeedAddAmountAfterClicksIsTheTypedAmount)
{
    QList<qint32> family;
    for (int i = 1; i <= 4; ++i)
        family << addAccount(i, QStringLiteral("Acct%1").arg(i));
    EditorWarnings warnings;
    frmFamSpeedAdd f;
    ASSERT_TRUE(f.load());
    child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto *grid = child<QTableView>(f, "TDBGridFamily");
    QWindow *window = f.windowHandle();
    const auto amount = [&](int row) {
        return cell("SELECT speedaddamount_1 FROM Family WHERE family_no = ?", {family[row]});
    };
    const auto shown = [&](int row) { return grid->model()->index(row, 2).data().toString(); };

    QTest::mouseDClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 0, 2));
    typeInFocusedEditor(*grid, "170");
    EXPECT_EQ(shown(0), "170.00");
    EXPECT_EQ(amount(0), "1700000");

    QTest::mouseClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 2, 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 2, 2));
    typeInFocusedEditor(*grid, "2");
    EXPECT_EQ(shown(2), "2.00");
    EXPECT_EQ(amount(2), "20000");

    // Enter went on to the last row; typed there, then a click on the
    // second row stores it and opens the second row.
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(3, 2));
    typeInFocusedEditor(*grid, "45", Qt::Key_unknown);
    QTest::mouseDClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 1, 2));
    EXPECT_EQ(amount(3), "450000");
    typeInFocusedEditor(*grid, "8");
    EXPECT_EQ(amount(1), "80000");

    // A refused amount: the cell opens again with the typing selected.
    prompts.press(ui::Button::Ok);
    QTest::mouseDClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 0, 2));
    typeInFocusedEditor(*grid, "10000");
    EXPECT_EQ(prompts.shown().last().text, "Amounts must be between -9,999.00 and 9,999.00");
    // It opens on the typed text, all selected, not on the stored amount.
    auto *again = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(again && grid->viewport()->isAncestorOf(again));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 2));
    EXPECT_EQ(again->text(), "10000 ");
    EXPECT_EQ(again->selectedText(), "10000 ");
    EXPECT_EQ(amount(0), "1700000");
    QTest::mouseClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 0, 2));
    typeInFocusedEditor(*grid, "9");
    EXPECT_EQ(shown(0), "9.00");
    EXPECT_EQ(amount(0), "90000");
    // Refused as the click on another amount leaves it: back in its own cell.
    prompts.press(ui::Button::Ok);
    QTest::mouseClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 0, 2));
    typeInFocusedEditor(*grid, "12.5.1", Qt::Key_unknown);
    QTest::mouseClick(window, Qt::LeftButton, {}, cellInWindow(*grid, 2, 2));
    typeInFocusedEditor(*grid, "", Qt::Key_unknown);
    EXPECT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 2));
    again = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(again && grid->viewport()->isAncestorOf(again));
    EXPECT_EQ(again->selectedText(), "12.5.1 ");
    typeInFocusedEditor(*grid, "3");
    EXPECT_EQ(amount(0), "30000");
    EXPECT_EQ(amount(2), "20000");
    EXPECT_EQ(warnings.seen().join('\n').toStdString(), "");
    f.reject();
}

// A list of 20,000 accounts: the opening reads the accounts of the first
// screen (and a screenful more), the rest come in once it is drawn, after
// the amounts typed meanwhile; a posting asked for before they came in
// takes the whole list.
TEST_F(Dialogs, SpeedAddOfManyAccountsReadsItsFirstScreenFirst)
{
    constexpr int kAccounts = 20000;
    {
        db::Transaction write(*club);
        // At the club's one facility, which the window has chosen when it opens.
        const QVariant facility = gPoolArray.size() == 2 ? QVariant(gPoolArray[0].pool_abbr) : QVariant();
        db::Statement account(*club,
                              "INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                              "is_inactive, facility_abbr) VALUES (?, ?, 'Ann', 0, ?)");
        for (int i = 1; i <= kAccounts; ++i) {
            account.bindAll({i, QStringLiteral("Acct%1").arg(i, 5, 10, QLatin1Char('0')), facility});
            account.execute();
        }
        addAthlete(qint32(club->lastInsertRowId()), "Zoe");
        write.commit();
    }
    const auto openedWith = [&](frmFamSpeedAdd &f) {
        int rowsRead = 0;
        sqlite3_trace_v2(
            club->handle(), SQLITE_TRACE_ROW,
            [](unsigned, void *count, void *, void *) {
                ++*static_cast<int *>(count);
                return 0;
            },
            &rowsRead);
        const bool loaded = f.load();
        sqlite3_trace_v2(club->handle(), 0, nullptr, nullptr);
        EXPECT_TRUE(loaded);
        return rowsRead;
    };
    const auto lastName = [](frmFamSpeedAdd &f, int row) { return f.model()->index(row, 3).data().toString(); };

    {
        frmFamSpeedAdd f;
        EXPECT_LT(openedWith(f), 1000) << "rows read before the first screen";
        ASSERT_GT(f.model()->rowCount(), 30);
        EXPECT_TRUE(f.enterAmount(0, "12.50"));
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.model()->rowCount() == kAccounts; }, 5000));
        EXPECT_EQ(lastName(f, 0), "Acct00001");
        EXPECT_EQ(f.model()->index(0, 2).data().toString(), "12.50");
        EXPECT_EQ(lastName(f, kAccounts - 1), "Acct20000");
        EXPECT_EQ(f.model()->index(kAccounts - 1, 7).data().toString(), "Zoe");
        f.reject();
    }
    {
        frmFamSpeedAdd f;
        openedWith(f);
        ASSERT_LT(f.model()->rowCount(), kAccounts);
        const int last = f.model()->rowCount() - 1;
        EXPECT_TRUE(f.enterAmount(last, "20"));
        child<ui::MultiColumnCombo>(f, "cboTranDesc")->setEditText("Meet");
        prompts.press(ui::Button::Yes).press(ui::Button::Ok);
        EXPECT_TRUE(f.StartBilling());
        // The list read again after the posting begins with its first screen.
        EXPECT_EQ(lastName(f, 0), "Acct00001");
        EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), "1");
        EXPECT_EQ(cell("SELECT f.primary_lastname FROM \"Transaction\" t JOIN Family f ON f.family_no = "
                       "t.family_no"),
                  QStringLiteral("Acct%1").arg(last + 1, 5, 10, QLatin1Char('0')));
        f.reject();
    }
}

// Opened on a screen, the window is about as tall as the screen and its
// account list has room for many rows and every column.
TEST_F(Dialogs, SpeedAddListTakesTheRoomOfTheScreen)
{
    // A few accounts to begin with: the list has room for more as they come.
    for (int i = 1; i <= 3; ++i)
        addAccount(i, QStringLiteral("Acct%1").arg(i));
    frmFamSpeedAdd f;
    ASSERT_TRUE(f.load());
    child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
    f.show();
    QCoreApplication::processEvents();
    const QRect screen = f.screen()->availableGeometry();
    EXPECT_GE(f.frameGeometry().height(), screen.height() * 17 / 20);
    EXPECT_TRUE(screen.contains(f.frameGeometry())) << f.frameGeometry().height() << " of " << screen.height();
    auto *grid = child<QTableView>(f, "TDBGridFamily");
    const int shown = grid->viewport()->height() / grid->rowHeight(0);
    EXPECT_GE(shown, 12) << "rows in view";
    // Every column shows without scrolling sideways.
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    f.reject();
}

TEST_F(Dialogs, SpeedAddPostPressedAgainWhilePostingDoesNotPostTwice)
{
    const qint32 a = addAccount(1, "Adams");
    const qint32 b = addAccount(2, "Brown");
    frmFamSpeedAdd f;
    ASSERT_TRUE(f.load());
    child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
    ASSERT_TRUE(f.enterAmount(0, "10"));
    ASSERT_TRUE(f.enterAmount(1, "20"));
    child<ui::MultiColumnCombo>(f, "cboTranDesc")->setEditText("Meet");
    // A second press of Post that arrives while the first posting runs.
    QTimer::singleShot(0, &f, [&f] { f.cmdPost_Click(); });
    prompts.press(ui::Button::Yes).press(ui::Button::Ok);
    EXPECT_TRUE(f.StartBilling());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxTexts().size(), 2);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), "2");
    EXPECT_EQ(cell("SELECT curbal_1 FROM Family WHERE family_no = ?", {a}), "100000");
    EXPECT_EQ(cell("SELECT curbal_1 FROM Family WHERE family_no = ?", {b}), "200000");
}

TEST_F(Dialogs, BalancesEditorKeepsStoredAmountsLongerThanWhatCanBeTyped)
{
    const qint32 a = addAccount(1, "Adams");
    club->execute("UPDATE Family SET prevbal_1 = 123456700, curbal_1 = 123456700, prevbal_2 = -12345600, "
                  "curbal_2 = -12345600, closeout_date = ? WHERE family_no = ?",
                  {QDate(2024, 8, 31), a});
    frmFamPrevBal d;
    d.FamilyNo = a;
    d.FormType = QLatin1Char('C');
    d.load();
    auto *first = child<ui::MoneyEdit>(d, "txtPrevBal_1");
    EXPECT_EQ(first->text(), "12,345.67");
    EXPECT_EQ(child<ui::MoneyEdit>(d, "txtPrevBal_2")->text(), "-1,234.56");
    EXPECT_EQ(child<ui::MoneyEdit>(d, "txtCurrBal_1")->text(), "12,345.67");
    d.cmdSave_Click(0);
    EXPECT_TRUE(d.Accept);
    EXPECT_EQ(cell("SELECT prevbal_1 || ' ' || prevbal_2 FROM Family WHERE family_no = ?", {a}), "123456700 -12345600");
    // Typing is held to eight digits before the point.
    first->clear();
    QTest::keyClicks(first, "123456789");
    EXPECT_EQ(first->text(), "12345678");
}

// The balances dialog opens with the focus on Cancel, so that keys typed at
// once change no balance.
TEST_F(Dialogs, BalancesOpenOnCancel)
{
    const qint32 a = addAccount(1, "Adams");
    frmFamPrevBal d;
    d.FamilyNo = a;
    d.FormType = QLatin1Char('C');
    d.load();
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(d, "cmdSave_1"));
    ShootScreen(d, QStringLiteral("show-balances"));
}

TEST_F(Dialogs, GlobalDeleteKeepsTicksInTheDialogAndDeletesThem)
{
    const qint32 a = addAccount(1, "Adams");
    const qint32 keep = addTransaction(a, "D", QDate(2024, 3, 1), "50", "0");
    const qint32 gone = addTransaction(a, "D", QDate(2024, 3, 1), "20", "0");
    frmFamGlobalTranDelete d;
    ASSERT_TRUE(d.load());
    ASSERT_EQ(d.model()->rowCount(), 2);
    // With nothing ticked it says so at once, without asking whether to delete.
    prompts.press(ui::Button::Ok);
    d.cmdDelete_Click();
    EXPECT_EQ(boxTexts(), QStringList{"Nothing to delete."});

    const int row = d.model()->rows().key(0) == gone ? 0 : 1;
    // Arriving in the Select column ticks; arriving again unticks; and again ticks.
    auto *grid = child<QTableView>(d, "TDBGridTran");
    for (int arrival = 0; arrival < 3; ++arrival) {
        grid->setCurrentIndex(d.model()->index(row, 1));
        EXPECT_EQ(d.model()->index(row, 1).data(Qt::CheckStateRole).toInt(),
                  arrival % 2 == 0 ? Qt::Checked : Qt::Unchecked);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().column(), 0);
    }
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\" WHERE yes_include <> 0"), "0");
    prompts.press(ui::Button::Yes);
    d.cmdDelete_Click();
    EXPECT_EQ(rows("SELECT invtran_ptr FROM \"Transaction\""), QStringList{QString::number(keep)});
    EXPECT_EQ(cell("SELECT curbal_1 FROM Family WHERE family_no = ?", {a}), "500000");
    EXPECT_EQ(d.model()->rowCount(), 1);
    EXPECT_TRUE(d.model()->ticked.isEmpty());
}

// 20,000 postings of one day: the opening reads the rows of the first
// screen (and a screenful more), the rest come in once it is drawn with the
// ticks made meanwhile kept; Select All asked for before they came in ticks
// every posting of the day.
// `count` accounts Acct00001 on, each with one posting on `day`, the
// last entered: the day Global Delete opens on.
void addPostingsOfADay(db::Database &club, int count, const QDate &day)
{
    db::Transaction write(club);
    db::Statement account(club,
                          "INSERT INTO Family (acct_no, primary_lastname, primary_firstname1) "
                          "VALUES (?, ?, 'Ann')");
    db::Statement posting(club,
                          "INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, "
                          "debit_amount, credit_amount, trans_description, entered_date) "
                          "VALUES (?, 'D', ?, ?, 0, 'Fee', ?)");
    for (int i = 1; i <= count; ++i) {
        account.bindAll({i, QStringLiteral("Acct%1").arg(i, 5, 10, QLatin1Char('0'))});
        account.execute();
        posting.bindAll({club.lastInsertRowId(), day, QVariant::fromValue(M("10")), day});
        posting.execute();
    }
    write.commit();
}

TEST_F(Dialogs, GlobalDeleteOfManyPostingsReadsItsFirstScreenFirst)
{
    constexpr int kPostings = 20000;
    addPostingsOfADay(*club, kPostings, QDate(2024, 3, 1));
    const auto openedWith = [&](frmFamGlobalTranDelete &d) {
        int rowsRead = 0;
        sqlite3_trace_v2(
            club->handle(), SQLITE_TRACE_ROW,
            [](unsigned, void *count, void *, void *) {
                ++*static_cast<int *>(count);
                return 0;
            },
            &rowsRead);
        const bool loaded = d.load();
        sqlite3_trace_v2(club->handle(), 0, nullptr, nullptr);
        EXPECT_TRUE(loaded);
        return rowsRead;
    };
    const auto name = [](frmFamGlobalTranDelete &d, int row) { return d.model()->index(row, 3).data().toString(); };
    {
        frmFamGlobalTranDelete d;
        EXPECT_LT(openedWith(d), 1000) << "rows read before the first screen";
        ASSERT_GT(d.model()->rowCount(), 30);
        d.model()->toggle(1);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.model()->rowCount() == kPostings; }, 5000));
        EXPECT_EQ(name(d, 0), "Acct00001, Ann");
        EXPECT_EQ(name(d, kPostings - 1), "Acct20000, Ann");
        EXPECT_EQ(d.model()->ticked, QSet<qint32>{d.model()->rows().key(1)});
        EXPECT_EQ(d.model()->index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        d.reject();
    }
    {
        frmFamGlobalTranDelete d;
        openedWith(d);
        ASSERT_LT(d.model()->rowCount(), kPostings);
        child<QPushButton>(d, "cmdSelectAll_0")->click();
        EXPECT_EQ(d.model()->rowCount(), kPostings);
        EXPECT_EQ(d.model()->ticked.size(), kPostings);
        d.reject();
    }
}

// End, Ctrl+End and the scroll bar taken to its end, at the first paint of
// 20,000 postings, while the rest of the list is still to come: each reaches
// the last row of the whole list, as in a list read whole.
TEST_F(Dialogs, GlobalDeleteEndReachesTheLastRowOfTheWholeList)
{
    constexpr int kPostings = 20000;
    addPostingsOfADay(*club, kPostings, QDate(2024, 3, 1));
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool onScrollBar; // the key goes to the list's scroll bar
        bool moves;       // the highlight goes to the last row
    } ends[] = {{"End", Qt::Key_End, Qt::NoModifier, false, true},
                {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, false, true},
                {"scroll bar's end", Qt::Key_End, Qt::NoModifier, true, false}};
    for (const auto &end : ends) {
        SCOPED_TRACE(end.name);
        frmFamGlobalTranDelete d;
        ASSERT_TRUE(d.load());
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto *grid = child<QTableView>(d, "TDBGridTran");
        ASSERT_TRUE(d.restPending()) << "the rest came in before the key";
        ASSERT_LT(d.model()->rowCount(), kPostings);
        if (end.onScrollBar)
            QTest::keyClick(grid->verticalScrollBar(), end.key, end.modifiers);
        else
            QTest::keyClick(grid, end.key, end.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d.restPending(); }, 10000));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(d.model()->rowCount(), kPostings);
        const QModelIndex last = d.model()->index(kPostings - 1, 3);
        if (end.moves) {
            EXPECT_EQ(grid->currentIndex().row(), kPostings - 1);
        }
        // The last row is on screen.
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(last).center()))
            << "first row shown " << grid->rowAt(0);
        EXPECT_EQ(last.data().toString(), "Acct20000, Ann");
        d.reject();
    }
}

QStringList g_testerMessages;
void collectTesterMessages(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category).startsWith("qt.modeltest"))
        g_testerMessages << message;
}

// The two dialogs' list models keep their signals in step with their rows
// through loading, typing, ticking, re-sorting, posting and deleting.
TEST_F(Dialogs, SpeedAddAndGlobalDeleteModelsPassTheModelTester)
{
    const qint32 a = addAccount(1, "Adams");
    addAthlete(a, "Sue");
    addAccount(2, "Brown");
    // Dated today, as the posting below is, so that the deletion dialog lists them all.
    addTransaction(a, "D", QDate::currentDate(), "50", "0");
    addTransaction(a, "D", QDate::currentDate(), "20", "0");
    g_testerMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectTesterMessages);
    {
        frmFamSpeedAdd f;
        QAbstractItemModelTester speedAddTester(f.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        ASSERT_TRUE(f.load());
        child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
        ASSERT_EQ(f.model()->rowCount(), 2);
        EXPECT_TRUE(f.enterAmount(1, "12.00"));
        EXPECT_TRUE(f.GetFamilies(false));
        child<ui::MultiColumnCombo>(f, "cboTranDesc")->setEditText("Meet");
        prompts.press(ui::Button::Yes).press(ui::Button::Ok);
        EXPECT_TRUE(f.StartBilling());
        EXPECT_TRUE(f.GetFamilies(true));

        frmFamGlobalTranDelete d;
        QAbstractItemModelTester deleteTester(d.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        ASSERT_TRUE(d.load());
        ASSERT_GE(d.model()->rowCount(), 2);
        d.model()->toggle(0);
        d.cmdSelectAll_Click(0);
        d.headingClicked(2);
        d.cmdSelectAll_Click(1);
        d.model()->toggle(1);
        prompts.press(ui::Button::Yes);
        d.cmdDelete_Click();
        EXPECT_TRUE(d.GetTrans());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_testerMessages.isEmpty()) << g_testerMessages.join('\n').toStdString();
}

// Posting dates typed key by key under British settings, the box left by
// Tab as a user leaves it: what is stored is the date typed (an empty box
// posts today in the entry dialog and is refused by Speed Add); a day that
// cannot be, or a date in the other order, is refused with a word and never
// moved to another day.
struct TypedPostingDate
{
    const char *typed;
    bool afterHome; // typed after Home, over the date the box shows
    QDate stored;   // invalid: refused
};
const TypedPostingDate kBritishPostingDates[] = {
    {"05/03/2012", false, {2012, 3, 5}}, {"05/03/2012", true, {2012, 3, 5}}, {"5/3/12", false, {2012, 3, 5}},
    {"05032012", false, {2012, 3, 5}},   {"31/02/2012", false, {}},          {"12/14/2026", false, {}},
};

QString notADate(const char *typed)
{
    return QLatin1Char('"') + QLatin1String(typed) + QStringLiteral("\" is not a valid date.");
}

TEST_F(Dialogs, EntryDialogStoresThePostingDateAsTypedOrRefusesIt)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    const qint32 family = addAccount(5, "Baker");
    std::vector<TypedPostingDate> cases(std::begin(kBritishPostingDates), std::end(kBritishPostingDates));
    cases.push_back({"", false, QDate::currentDate()});
    for (const TypedPostingDate &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.afterHome ? " after Home" : ""));
        club->execute("DELETE FROM \"Transaction\"");
        const qsizetype shown = prompts.shown().size();
        frmFamAddEditTran d;
        d.FamilyNo = family;
        d.load();
        child<ui::MultiColumnCombo>(d, "cboTranDesc")->setEditText("Dues");
        child<ui::MoneyEdit>(d, "txtAmount_0")->setText("25.00");
        if (!c.stored.isValid())
            prompts.press(ui::Button::Ok).press(ui::Button::Ok); // on leaving the box, and again at OK
        TypeAsUser(*child(d, "SSDPostingDate"), QString::fromLatin1(c.typed), c.afterHome);
        d.cmdSave_Click(0);
        const QStringList said = boxTexts().mid(shown);
        if (c.stored.isValid()) {
            EXPECT_EQ(said, QStringList());
            EXPECT_EQ(DateFromValue(cell("SELECT posting_date FROM \"Transaction\"")), c.stored);
        } else {
            ASSERT_EQ(said.size(), 2);
            EXPECT_TRUE(said[0].startsWith(notADate(c.typed))) << said[0].toStdString();
            EXPECT_EQ(said[1], said[0]);
            EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), "0");
        }
    }
}

TEST_F(Dialogs, SpeedAddPostsTheDateAsTypedOrRefusesIt)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    const qint32 family = addAccount(1, "Adams");
    std::vector<TypedPostingDate> cases(std::begin(kBritishPostingDates), std::end(kBritishPostingDates));
    cases.push_back({"", false, {}});
    for (const TypedPostingDate &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.afterHome ? " after Home" : ""));
        club->execute("DELETE FROM \"Transaction\"");
        const qsizetype shown = prompts.shown().size();
        frmFamSpeedAdd f;
        ASSERT_TRUE(f.load());
        child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
        ASSERT_TRUE(f.enterAmount(0, "10"));
        child<ui::MultiColumnCombo>(f, "cboTranDesc")->setEditText("Meet");
        if (c.stored.isValid()) {
            prompts.press(ui::Button::Yes).press(ui::Button::Ok); // "Begin posting ?", "1 transaction posted."
        } else {
            if (*c.typed)
                prompts.press(ui::Button::Ok); // on leaving the box
            prompts.press(ui::Button::Ok);     // at Post
        }
        TypeAsUser(*child(f, "SSDPostingDate"), QString::fromLatin1(c.typed), c.afterHome);
        EXPECT_EQ(f.StartBilling(), c.stored.isValid());
        const QStringList said = boxTexts().mid(shown);
        if (c.stored.isValid()) {
            EXPECT_EQ(DateFromValue(cell("SELECT posting_date FROM \"Transaction\" WHERE family_no = ?", {family})),
                      c.stored);
        } else {
            ASSERT_FALSE(said.isEmpty());
            if (*c.typed) {
                EXPECT_TRUE(said.first().startsWith(notADate(c.typed))) << said.first().toStdString();
            }
            EXPECT_EQ(said.last(), "Please enter a transaction date.");
            EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), "0");
        }
    }
}

// Dates show in the program's one form (the locale's short date with a
// four-digit year), as in the editors, the grids and the reports.
TEST_F(Dialogs, DateBoxesShowTheProgramsDateForm)
{
    const qint32 family = addAccount(5, "Baker");
    frmFamAddEditTran entry;
    entry.FamilyNo = family;
    entry.load();
    frmFamPrevBal balances;
    balances.FamilyNo = family;
    balances.FormType = QLatin1Char('C');
    balances.load();
    frmFamSpeedAdd speedAdd;
    frmFamGlobalTranDelete globalDelete;
    for (QWidget *w : {static_cast<QWidget *>(&entry), static_cast<QWidget *>(&balances),
                       static_cast<QWidget *>(&speedAdd), static_cast<QWidget *>(&globalDelete)}) {
        const auto boxes = w->findChildren<ui::DateBox *>();
        ASSERT_FALSE(boxes.isEmpty()) << w->objectName().toStdString();
        for (ui::DateBox *box : boxes) {
            box->setDate(QDate(2026, 12, 13));
            EXPECT_EQ(box->text(), FormatShortDate(QDate(2026, 12, 13))) << box->objectName().toStdString();
        }
    }
    EXPECT_EQ(FormatShortDate(QDate(2026, 12, 13)), zt::test::underLocale("12/13/2026", "13 Dec 2026"));
}

// The delete kept waiting by another workstation's read of the club: Ignore
// and Abort leave the rows, the list and its ticks as they were, so that
// Delete can be pressed again; Retry deletes them, and only then is the
// list read again.
TEST_F(Dialogs, GlobalDeleteKeptWaitingKeepsItsTicksUntilTheDeleteLands)
{
    const qint32 a = addAccount(1, "Adams");
    const qint32 first = addTransaction(a, "D", QDate(2024, 3, 1), "50", "0");
    const qint32 second = addTransaction(a, "D", QDate(2024, 3, 1), "20", "0");
    const qint32 kept = addTransaction(a, "D", QDate(2024, 3, 1), "7", "0");
    club->execute("UPDATE Family SET curbal_1 = 770000 WHERE family_no = ?", {a});
    const auto other = shareClub(150);
    frmFamGlobalTranDelete d;
    ASSERT_TRUE(d.load());
    d.resize(1024, 700);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto *grid = child<QTableView>(d, "TDBGridTran");
    ASSERT_EQ(d.model()->rowCount(), 3);
    const auto rowOf = [&](qint32 ptr) {
        for (int r = 0; r < d.model()->rowCount(); ++r)
            if (d.model()->rows().key(r) == ptr)
                return r;
        return -1;
    };
    // The ticks shown in the Select column, by key.
    const auto shownTicks = [&] {
        QSet<qint32> ticks;
        for (int r = 0; r < d.model()->rowCount(); ++r)
            if (d.model()->index(r, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                ticks.insert(d.model()->rows().key(r));
        return ticks;
    };
    for (qint32 ptr : {first, second}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(d.model()->index(rowOf(ptr), 1)).center());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(shownTicks(), (QSet<qint32>{first, second}));

    for (ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        SCOPED_TRACE(ui::buttonText(answer).toStdString());
        const qsizetype shown = prompts.shown().size();
        std::optional<OtherWorkstation> reader;
        reader.emplace(gDataDB->path(), OtherWorkstation::Reading, std::chrono::seconds(30));
        // The other workstation lets go while the busy box is up: the
        // second box, after the delete's own question.
        int asked = 0;
        const PrompterWithHook answering(prompts, [&] {
            if (++asked == 2)
                reader.reset();
        });
        prompts.press(ui::Button::Yes).press(answer);
        QTest::mouseClick(child<QPushButton>(d, "cmdDelete_0"), Qt::LeftButton);
        reader.reset();
        const QStringList said = boxTexts().mid(shown);
        ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
        EXPECT_TRUE(said[1].contains("frmFamGlobalTranDelete.CalcBalances"));
        EXPECT_TRUE(said[1].contains("No transaction was deleted."));
        EXPECT_FALSE(said[1].contains("Nothing was saved.")) << "the outcome said twice";
        EXPECT_TRUE(d.isVisible());
        if (answer != ui::Button::Retry) {
            EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), "3");
            EXPECT_EQ(d.model()->rowCount(), 3);
            EXPECT_EQ(shownTicks(), (QSet<qint32>{first, second}));
            EXPECT_EQ(cell("SELECT curbal_1 FROM Family WHERE family_no = ?", {a}), "770000");
        } else {
            EXPECT_EQ(rows("SELECT invtran_ptr FROM \"Transaction\""), QStringList{QString::number(kept)});
            EXPECT_EQ(d.model()->rowCount(), 1);
            EXPECT_EQ(shownTicks(), QSet<qint32>{});
            EXPECT_EQ(cell("SELECT curbal_1 FROM Family WHERE family_no = ?", {a}), "70000");
        }
    }
}

// Amounts typed for two accounts, one of which another workstation makes
// inactive before Post: the posting posts the other, keeps the amount of
// the one made inactive in the list and in the user's column, and names
// it; under "Active && Inactive" that amount is posted too.
TEST_F(Dialogs, SpeedAddKeepsAndNamesAnAmountOfAnAccountMadeInactiveMeanwhile)
{
    const qint32 a = addAccount(1, "Adams");
    const qint32 b = addAccount(2, "Brown", "Bea");
    const auto other = shareClub(5000);
    frmFamSpeedAdd f;
    ASSERT_TRUE(f.load());
    child<ui::MultiColumnCombo>(f, "cboFacility_0")->setListIndex(0);
    f.resize(1024, 700);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto *grid = child<QTableView>(f, "TDBGridFamily");
    ASSERT_EQ(f.model()->rowCount(), 2);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    typeInCell(*grid, "10", Qt::Key_Return);
    typeInCell(*grid, "25.50", Qt::Key_Return);
    ASSERT_EQ(cell("SELECT speedaddamount_1 FROM Family WHERE family_no = ?", {b}), "255000");

    other->execute("UPDATE Family SET is_inactive = 1 WHERE family_no = ?", {b});
    child<ui::MultiColumnCombo>(f, "cboTranDesc")->setEditText("Meet");
    const qsizetype shown = prompts.shown().size();
    prompts.press(ui::Button::Yes).press(ui::Button::Ok);
    QTest::mouseClick(child<QPushButton>(f, "cmdPost_0"), Qt::LeftButton);
    const QStringList said = boxTexts().mid(shown);
    ASSERT_EQ(said.size(), 2);
    EXPECT_EQ(said[1],
              "1 transaction posted.\r\rThese amounts were not posted: another workstation changed their "
              "accounts after the list was read, and the Account Filter no longer takes them in. They stay "
              "in the list, to be posted under a filter that takes them in.\r"
              "\rAcct # 2  Bea Brown  25.50  (now inactive)");
    EXPECT_EQ(rows("SELECT family_no, debit_amount FROM \"Transaction\""),
              QStringList{QStringLiteral("%1|100000").arg(a)});
    EXPECT_EQ(rows("SELECT COALESCE(curbal_1, 0), speedaddamount_1 FROM Family ORDER BY acct_no"),
              (QStringList{"100000|0", "0|255000"}));
    // The window still lists the account with its amount and its Inact tick.
    ASSERT_EQ(f.model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "0.00");
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "2");
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), "25.50");
    EXPECT_EQ(grid->model()->index(1, 5).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(f.amountsEntered());

    // Under a filter that takes it in, it is posted like any other.
    auto *both = child<QAbstractButton>(f, "optAcctActive_2");
    QTest::mouseClick(both, Qt::LeftButton, {}, QPoint(8, both->height() / 2));
    prompts.press(ui::Button::Yes).press(ui::Button::Ok);
    QTest::mouseClick(child<QPushButton>(f, "cmdPost_0"), Qt::LeftButton);
    EXPECT_EQ(boxTexts().last(), "1 transaction posted.");
    EXPECT_EQ(rows("SELECT COALESCE(curbal_1, 0), speedaddamount_1 FROM Family ORDER BY acct_no"),
              (QStringList{"100000|0", "255000|0"}));
    EXPECT_FALSE(f.amountsEntered());
    f.reject();
}

} // namespace
} // namespace zt::test
