// Selection grids built from the code lists, their memories in the program
// folder (byte for byte), and the shift-click extension of the ticks.
#include "core/code_list_state.h"
#include "core/lookups.h"
#include "core/program_folder.h"
#include "core/selection_grids.h"
#include "core/state_reset.h"
#include "platform/db/db_error.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace zt;

namespace {

// Builds selection grids from the program-wide code lists and checks their rows, their ticks and
// the memory files that carry ticks from one grid to the next. Rows start at 1; column 0 holds the
// tick, column 1 the key and column 2 the text. A round trip ticks rows, saves them, builds a
// fresh grid and loads the memory into it, so the grid has to be built before its memory is
// loaded. The lists, the word reader and the program folder are shared state, which is why the
// fixture sets them up anew for each test.
class SelectionGridsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        // Memory files outlive a test, so the folder goes first; otherwise a tick saved by one
        // test would turn up in the next one's grid.
        QDir(programFolder()).removeRecursively();
        // The last number decides the grid: SR with 1 appears in the type 1 grid, while FR with 4
        // and the blank entry appear in neither grid loaded here. B and G leave it out and land in
        // the type 0 grid.
        gGroupArray = {{"B", "Blue"}, {"G", "Gold"}, {"SR", "Senior", 0, 1}, {"FR", "Freshman", 0, 4}, {}};
        // The last letter is the kind that the first filter of LoadChkSelectGrid is held against,
        // and the fourth value is the type letter. Dues has kind I, so the filter "CSA" leaves it
        // out.
        gInvSubArray = {
            {0, " ", " ", "", false, "I"},         {3, "Dues", "", "", false, "I"},
            {12, "Interest", "", "I", false, "C"}, {5, "Office", "", "X", false, "C"},
            {2, "Salary", "", "", false, "S"},     {1, "Checking", "Checking", "B", false, "A"},
            {4, "Loan", "Loan", "L", false, "A"},  {6, "Old box", "Old box", "", false, "A"},
        };
        gReportWordReader = [](const QString &column) {
            return column == "l_other" ? QStringLiteral("Other") : QString();
        };
    }
    void TearDown() override
    {
        // The reader is a program-wide hook, so it is taken out again before other tests in the
        // same process run.
        gReportWordReader = nullptr;
        resetGlobals();
    }

    static QStringList column(const GridArray &grid, int col)
    {
        QStringList values;
        for (int row = 1; row <= grid.rowUpper(); ++row)
            values << grid.value(row, col).toString();
        return values;
    }
    // Returns row numbers, not keys. A cell that was never set reads as false and so counts as not
    // ticked.
    static std::set<int> ticked(const GridArray &grid)
    {
        std::set<int> rows;
        for (int row = 1; row <= grid.rowUpper(); ++row)
            if (grid.value(row, 0).toBool())
                rows.insert(row);
        return rows;
    }
    // The marker text keeps a file that can't be opened apart from an empty one. Without the Text
    // flag the \r\n line ends come through unchanged.
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

TEST_F(SelectionGridsTest, GroupGridsListTheirTypeAfterTheGenericRow)
{
    GridArray grid;
    LoadGroupSelectGrid(0, grid);
    EXPECT_EQ(grid.rowLower(), 1);
    EXPECT_EQ(column(grid, 1), (QStringList{"---", "B", "G"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"Generic", "Blue", "Gold"}));
    EXPECT_TRUE(ticked(grid).empty());

    // Loading into a grid already in use replaces its rows: the three of type 0 give way to two.
    LoadGroupSelectGrid(1, grid);
    EXPECT_EQ(column(grid, 1), (QStringList{"---", "SR"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"Undefined", "Senior"}));
}

TEST_F(SelectionGridsTest, CheckbookGridFiltersByKindAndAccountType)
{
    GridArray grid;
    LoadChkSelectGrid("CSA", "ABL", grid);
    // A key is the kind letter followed by the number, so Interest, kind C and number 12, becomes
    // C12.
    EXPECT_EQ(column(grid, 1), (QStringList{"0", "C12", "C5", "S2", "A1", "A4", "A6"}));
    EXPECT_EQ(
        column(grid, 2),
        (QStringList{"Other", "Interest  (Income)", "Office  (Expense)", "Salary", "Checking", "Loan", "Old box"}));
    EXPECT_EQ(column(grid, 3), (QStringList{"", "Category", "Category", "Subcategory", "Bank", "Liability", "Bank"}));

    // Bank accounts only; an account without a type letter passes any filter.
    LoadChkSelectGrid("A", "B", grid);
    EXPECT_EQ(column(grid, 1), (QStringList{"0", "A1", "A6"}));
}

TEST_F(SelectionGridsTest, GroupMemoryRoundTripsByteForByte)
{
    GridArray grid;
    LoadGroupSelectGrid(0, grid);
    grid.setValue(1, 0, true);
    grid.setValue(3, 0, true);
    const QString path = GroupSelectionPath(0, kBillingContext);
    EXPECT_EQ(path, QDir(programFolder()).filePath("ZT-GroupSelZudurArorera.mem"));
    SaveGroupSelection(grid, path);
    EXPECT_EQ(bytes(path), QByteArray("---\r\nG\r\n"));

    GridArray again;
    LoadGroupSelectGrid(0, again);
    EXPECT_EQ(LoadGroupSelection(again, 0, kBillingContext), path);
    EXPECT_EQ(ticked(again), (std::set<int>{1, 3}));
    // Saving over an existing memory replaces it; appending would give four lines here instead of
    // two.
    SaveGroupSelection(again, path);
    EXPECT_EQ(bytes(path), QByteArray("---\r\nG\r\n"));

    // Subgroups keep a memory of their own.
    GridArray subgroups;
    LoadGroupSelectGrid(1, subgroups);
    EXPECT_EQ(LoadGroupSelection(subgroups, 1, kBillingContext),
              QDir(programFolder()).filePath("ZT-SubgroupSelZudurArorera.mem"));
    EXPECT_TRUE(ticked(subgroups).empty());
}

TEST_F(SelectionGridsTest, CheckbookMemoryWritesTheZeroKeyWithBlanksAndReadsItBack)
{
    GridArray grid;
    LoadChkSelectGrid("CSA", "ABL", grid);
    grid.setValue(1, 0, true);
    grid.setValue(2, 0, true);
    const QString path = ChkSelectionPath("C", kCheckbookContext);
    EXPECT_TRUE(path.endsWith("/ZT-ChkCategorySelCheckbook.mem"));
    SaveChkSelection(grid, path);
    // The key is "0" in the grid but " 0 " in the file, so reading back depends on the blanks
    // being trimmed.
    EXPECT_EQ(bytes(path), QByteArray(" 0 \r\nC12\r\n"));

    GridArray again;
    LoadChkSelectGrid("CSA", "ABL", again);
    LoadChkSelection(again, "C", kCheckbookContext);
    EXPECT_EQ(ticked(again), (std::set<int>{1, 2}));
    EXPECT_TRUE(ChkSelectionPath("A", kCheckbookContext).endsWith("/ZT-ChkAcctSelCheckbook.mem"));
}

TEST_F(SelectionGridsTest, MemoryLinesAreTrimmedRepeatsAndUnknownCodesHarmless)
{
    write(GroupSelectionPath(0, kBillingContext), "  G \r\nG\r\nXX\r\nb\r\n");
    GridArray grid;
    LoadGroupSelectGrid(0, grid);
    grid.setValue(2, 0, true); // a tick the memory does not name stays
    LoadGroupSelection(grid, 0, kBillingContext);
    EXPECT_EQ(ticked(grid), (std::set<int>{2, 3})); // "b" is not "B"
}

TEST_F(SelectionGridsTest, SavingNothingTickedLeavesNoFile)
{
    const QString path = GroupSelectionPath(0, kBillingContext);
    GridArray grid;
    LoadGroupSelectGrid(0, grid);

    SaveGroupSelection(grid, path); // none before
    EXPECT_FALSE(QFile::exists(path));

    write(path, "G\r\n");
    SaveGroupSelection(grid, path); // an earlier memory goes
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SelectionGridsTest, AMemoryThatCannotBeWrittenIsAFileError)
{
    const QString path = GroupSelectionPath(0, kBillingContext);
    // Opening a folder for writing fails whatever rights the user has, which makes the error
    // repeatable.
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    GridArray grid;
    LoadGroupSelectGrid(0, grid);
    // A tick is needed to reach the write, because a save with nothing ticked leaves no file.
    grid.setValue(2, 0, true);
    EXPECT_THROW(SaveGroupSelection(grid, path), FileError);
}

TEST_F(SelectionGridsTest, IsGridRowSelectedLooksAtTheFirstMatchingKey)
{
    GridArray grid(1, 4, 0, 2);
    const QVariant keys[] = {"---", "G", "G", "SR"};
    for (int row = 1; row <= 4; ++row)
        grid.setValue(row, 1, keys[row - 1]);
    // Only row 3 of the two G rows is ticked, so a search that went on past row 2 would wrongly
    // find G selected.
    grid.setValue(3, 0, true); // the second G
    grid.setValue(4, 0, true);

    EXPECT_TRUE(IsGridRowSelected(grid, " SR "));
    EXPECT_FALSE(IsGridRowSelected(grid, "G")); // the first G is not ticked (its cell empty)
    EXPECT_FALSE(IsGridRowSelected(grid, "sr"));
    EXPECT_FALSE(IsGridRowSelected(grid, "XX"));
}

// The clicked row counts as ticked, then everything from the lowest to the highest ticked row is
// filled. With row 8 ticked and a click on 3, rows 3 to 8 end up ticked; with no ticks, a click on
// 5 gives just row 5.
TEST_F(SelectionGridsTest, ShiftClickTicksFromTheTopmostToTheBottommostTick)
{
    struct Case
    {
        std::set<int> before;
        int clicked;
        std::set<int> after;
    };
    const QList<Case> cases = {
        {{2, 9}, 5, {2, 3, 4, 5, 6, 7, 8, 9}},
        {{}, 5, {5}},
        {{8}, 3, {3, 4, 5, 6, 7, 8}},
        {{2}, 5, {2, 3, 4, 5}},
        {{2, 4, 7, 9}, 5, {2, 3, 4, 5, 6, 7, 8, 9}}, // not only up to the nearest ticks
        {{5}, 5, {5}},
        {{1, 10}, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case &c : cases) {
        GridArray grid(1, 10, 0, 2);
        for (int row : c.before)
            grid.setValue(row, 0, true);
        // The result is true even where the click adds nothing, as with row 5 ticked and clicked.
        EXPECT_TRUE(ExtendGridSelection(grid, c.clicked, 0));
        EXPECT_EQ(ticked(grid), c.after) << "click " << c.clicked;
    }
}

} // namespace
