// The checkbook's record editors on a club that two workstations share: each
// window loads its record, the other workstation changes one field of it,
// and the user saves another field through the window. The save writes only
// what the user edited, so the other workstation's change stands; a record
// deleted meanwhile is said to be gone and nothing is written. And what the
// user passes over in a grid keeps its stored value: a budget month typed
// writes that month alone, an employee's number left untyped stays as it is
// stored.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/memorized.h"
#include "checkbook/reports/payroll.h"
#include "checkbook/reports/ui/budget_editor.h"
#include "checkbook/reports/ui/chk_reports_form.h"
#include "checkbook/ui/account_dialogs.h"
#include "checkbook/ui/memorized_editor.h"
#include "core/edit_conflict.h"
#include "platform/prompt/scripted_prompter.h"
#include "setup_lists/ui/groups_select.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace zt::test {
namespace {

using namespace checkbook;

class SharedRecordStores : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        // This workstation's connection and another's, both on the shared club.
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(dir.file("Club.zdb"), db::OpenMode::Shared);
        club = gDataDB.get();
        other = std::make_unique<db::Database>(dir.file("Club.zdb"), db::OpenMode::Shared);
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        other.reset();
        BooksFixture::TearDown();
    }
    template <class T> static T *child(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static void show(QWidget &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static void typeInto(QWidget &w, const QString &name, const QString &text)
    {
        auto *box = child<QLineEdit>(w, name);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void click(QWidget &w, const QString &name)
    {
        auto *b = child<QAbstractButton>(w, name);
        ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
    }
    // Clicks a cell of a grid and gives the editor that opened on it (or the focus).
    static QWidget *clickCell(QTableView &grid, int row, int column)
    {
        const QModelIndex index = grid.model()->index(row, column);
        grid.scrollTo(index);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
        QApplication::processEvents();
        QWidget *editor = grid.indexWidget(index);
        return editor ? editor : QApplication::focusWidget();
    }
    QStringList shownTexts() const
    {
        QStringList out;
        for (const ui::ShownPrompt &p : prompts.shown())
            out << p.text;
        return out;
    }
    QVariant stored(const QString &sql, const QVariantList &params = {}) { return club->scalar(sql, params); }
    // A memorized payment of 100.00 to "Rent" with the note and splits given; its mem_ptr.
    qint32 memorize(qint32 acct, const QString &note, const GridArray &rows)
    {
        MemorizedInput in;
        in.acctNo = acct;
        in.payee = "Rent";
        in.note = note;
        in.paymentText = "100.00";
        in.splits = rows;
        return SaveMemorized(*club, in);
    }

    std::unique_ptr<db::Database> other;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
};

// Dues with March empty, May -5.00 and December empty: November typed as 5
// and left by Tab, then Save, writes November alone. The other workstation's
// January, saved while the editor was open, stands.
TEST_F(SharedRecordStores, ABudgetMonthTypedWritesThatMonthAlone)
{
    club->execute("UPDATE ChkCategories SET month_1 = 0, month_2 = 0, month_3 = NULL, month_4 = 0, month_5 = -50000, "
                  "month_6 = 0, month_7 = 0, month_8 = 0, month_9 = 0, month_10 = 0, month_11 = 0, month_12 = NULL "
                  "WHERE cat_ptr = 11");
    frmChkBudgetEdit editor(*club);
    ASSERT_NO_FATAL_FAILURE(show(editor));
    auto &grid = *child<QTableWidget>(editor, "TDBGridBudget");
    ASSERT_EQ(grid.item(0, 0)->text(), "Dues");
    EXPECT_EQ(grid.item(0, 6)->text(), "0.00"); // May, -5.00 stored
    other->execute("UPDATE ChkCategories SET month_1 = 1000000 WHERE cat_ptr = 11");

    QWidget *november = clickCell(grid, 0, 12);
    ASSERT_NE(november, nullptr);
    QTest::keyClicks(november, "5");
    QTest::keyClick(november, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(grid.item(0, 12)->text(), "5.00");
    click(editor, "cmdOk");
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(shownTexts(), QStringList());

    const auto month = [&](int m) {
        const QVariant v = stored(QStringLiteral("SELECT month_%1 FROM ChkCategories WHERE cat_ptr = 11").arg(m));
        return v.isNull() ? QStringLiteral("NULL") : QString::number(Money::fromRaw(v.toLongLong()).toDouble());
    };
    EXPECT_EQ(month(11), "5");
    EXPECT_EQ(month(3), "NULL");
    EXPECT_EQ(month(5), "-5");
    EXPECT_EQ(month(12), "NULL");
    EXPECT_EQ(month(1), "100");
}

// A memorized transaction whose note the other workstation changes while
// this one edits its payee: both stand. Deleted meanwhile instead, the save
// says so, closes the editor and writes nothing.
TEST_F(SharedRecordStores, AMemorizedTransactionKeepsTheOtherWorkstationsNote)
{
    const qint32 acct = bareAccount(1, "Checking", "B");
    const qint32 rent = memorize(acct, "monthly", splits({{13, 100}}));

    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted meanwhile" : "note changed meanwhile");
        frmChkMemListAddEdit editor(*club, acct, QStringLiteral("B"), rent);
        ASSERT_NO_FATAL_FAILURE(show(editor));
        if (deleted) {
            other->execute("DELETE FROM ChkMemorizedTran WHERE mem_ptr = ?", {rent});
            prompts.press(ui::Button::Ok);
        } else {
            other->execute("UPDATE ChkMemorizedTran SET check_note = 'quarterly' WHERE mem_ptr = ?", {rent});
        }
        typeInto(editor, "txtPayee", deleted ? "Rent of the hall" : "Rent of the office");
        click(editor, "cmdSave_0");
        EXPECT_FALSE(editor.isVisible());
        if (deleted) {
            EXPECT_EQ(shownTexts(), QStringList{RowGoneMessage("memorized transaction")});
            EXPECT_FALSE(editor.Accept());
            EXPECT_EQ(stored("SELECT COUNT(*) FROM ChkMemorizedTran").toInt(), 0);
        } else {
            EXPECT_TRUE(editor.Accept());
            EXPECT_EQ(stored("SELECT check_desc || '|' || check_note || '|' || debit_amount || '|' || cat_ptr1 FROM "
                             "ChkMemorizedTran WHERE mem_ptr = ?",
                             {rent})
                          .toString(),
                      QStringLiteral("Rent of the office|quarterly|%1|13").arg(M(100).raw()));
        }
    }
}

// The list's split view writes the slots it changed: a slot the other
// workstation changed meanwhile stands.
TEST_F(SharedRecordStores, AMemorizedSplitViewWritesOnlyTheSlotsItChanged)
{
    const qint32 rent = memorize(bareAccount(1, "Checking", "B"), {}, splits({{13, 60}, {12, 40}}));
    const MemorizedSplits loaded = ReadMemorizedSplits(*club, rent);
    other->execute("UPDATE ChkMemorizedTran SET sub_ptr2 = 21 WHERE mem_ptr = ?", {rent});
    SaveMemorizedSplits(*club, rent, loaded, MemorizedSplitsFromArray(splits({{11, 60}, {12, 40}})));
    const MemorizedSplits back = ReadMemorizedSplits(*club, rent);
    EXPECT_EQ(back.cat[0], 11);
    EXPECT_EQ(back.sub[1], 21);
}

// The account editor left as it opened does not put back the name that the
// other workstation gave the account meanwhile; a name typed is written.
TEST_F(SharedRecordStores, AnAccountNameLeftAsItOpenedKeepsTheOtherWorkstationsName)
{
    const qint32 acct = CreateAccount(*club, "Operating", "B", {2026, 1, 1}, M(100));
    for (const char *typed : {"", "Main account"}) {
        SCOPED_TRACE(typed);
        other->execute("UPDATE ChkAccount SET acct_name = 'Operating' WHERE acct_no = ?", {acct});
        frmChkAccountAddEdit editor(*club, acct);
        ASSERT_NO_FATAL_FAILURE(show(editor));
        other->execute("UPDATE ChkAccount SET acct_name = 'Club operating' WHERE acct_no = ?", {acct});
        if (*typed)
            typeInto(editor, "txtAcctName", QString::fromLatin1(typed));
        click(editor, "cmdOK");
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(stored("SELECT acct_name FROM ChkAccount WHERE acct_no = ?", {acct}).toString(),
                  *typed ? QString::fromLatin1(typed) : QStringLiteral("Club operating"));
    }
}

// Checkbook Reports > Payroll > Select Employees: numbers passed through by
// click and Tab keep what is stored (a leading blank, none at all); a tick
// clicked is written; a number the other workstation stored meanwhile stands.
TEST_F(SharedRecordStores, TheEmployeePickerWritesOnlyWhatTheUserChanged)
{
    const qint32 acct = bareAccount(1, "Checking", "B");
    club->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (14, 'Payroll', 'X')");
    club->execute("INSERT INTO ChkSubCategories (sub_ptr, sub_desc) VALUES (22, 'Gross Pay')");
    gLoadInvSubArray(*club);
    for (const char *name : {"Avery Quinn", "Blake Morgan", "Casey Lee"})
        save(acct, {2026, 3, 1}, QString::fromLatin1(name), 500, 0, splits({{14, 500}}));
    club->execute("UPDATE ChkSplitTran SET sub_ptr = 22 WHERE cat_ptr = 14");
    club->execute("INSERT INTO ChkEmployeeList (employee_name, social_sec, yes_include) VALUES "
                  "('Avery Quinn', ' 123-45-678', 0), ('Blake Morgan', NULL, 0), ('Casey Lee', '987-65-4321', 1)");
    const GridArray employees = CreateEmployeeList(*club, acct, CreatePayrollCats(), CreatePayrollSubCats());
    ASSERT_EQ(employees.rowUpper(), 3);

    const std::unique_ptr<frmZTGroupsSelect> picker(NewEmployeePicker(*club, employees, nullptr));
    ASSERT_NO_FATAL_FAILURE(show(*picker));
    auto &grid = *child<QTableView>(*picker, "TDBGridGrp");
    for (int row : {0, 1}) {
        QWidget *number = clickCell(grid, row, 2);
        ASSERT_NE(number, nullptr);
        QTest::keyClick(number, Qt::Key_Tab);
        QApplication::processEvents();
    }
    other->execute("UPDATE ChkEmployeeList SET social_sec = '555-55-5555' WHERE employee_name = 'Casey Lee'");
    clickCell(grid, 1, 1); // Blake's tick
    click(*picker, "cmdOk");
    EXPECT_TRUE(picker->Accept());
    EXPECT_EQ(shownTexts(), QStringList());

    QStringList rows;
    for (const QVariantList &r :
         club->select("SELECT employee_name, social_sec, yes_include FROM ChkEmployeeList ORDER BY employee_name").rows)
        rows << r[0].toString() + '|' + (r[1].isNull() ? QStringLiteral("NULL") : r[1].toString()) + '|'
                + r[2].toString();
    EXPECT_EQ(rows, QStringList({"Avery Quinn| 123-45-678|0", "Blake Morgan|NULL|1", "Casey Lee|555-55-5555|1"}));
}

} // namespace
} // namespace zt::test
