// GridArray: bounds, preserving redim, row insertion and removal.
#include "platform/array/grid_array.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

// Cell (r, c) holds the text "r,c".
GridArray labelled(int r0, int r1, int c0, int c1)
{
    GridArray a(r0, r1, c0, c1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            a.setValue(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    return a;
}

QString cell(const GridArray &a, int r, int c)
{
    return a.value(r, c).toString();
}

TEST(GridArray, BoundsAndCountsPerDimension)
{
    // An array made without bounds runs from 0 to -1, so a loop from lower to upper bound runs no
    // times.
    const GridArray empty;
    EXPECT_EQ(empty.count(1), 0);
    EXPECT_EQ(empty.upperBound(1), -1);
    EXPECT_FALSE(empty.hasRows());

    // Dimensions count from 1: rows are 1, columns 2. A count is upper - lower + 1, so 0 to 6
    // gives 7.
    const GridArray a(1, 15, 0, 6);
    EXPECT_EQ(a.lowerBound(1), 1);
    EXPECT_EQ(a.upperBound(1), 15);
    EXPECT_EQ(a.count(1), 15);
    EXPECT_EQ(a.lowerBound(2), 0);
    EXPECT_EQ(a.upperBound(2), 6);
    EXPECT_EQ(a.count(2), 7);
    EXPECT_TRUE(isGridEmpty(a.value(15, 6)));
    EXPECT_THROW(a.count(3), GridRangeError);
}

TEST(GridArray, CellsOutsideTheBoundsAreRefused)
{
    GridArray a(1, 3, 0, 2);
    // Each pair crosses one bound: row too low, row too high, column too low, column too high.
    for (auto [r, c] : {std::pair{0, 0}, {4, 0}, {1, -1}, {1, 3}}) {
        EXPECT_THROW(a.value(r, c), GridRangeError) << r << "," << c;
        EXPECT_THROW(a.setValue(r, c, 1), GridRangeError) << r << "," << c;
    }
    // The loop has already required this call to throw; here the error's number is read.
    try {
        a.value(0, 0);
    } catch (const GridRangeError &e) {
        EXPECT_EQ(e.number(), 9);
    }
    // An upper bound may lie one below the lower, which means no rows, but no further: 5 to 3
    // would be a count of -1.
    EXPECT_THROW(GridArray(5, 3, 0, 0), GridRangeError);
}

TEST(GridArray, RedimKeepsCellsInsideBothBounds)
{
    GridArray a = labelled(1, 3, 0, 2);
    a.redim(0, 5, 1, 4); // grow rows both ways, drop column 0, add columns 3 and 4
    EXPECT_EQ(a.rowLower(), 0);
    EXPECT_EQ(a.rowUpper(), 5);
    // Cells keep their indexes, not their positions: (1, 1) was in the first row and is now in the
    // second, yet is still read as (1, 1).
    EXPECT_EQ(cell(a, 1, 1), "1,1");
    EXPECT_EQ(cell(a, 3, 2), "3,2");
    EXPECT_TRUE(isGridEmpty(a.value(0, 1)));
    EXPECT_TRUE(isGridEmpty(a.value(4, 2)));
    EXPECT_TRUE(isGridEmpty(a.value(2, 3)));

    a.redim(2, 2, 2, 2); // shrink to one cell
    EXPECT_EQ(a.rowCount(), 1);
    EXPECT_EQ(cell(a, 2, 2), "2,2");

    a.redimRows(2, 1); // no rows, columns stay
    EXPECT_EQ(a.rowCount(), 0);
    EXPECT_EQ(a.columnCount(), 1);
    // Dropped cells are gone for good: growing back over row 2 must not bring "2,2" to light
    // again.
    a.redimRows(1, 2); // the dropped row comes back empty
    EXPECT_TRUE(isGridEmpty(a.value(2, 2)));
}

TEST(GridArray, GrowingOneRowAtATimeKeepsEarlierRows)
{
    GridArray a(1, 1, 0, 2);
    a.setValue(1, 1, QStringLiteral("---"));
    // Each pass keeps the rows written by the passes before, the usual way to fill a list whose
    // length isn't known ahead.
    for (int n = 2; n <= 4; ++n) {
        a.redimRows(1, n);
        a.setValue(n, 1, QStringLiteral("G%1").arg(n));
    }
    EXPECT_EQ(a.rowCount(), 4);
    EXPECT_EQ(cell(a, 1, 1), "---");
    EXPECT_EQ(cell(a, 3, 1), "G3");
}

TEST(GridArray, ImpossibleRedimLeavesTheArrayAsItWas)
{
    GridArray a = labelled(1, 2, 0, 1);
    const GridArray before = a;
    // The rows are valid and only the columns, 3 to 1, are not. Both must be checked before any
    // cell or bound is changed.
    EXPECT_THROW(a.redim(1, 2, 3, 1), GridRangeError);
    EXPECT_EQ(a, before);
}

TEST(GridArray, InsertAndRemoveRowsMoveTheRowsAfter)
{
    GridArray a = labelled(1, 3, 0, 1);
    // The new rows go in before row 2 and take its index, so old row 2 becomes 4 and old row 3
    // becomes 5.
    a.insertRows(2, 2);
    ASSERT_EQ(a.rowUpper(), 5);
    EXPECT_EQ(cell(a, 1, 0), "1,0");
    EXPECT_TRUE(isGridEmpty(a.value(2, 0)));
    EXPECT_TRUE(isGridEmpty(a.value(3, 1)));
    EXPECT_EQ(cell(a, 4, 0), "2,0");
    EXPECT_EQ(cell(a, 5, 1), "3,1");

    a.insertRows(6); // append after the last row
    EXPECT_EQ(a.rowUpper(), 6);

    // Takes out the two blank rows, so the old rows 2 and 3 are back at their first indexes and
    // the appended row is now 4.
    a.removeRows(2, 2);
    EXPECT_EQ(a.rowUpper(), 4);
    EXPECT_EQ(cell(a, 2, 0), "2,0");
    EXPECT_EQ(cell(a, 3, 0), "3,0");

    // Rows 4 and 5 are asked for but 4 is the last: the whole call is refused, not cut down to the
    // row that exists.
    EXPECT_THROW(a.removeRows(4, 2), GridRangeError);
    EXPECT_THROW(a.insertRows(0), GridRangeError);
    // Only one past the last row appends; that is 5 here, so 6 would leave a gap.
    EXPECT_THROW(a.insertRows(6), GridRangeError);
    EXPECT_EQ(a.rowUpper(), 4);

    // With no rows, from 1 to 0, the lower bound is also one past the last, so inserting there
    // gives the first row its index 1.
    GridArray none(1, 0, 0, 1);
    none.insertRows(1);
    EXPECT_EQ(none.rowLower(), 1);
    EXPECT_EQ(none.rowUpper(), 1);
}

TEST(GridArray, CopiesAreIndependentAndMovesLeaveNothingBehind)
{
    GridArray a = labelled(1, 2, 0, 1);
    GridArray copy = a;
    a.setValue(1, 0, QStringLiteral("changed"));
    EXPECT_EQ(cell(copy, 1, 0), "1,0");

    GridArray moved = std::move(a);
    EXPECT_EQ(cell(moved, 1, 0), "changed");
    // The source must give up its bounds along with its cells; with the old bounds kept, value(1,
    // 0) would look for a cell that has moved away.
    EXPECT_EQ(a.rowCount(), 0); // NOLINT(bugprone-use-after-move): the source is left empty
    EXPECT_EQ(a.columnCount(), 0);
    EXPECT_THROW(a.value(1, 0), GridRangeError);
    // std::vector moves its elements when it grows only if that can't throw; otherwise it copies
    // them, here whole arrays.
    static_assert(std::is_nothrow_move_constructible_v<GridArray>);
}

TEST(GridArray, SwapRowsExchangesEveryColumn)
{
    GridArray a = labelled(0, 2, 0, 2);
    a.swapRows(0, 2);
    for (int c = 0; c <= 2; ++c) {
        // The row number in the text tells where a cell came from, so each column shows that its
        // cell moved and row 1 isn't involved.
        EXPECT_EQ(cell(a, 0, c), QStringLiteral("2,%1").arg(c));
        EXPECT_EQ(cell(a, 2, c), QStringLiteral("0,%1").arg(c));
    }
    EXPECT_THROW(a.swapRows(0, 3), GridRangeError);
}

} // namespace
} // namespace zt
