// The category lists and their editor, driven by control name, and the
// list report against its golden text.
#include "core/code_list_state.h"
#include "core/session_state.h"
#include "lists_fixture.h"
#include "setup_lists/ui/category_forms.h"
#include "setup_lists/ui/setup_commands.h"
#include "shell/ui/menu_commands.h"
#include "support/other_workstation.h"

#include <QAction>
#include <QHeaderView>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <chrono>

namespace zt::test {
namespace {

// Each test starts from three checkbook categories, with Dues stored once as income and once as an
// expense, and two invoice subcategories. The lists are worked by control name. Answers for
// message boxes are queued in prompts, and the function that works the editor is put in
// driveDialog, both before the click that needs them, since the click does not return until the
// dialog is done. Results are then read from the grid and straight from the tables.
class CategoriesTest : public ListsFixture
{
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        // Emptied first, so the tests can count rows exactly.
        for (const char *t : {"ChkCategories", "ChkSubCategories", "InvoiceSubCategories"})
            club->execute(QStringLiteral("DELETE FROM %1").arg(t));
        addCategory("Dues", "Membership dues", "I");
        addCategory("Pool Rent", "Pool rental for practices", "X");
        addCategory("Dues", "Dues refunded", "X");
        club->execute("INSERT INTO InvoiceSubCategories (invsub_desc, invsubrept_desc) VALUES "
                      "('Entry Fees', 'Meet entry fees'), ('Registration', '')");
    }
    qint64 addCategory(const char *desc, const char *rept, const char *kind)
    {
        club->execute("INSERT INTO ChkCategories (cat_desc, catrept_desc, income_expense) VALUES (?, ?, ?)",
                      {desc, rept, kind});
        return club->lastInsertRowId();
    }
    QTableWidget &grid(QWidget &w) { return *child<QTableWidget>(w, "TDBGridInvSubCodes"); }
    // Makes the first row with this description current. Dues occurs twice, so a test that needs
    // one of the two also gives the kind as the grid shows it. With no match the failure is
    // recorded and the test goes on with the row that was current before.
    void selectDesc(QWidget &w, const QString &desc, const QString &kind = {})
    {
        QTableWidget &g = grid(w);
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.item(r, 0)->text() == desc && (kind.isEmpty() || g.item(r, 2)->text() == kind)) {
                g.setCurrentCell(r, 0);
                return;
            }
        ADD_FAILURE() << "no row " << desc.toStdString();
    }
    std::function<void(QDialog &)> fill(const QString &desc, const QString &rept, bool expense = false,
                                        bool cancelAfter = false)
    {
        // Captured by value, because the function runs later, when the editor opens and the
        // arguments of fill are gone.
        return [=](QDialog &d) {
            // A null string leaves the box as the editor filled it, while an empty one is typed
            // and clears it.
            if (!desc.isNull())
                type(d, "txtDesc", desc);
            if (!rept.isNull())
                type(d, "txtDescRpt", rept);
            child<QRadioButton>(d, expense ? "optIncExp_1" : "optIncExp_0")->setChecked(true);
            click(d, "cmdSave_0");
            // A refused save leaves the editor open, so a test that expects a refusal has to
            // cancel it to get back to the list.
            if (cancelAfter)
                click(d, "cmdSave_1");
        };
    }
    QString golden(const QString &name)
    {
        QFile f(fixturePath("setup_lists/" + name));
        // A missing file is reported by name here, ahead of the text comparison that would fail
        // because of it.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }
};

TEST_F(CategoriesTest, CheckbookCategoriesListWithKindAndSortByHeading)
{
    frmInvSubCat w("C");
    EXPECT_EQ(w.windowTitle(), "Checkbook Categories");
    EXPECT_FALSE(child<QWidget>(w, "vsBottom")->isVisibleTo(&w));
    EXPECT_FALSE(grid(w).isColumnHidden(2));
    // Within one description income comes first, so the order is not by the word shown, where
    // Expense would lead.
    EXPECT_EQ(gridRows(grid(w), 3),
              QStringList({"Dues|Membership dues|Income", "Dues|Dues refunded|Expense",
                           "Pool Rent|Pool rental for practices|Expense"}));
    // Sends the heading's signal directly, with no mouse click, so the window does not have to be
    // on screen.
    grid(w).horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(gridRows(grid(w), 1), QStringList({"Dues", "Dues", "Pool Rent"}));
    EXPECT_EQ(grid(w).item(0, 2)->text(), "Income");
    // Yellow marks the heading the list is sorted by. The mark has to leave it when another
    // heading is clicked, as checked further down.
    EXPECT_EQ(grid(w).horizontalHeaderItem(2)->background().color(), QColor(255, 255, 0));
    grid(w).horizontalHeader()->sectionClicked(1);
    // By report description "Dues refunded" comes before "Membership dues", so the two Dues rows
    // change places.
    EXPECT_EQ(gridRows(grid(w), 2).first(), "Dues|Dues refunded");
    EXPECT_EQ(grid(w).horizontalHeaderItem(2)->background().style(), Qt::NoBrush);

    frmInvSubCat inv("I");
    EXPECT_TRUE(child<QWidget>(inv, "vsBottom")->isVisibleTo(&inv));
    // Invoice subcategories have no income or expense kind, so that column is hidden.
    EXPECT_TRUE(grid(inv).isColumnHidden(2));
}

// A heading clicked while another workstation keeps every reader out: the
// box is answered Ignore or Abort, the rows keep their order, and the
// heading's mark stays on the order shown, also for the next read.
TEST_F(CategoriesTest, AHeadingClickedWhileTheListIsKeptOutMarksTheOrderShown)
{
    shareClub();
    frmInvSubCat w("C");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Sorts by report description first, so the order and the mark to be kept differ from those
    // the window opened with.
    clickHeading(grid(w), 1);
    const QStringList shown = gridRows(grid(w), 3);
    ASSERT_EQ(shown.first(), "Dues|Dues refunded|Expense");
    const QString order = w.sortClause();
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
        SCOPED_TRACE(answer == ui::Button::Ignore ? "Ignore" : "Abort");
        // Counted so that the check below proves exactly one box came up for the click.
        const qsizetype boxes = prompts.shown().size();
        {
            // The table is kept out only inside this block. The other workstation goes away at its
            // end, so the reads that follow can succeed.
            OtherWorkstation other(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
            prompts.press(answer);
            clickHeading(grid(w), 2);
        }
        EXPECT_EQ(prompts.shown().size(), boxes + 1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(gridRows(grid(w), 3), shown);
        EXPECT_EQ(grid(w).horizontalHeaderItem(2)->background().style(), Qt::NoBrush);
        EXPECT_EQ(grid(w).horizontalHeaderItem(1)->background().color(), QColor(255, 255, 0));
        EXPECT_EQ(w.sortClause(), order);
        // Reads again now that the table is free. Had the failed click left its order behind, the
        // rows would come back sorted by kind.
        ASSERT_TRUE(w.GetCodes());
        EXPECT_EQ(gridRows(grid(w), 3), shown);
    }
    // The same click with nobody in the way does sort, which shows that the earlier ones failed
    // because of the lock alone.
    clickHeading(grid(w), 2);
    EXPECT_EQ(grid(w).horizontalHeaderItem(2)->background().color(), QColor(255, 255, 0));
    EXPECT_EQ(grid(w).horizontalHeaderItem(1)->background().style(), Qt::NoBrush);
    EXPECT_EQ(gridRows(grid(w), 3).first(), "Dues|Membership dues|Income");
}

TEST_F(CategoriesTest, EditorRefusesEmptyAndDuplicateDescriptions)
{
    struct Case
    {
        QString desc;
        bool expense;
        QString message; // empty: accepted
    };
    // The description is compared without outer blanks and without regard to case, so " dues "
    // meets Dues. The test is made within one kind: "POOL RENT" as an expense is refused, while
    // "Pool Rent" as income is stored.
    const Case cases[] = {
        {"   ", false, "You must enter a Description"},
        {" dues ", false, "That description already exists."},
        {"POOL RENT", true, "That description already exists."},
        {"Pool Rent", false, ""}, // the same words as an income category
    };
    frmInvSubCat w("C");
    for (const Case &c : cases) {
        // An answer is queued only when a box is expected, so that none is left over for a later
        // case.
        if (!c.message.isEmpty())
            prompts.press(ui::Button::Ok);
        driveDialog = fill(c.desc, "", c.expense, !c.message.isEmpty());
        // The last text of an earlier case stays in the list, so a box counts only if the number
        // of boxes grew. Without a new one the message is taken as empty.
        const qsizetype before = prompts.shown().size();
        click(w, "SSCTool_0");
        EXPECT_EQ(prompts.shown().size() > before ? boxTexts().last() : QString(), c.message) << c.desc.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(cell("SELECT COUNT(*) FROM ChkCategories"), "3");
        }
    }
    // Joining with a null gives null in SQL, so "I00" also proves that month_1 and month_12 were
    // stored as 0 and not left null.
    EXPECT_EQ(cell("SELECT income_expense || month_1 || month_12 FROM ChkCategories WHERE cat_desc = 'Pool Rent' "
                   "AND income_expense = 'I'"),
              "I00");
}

TEST_F(CategoriesTest, EditKeepsItsRowAndTestsOnlyRealChanges)
{
    frmInvSubCat w("C");
    // A change of letter case alone is stored without the test.
    selectDesc(w, "Pool Rent");
    // The report description is typed with blanks around it and must be stored as plain "Rent".
    driveDialog = fill("POOL RENT", "  Rent  ", true);
    click(w, "SSCTool_1");
    // Asks for the name in small letters and still finds the row, since the column compares
    // without regard to case. The text that comes back shows the capitals that were stored.
    EXPECT_EQ(cell("SELECT cat_desc || '/' || catrept_desc FROM ChkCategories WHERE income_expense = 'X' "
                   "AND cat_desc = 'pool rent'"),
              "POOL RENT/Rent");
    // Changing only the kind into one the description already has is refused.
    selectDesc(w, "Dues", "Income");
    prompts.press(ui::Button::Ok);
    // Both texts are null and so stay as they are; only the kind changes, from income to expense,
    // where a Dues already exists.
    driveDialog = fill(QString(), QString(), true, true);
    click(w, "SSCTool_1");
    EXPECT_EQ(boxTexts().last(), "That description already exists.");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM ChkCategories WHERE cat_desc = 'Dues' AND income_expense = 'I'"), "1");
}

TEST_F(CategoriesTest, DeletingACategoryClearsEveryReferenceInOneGo)
{
    const qint64 key = club->scalar("SELECT cat_ptr FROM ChkCategories WHERE cat_desc = 'Pool Rent'").toLongLong();
    // The splits' account, and the account of the same number that the
    // second split transfers to (which the deletion leaves alone).
    club->execute("INSERT OR IGNORE INTO ChkAccount (acct_no, acct_name, acct_type) VALUES (1, 'Checking', 'B'), "
                  "(?, 'Savings', 'A')",
                  {key});
    // The sign of cat_ptr tells the two uses apart: with key 2, a split holding 2 belongs to
    // category 2, while one holding -2 is a transfer to account 2.
    club->execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, split_amount) "
                  "VALUES (1, 1, 1, ?, 0, 400000), (1, 2, 1, ?, 0, 100000)",
                  {key, -key});
    club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, cat_ptr3) VALUES (1, 'Rent', ?)", {key});
    club->execute("INSERT INTO ChkPayrollPercentages (cat_ptr, sub_ptr, per_cent) VALUES (?, 0, 0)", {key});
    frmInvSubCat w("C");
    selectDesc(w, "Pool Rent");
    // Answers are used in the order queued: the first click gets No and must leave all three
    // categories, the second gets Yes.
    prompts.press(ui::Button::No).press(ui::Button::Yes);
    click(w, "SSCTool_2");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM ChkCategories"), "3");
    click(w, "SSCTool_2");
    EXPECT_EQ(prompts.shown().last().title, "Remove Checkbook Category");
    EXPECT_EQ(boxTexts().last(),
              "Warning: This action will remove the selected Checkbook Category and clear it from all transactions "
              "using it.\rThis will NOT change the transaction totals since the Categories are simply used to get "
              "more detailed information.\r\n\r\nDo you still want to remove: Pool Rent ?");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM ChkCategories WHERE cat_ptr = ?", {key}), "0");
    // The category's split is set to 0 and not deleted, and the transfer keeps its negative
    // number.
    EXPECT_EQ(cell("SELECT group_concat(cat_ptr) FROM ChkSplitTran ORDER BY splittran_ptr"),
              QStringLiteral("0,%1").arg(-key));
    // A memorized transaction refers to its category from a numbered column, here the third, and
    // that has to be cleared too.
    EXPECT_EQ(cell("SELECT cat_ptr3 FROM ChkMemorizedTran"), "0");
    EXPECT_EQ(cell("SELECT cat_ptr FROM ChkPayrollPercentages"), "0");
    // The last row was deleted, so the new last row is current.
    EXPECT_EQ(grid(w).currentRow(), 1);
}

TEST_F(CategoriesTest, DeletingAnInvoiceSubcategoryClearsTheInvoiceSplits)
{
    const qint64 key =
        club->scalar("SELECT invsub_ptr FROM InvoiceSubCategories WHERE invsub_desc = 'Registration'").toLongLong();
    // The split points at the subcategory about to be removed; afterwards the row is still there,
    // with 0 in its place.
    club->execute(
        "INSERT INTO InvoiceSplitTran (invtran_ptr, split_order, invsub_ptr, split_amount) VALUES (9, 1, ?, 0)", {key});
    frmInvSubCat w("I");
    selectDesc(w, "Registration");
    prompts.press(ui::Button::Yes);
    click(w, "SSCTool_2");
    EXPECT_EQ(prompts.shown().last().title, "Remove Invoice Subcategory");
    EXPECT_EQ(cell("SELECT invsub_ptr FROM InvoiceSplitTran"), "0");
    EXPECT_EQ(gridRows(grid(w), 1), QStringList({"Entry Fees"}));
}

TEST_F(CategoriesTest, ReportOnlyUserSeesTheListButCannotChangeIt)
{
    gUserLevel = 3;
    frmInvSubCat w("S");
    for (const char *name : {"SSCTool_0", "SSCTool_1", "SSCTool_2"})
        EXPECT_FALSE(child<QToolButton>(w, name)->isEnabled()) << name;
    for (const char *name : {"mnuAdd", "mnuEdit", "mnuDelete"})
        EXPECT_FALSE(w.findChild<QAction *>(name)->isEnabled()) << name;
    // The report tool changes nothing in the list, so it stays open to these users.
    EXPECT_TRUE(child<QToolButton>(w, "SSCTool_3")->isEnabled());
    // Even a direct call changes nothing.
    club->execute("INSERT INTO ChkSubCategories (sub_desc) VALUES ('Snacks')");
    // The row was inserted behind the window's back, so the list is read again. The deletion then
    // has a current row it could act on, and the count of 1 means something.
    w.GetCodes();
    grid(w).setCurrentCell(0, 0);
    w.DeleteOneCategory();
    w.AddCategory();
    EXPECT_EQ(cell("SELECT COUNT(*) FROM ChkSubCategories"), "1");
}

TEST_F(CategoriesTest, MenuCommandsOpenEachListAndReportOnlyUsersOnlyRead)
{
    // The commands have to be registered before runCommand can find them.
    RegisterSetupListCommands();
    QStringList opened;
    // Runs for each list a command opens and notes title, row count and whether adding is
    // possible, as in "Checkbook Categories:3:rw".
    driveDialog = [&](QDialog &d) {
        opened << d.windowTitle() + ":" + QString::number(grid(d).rowCount()) + ":"
                + (child<QToolButton>(d, "SSCTool_0")->isEnabled() ? "rw" : "ro");
    };
    const CommandId ids[] = {CommandId::InvoiceSubcategories, CommandId::CheckbookCategories,
                             CommandId::CheckbookSubcategories};
    for (CommandId id : ids)
        ASSERT_EQ(runCommand(id), CommandResult::Ran);
    // The menus let report-only users in; the lists then refuse every change.
    gUserLevel = 3;
    for (CommandId id : ids)
        ASSERT_EQ(runCommand(id), CommandResult::Ran);
    // The counts come from the set-up: two invoice subcategories, three categories and an emptied
    // table of checkbook subcategories. They are the same for both users, and only the last part
    // differs.
    EXPECT_EQ(opened,
              QStringList({"Invoice Subcategories:2:rw", "Checkbook Categories:3:rw", "Checkbook Subcategories:0:rw",
                           "Invoice Subcategories:2:ro", "Checkbook Categories:3:ro", "Checkbook Subcategories:0:ro"}));
}

TEST_F(CategoriesTest, ClosingReloadsTheCategoryListInMemory)
{
    frmInvSubCat w("S");
    driveDialog = fill("Snacks", "Snack bar");
    click(w, "SSCTool_0");
    // The list in memory is looked at only after this close, which is what reloads it.
    w.reject();
    // The array holds entries of more than one kind, so both the kind and the description have to
    // match.
    EXPECT_TRUE(std::any_of(gInvSubArray.begin(), gInvSubArray.end(),
                            [](const CategoryEntry &e) { return e.kind == "S" && e.desc == "Snacks"; }));
}

TEST_F(CategoriesTest, ReportsMatchTheirGoldenText)
{
    // Opened before the first report is asked for.
    openReportDatabase();
    // Long texts of 17 and 35 characters, to show how the report's columns hold them.
    club->execute("INSERT INTO ChkCategories (cat_desc, catrept_desc, income_expense) VALUES "
                  "('Seventeen chars!!', 'A full description of 35 characters', 'I')");
    frmInvSubCat c("C");
    click(c, "SSCTool_3");
    EXPECT_EQ(plainLines().join('\n') + '\n', golden("categories_C.txt"));
    // Positions count from 0, so 63 is the 64th character.
    EXPECT_EQ(plainLines().at(2).indexOf("Income") - 2, 63); // the kind starts at character 64

    frmInvSubCat inv("I");
    grid(inv).horizontalHeader()->sectionClicked(1);
    click(inv, "SSCTool_3");
    EXPECT_EQ(plainLines().join('\n') + '\n', golden("categories_I.txt"));
    // One report for each click on the report tool.
    ASSERT_EQ(shownReports.size(), 2);
}

} // namespace
} // namespace zt::test
