// The pick-list loaders over a new club database's code lists and a system
// database's reference tables: which rows land in which drop-down, in which
// order, and which row is selected afterwards.
#include "pick_window.h"

#include "core/code_list_state.h"
#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/code_lists.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QStyle>
#include <QTreeView>

#include <memory>

using namespace zt;
using zt::test::PickWindow;

namespace {

using Rows = QStringList;

// Checks the loaders that fill the pick window's drop-downs by comparing complete row lists, in
// which a row's columns are joined by semicolons, and then the selected index. Each test starts
// from a newly created club database whose code lists have been loaded into global arrays; some
// tests use those lists as they are, others overwrite the arrays before they call a loader. The
// system combos are given a path instead, so their tests first build a small system database on
// disk. A scripted prompter answers the message boxes.
FacilityEntry facility(const QString &abbr, const QString &name)
{
    FacilityEntry f;
    f.pool_abbr = abbr;
    f.pool_name = name;
    return f;
}

class PickListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        // The fatal check leaves SetUp at once and the test body is then not run, so the null
        // pointer in club is not dereferenced when the creation fails.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), club));
        LoadCodeLists(*club);
    }
    void TearDown() override
    {
        // Checked here for every test of the fixture, so a body need not ask the prompter for
        // failures itself.
        EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
        resetGlobals();
    }

    // Declared before club, and so destroyed after it: the database is closed before its folder
    // goes.
    test::TempDir dir;
    std::unique_ptr<db::Database> club;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    PickWindow window;
};

// Element n takes the codes of Type n. The order is by code, so element 4 reads FR, JR, SO, SR and
// not in the order of the school years.
TEST_F(PickListsTest, GroupCombosGetABlankRowThenTheirTypesCodesInOrder)
{
    LoadGroupCombos(window, true);

    EXPECT_EQ(window.rows(kGroupCombo, 0), (Rows{" ; ", "B;Blue", "G;Gold"}));
    EXPECT_EQ(window.rows(kGroupCombo, 1), (Rows{" ; ", "AGE;Age Group", "SR;Senior"}));
    EXPECT_EQ(window.rows(kGroupCombo, 3), (Rows{" ; ", "AG;Age Group", "S;Senior"}));
    EXPECT_EQ(window.rows(kGroupCombo, 4), (Rows{" ; ", "FR;Freshman", "JR;Junior", "SO;Sophomore", "SR;Senior"}));
    for (int n = 0; n <= 4; ++n) {
        // Index 0 is the blank row, so no group is chosen until the user picks one.
        EXPECT_EQ(window.combo(kGroupCombo, n).listIndex(), 0) << n;
        EXPECT_EQ(window.combo(kGroupCombo, n).colWidths(), "3;20");
        EXPECT_EQ(window.combo(kGroupCombo, n).listBoxWidth(), 160);
    }
    // The closed box and Value show the code, not the whole row.
    window.combo(kGroupCombo, 0).setListIndex(2);
    // Index 2 counts the blank row: 0 is blank, 1 is Blue, 2 is Gold.
    EXPECT_EQ(window.combo(kGroupCombo, 0).value(), "G");
    EXPECT_EQ(window.combo(kGroupCombo, 0).currentText(), "G");
}

TEST_F(PickListsTest, TheCodeColumnOfTheDropDownShowsEveryCodeWhole)
{
    // Codes in capitals are wider than the average characters the column is
    // measured in: "MST" in three of them showed as "M...".
    club->execute(QStringLiteral("INSERT INTO GroupCodes (Abbr, \"Desc\", Type) VALUES ('MST', 'Masters', 0), "
                                 "('WWW', 'Wide', 0), ('DEV', 'Development', 0)"));
    // The group loader reads the global array and not the database, so the inserted codes appear
    // only after the lists are loaded again.
    LoadCodeLists(*club);
    LoadGroupCombos(window, true);
    ui::MultiColumnCombo &combo = window.combo(kGroupCombo, 0);
    combo.showPopup();
    const QAbstractItemView *view = combo.view();
    const auto *tree = qobject_cast<const QTreeView *>(view);
    ASSERT_NE(tree, nullptr);
    // Qt pads item text on both sides by the focus frame margin plus one pixel. With a frame
    // margin of 2 that makes 2 * (2 + 1) = 6 pixels beyond the text itself.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const QString code = view->model()->index(r, 0).data().toString();
        EXPECT_GE(tree->columnWidth(0), view->fontMetrics().horizontalAdvance(code) + margin) << code.toStdString();
    }
    combo.hidePopup();
}

TEST_F(PickListsTest, WithoutSchoolYearElementFourIsLeftAloneAndAnEmptyTypeHasOnlyTheBlankRow)
{
    // Changes the loaded array only; the database keeps its Type 3 codes.
    gGroupArray.removeIf([](const GroupCodeEntry &g) { return g.Type == 3; });
    LoadGroupCombos(window, false);
    EXPECT_EQ(window.rows(kGroupCombo, 3), (Rows{" ; "}));
    EXPECT_EQ(window.combo(kGroupCombo, 3).listIndex(), 0);
    // Not even the blank row is added when the school year is not asked for.
    EXPECT_TRUE(window.rows(kGroupCombo, 4).isEmpty());

    LoadGroupCombos3(window); // appends, as the loaders do
    // The first three rows come from LoadGroupCombos above, the other three from this call, with a
    // second blank row.
    EXPECT_EQ(window.rows(kGroupCombo, 2), (Rows{" ; ", "B;Blue", "G;Gold", " ; ", "B;Blue", "G;Gold"}));
    EXPECT_EQ(window.combo(kGroupCombo, 2).listBoxWidth(), 250);
}

TEST_F(PickListsTest, FacilityComboPreselectsTheOnlyFacility)
{
    struct Case
    {
        int facilities;
        bool withBlank;
        int selected;
    };
    // A single facility is selected wherever it stands: index 1 below the blank row, index 0
    // without one. With two facilities the first row is selected, which is the blank row if there
    // is one.
    for (const Case &c : {Case{1, true, 1}, Case{1, false, 0}, Case{2, true, 0}, Case{2, false, 0}}) {
        // The empty entry at the end must neither give a row nor count as a facility; otherwise
        // the case with one facility would look like two and preselect nothing.
        gPoolArray = {facility("B", "Best Sport Center"), facility("C", "City Pool"), FacilityEntry{}};
        if (c.facilities == 1)
            gPoolArray.removeAt(1);
        // A new window for each case keeps the rows of one case out of the next.
        PickWindow w;
        LoadFacilityCombo(w, 1, c.withBlank);
        Rows expected = c.withBlank ? Rows{" ; "} : Rows{};
        expected << "B;Best Sport Center";
        if (c.facilities == 2)
            expected << "C;City Pool";
        EXPECT_EQ(w.rows(kFacilityCombo, 1), expected);
        EXPECT_EQ(w.combo(kFacilityCombo, 1).listIndex(), c.selected) << c.facilities << c.withBlank;
    }
}

TEST_F(PickListsTest, PayCodesStartWithStdAndInvoiceCategoriesShowRowsOneToFive)
{
    LoadPayCodeCombo(window, 0);
    EXPECT_EQ(window.rows(kPayCodeCombo, 0), (Rows{"STD", "SKP"}));
    EXPECT_EQ(window.combo(kPayCodeCombo, 0).value(), "STD");

    // The list now holds just an empty entry. STD still appears, so it does not depend on the
    // list, and the empty entry gives no row.
    gPayCodeArray = {PayCodeEntry{}};
    LoadPayCodeCombo(window, 1);
    EXPECT_EQ(window.rows(kPayCodeCombo, 1), (Rows{"STD"}));

    LoadInvoiceCodeCombo(window, 0);
    EXPECT_EQ(window.rows(kInvCodeCombo, 0),
              (Rows{"D;Dues", "E;Entry Fee", "T;Travel Fund", "S;Taxable Sales", "N;Non-Taxable Sales"}));
    EXPECT_EQ(window.combo(kInvCodeCombo, 0).listIndex(), 0);
}

TEST_F(PickListsTest, TransactionDescriptionsAreOneColumnEach)
{
    // The semicolon parts columns in the other combos. Here it belongs to the text, so the row
    // must stay whole and Value must return all of it.
    gTranDescArray = {"Dues; spring", "Payment"};
    LoadTranDescCombo(window);
    ui::MultiColumnCombo &c = window.combo(kTranDescCombo);
    EXPECT_EQ(window.rows(kTranDescCombo), (Rows{"Dues; spring", "Payment"}));
    EXPECT_EQ(c.value(), "Dues; spring");
    EXPECT_EQ(c.listBoxWidth(), 250);
}

TEST_F(PickListsTest, CheckbookCategoriesEndWithTransfersToTheOtherAccounts)
{
    // Accounts that the new database may already hold would add transfer rows of their own.
    club->execute("DELETE FROM ChkAccount");
    for (const auto &[no, name] : {std::pair{1, "Checking"}, {2, "Savings "}, {3, "Petty Cash"}})
        club->execute("INSERT INTO ChkAccount (acct_no, acct_name, acct_type) VALUES (?, ?, 'B')", {no, name});
    gInvSubArray = {
        CategoryEntry{0, " ", " ", "", false, "I"},
        CategoryEntry{7, "Dues", "", "", false, "I"},
        CategoryEntry{4, "Interest", "", "I", false, "C"},
        CategoryEntry{5, "Office", "", "X", false, "C"},
        CategoryEntry{6, "Misc", "", "", false, "C"},
        CategoryEntry{2, "Salary", "", "", false, "S"},
        CategoryEntry{1, "Checking", "Checking", "B", false, "A"},
    };

    LoadChkCategoryCombo(window, 0, 3, *club);
    // The transfer rows come from the ChkAccount table, with the account number negated as the
    // pointer: account 1 gives -1. Account 3, the one passed in, is left out, and the blank after
    // "Savings" is trimmed.
    EXPECT_EQ(window.rows(kChkCatCombo, 0),
              (Rows{";0", "Interest  (Income);4", "Office  (Expense);5", "Misc  (Expense);6",
                    "[Checking]  (Transfer);-1", "[Savings]  (Transfer);-2"}));
    ui::MultiColumnCombo &cats = window.combo(kChkCatCombo, 0);
    EXPECT_EQ(cats.listIndex(), 0);
    // The names show; the pointers are the entries' values only.
    cats.showPopup();
    EXPECT_FALSE(cats.listView()->isColumnHidden(0));
    EXPECT_TRUE(cats.listView()->isColumnHidden(1));
    cats.hidePopup();
    // Row 4 is Checking, counted from the empty row at 0. A hidden column can still be read.
    EXPECT_EQ(cats.column(4, 1), "-1");

    LoadChkCategoryCombo(window, 1, 3, *club);
    // Element 1 gets no transfer rows, although the same account is passed.
    EXPECT_EQ(window.rows(kChkCatCombo, 1), (Rows{";0", "Salary;2"}));
}

TEST_F(PickListsTest, SysCombosAreEmptiedAndRefilledOnlyWhenAsked)
{
    const QString sysPath = dir.file("ZentallySys.db");
    {
        // The inner scope closes this connection before the loader is given the path.
        db::Database sys = db::Database::create(sysPath);
        ASSERT_TRUE(CreateSysCountryTable(sys));
        ASSERT_TRUE(CreateSysStateTable(sys));
        sys.execute("INSERT INTO Country (Code, Name) VALUES ('USA', 'United States'), ('CAN', 'Canada')");
        sys.execute("INSERT INTO States (Code, Name) VALUES ('OR', 'Oregon')");
    }
    window.combo(kCountryCombo).addRow("OLD;Old row");
    window.combo(kLSCCombo).addRow("XX;Untouched");

    LoadSysCombos(window, true, true, false, sysPath);

    // The old row is gone, the first row is wholly empty, and USA stays before CAN: the rows are
    // not sorted by code or name.
    EXPECT_EQ(window.rows(kCountryCombo), (Rows{"", "USA;United States", "CAN;Canada"}));
    EXPECT_EQ(window.rows(kStateCombo), (Rows{"", "OR;Oregon"}));
    EXPECT_EQ(window.combo(kCountryCombo).listBoxWidth(), 200);
    EXPECT_EQ(window.rows(kLSCCombo), (Rows{"XX;Untouched"}));
}

TEST_F(PickListsTest, SysCombosReportAMissingTableAndGoOnWithTheNext)
{
    const QString sysPath = dir.file("ZentallySys.db");
    {
        db::Database sys = db::Database::create(sysPath);
        // Only States is created, so reading Country fails while the next table can still be read.
        ASSERT_TRUE(CreateSysStateTable(sys));
        sys.execute("INSERT INTO States (Code, Name) VALUES ('OR', 'Oregon')");
    }
    prompter.press(ui::Button::Ignore); // go on past the missing Country table
    LoadSysCombos(window, true, true, false, sysPath);

    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(gErrSource, "basUtil.LoadSysCombos");
    EXPECT_EQ(window.rows(kCountryCombo), (Rows{""})); // as after an empty table
    EXPECT_EQ(window.rows(kStateCombo), (Rows{"", "OR;Oregon"}));
}

TEST_F(PickListsTest, AWindowWithoutTheNamedControlIsAnError)
{
    QWidget bare;
    try {
        LoadFacilityCombo(bare, 0, true);
        FAIL() << "no error";
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.number(), 340);
    }
    // The tests above use elements 0 to 4; an element beyond them raises the same type of error as
    // a missing control.
    EXPECT_THROW(LoadGroupCombo(window, 5), NumberedError);
}

} // namespace
