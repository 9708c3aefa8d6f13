// The grid-array sort and search: the exact (unstable) orders, the value
// comparison rules and the pointer left behind.
#include "platform/array/xarray_sort.h"
#include "platform/db/money.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QGuiApplication>

#include <algorithm>
#include <random>

namespace zt {
namespace {

// A grid of keys in column 0 and each row's original position (0-based) in
// column 1, so a test sees which row went where. Rows start at rowLower.
GridArray keyedGrid(const std::vector<QVariant> &keys, int rowLower = 0)
{
    // Both bounds are inclusive, so the last row is rowLower + size - 1: three keys from row 1
    // fill rows 1 to 3. With no keys the upper bound falls one below the lower, which makes an
    // array without rows.
    GridArray a(rowLower, rowLower + int(keys.size()) - 1, 0, 1);
    for (int i = 0; i < int(keys.size()); ++i) {
        a.setValue(rowLower + i, 0, keys[i]);
        // Stores i and not the row number, so the expected positions stay 0-based whatever
        // rowLower is.
        a.setValue(rowLower + i, 1, i);
    }
    return a;
}

// Reads column 1 from the top row down. A result of {1, 2, 0} means the row that started second is
// now first and the one that started first is now last.
std::vector<int> originalPositions(const GridArray &a)
{
    std::vector<int> out;
    for (int r = a.rowLower(); r <= a.rowUpper(); ++r)
        out.push_back(a.value(r, 1).toInt());
    return out;
}

// One sort and the exact order it must give, rows with equal keys included.
struct SortCase
{
    const char *name;
    std::vector<QVariant> keys;
    // Leaving the argument out is a case apart from passing an empty QString, which reaches the
    // sorter as an order text.
    std::optional<QString> order; // nullopt: the order argument left out
    std::vector<int> expected;    // original positions, top to bottom
    int rowLower = 0;
};

class XArraySortOrder : public ::testing::TestWithParam<SortCase>
{ };

TEST_P(XArraySortOrder, RowsEndInTheExpectedOrder)
{
    const SortCase &c = GetParam();
    GridArray a = keyedGrid(c.keys, c.rowLower);
    XArraySort sorter;
    if (c.order)
        sorter.Sort(a, 0, *c.order);
    else
        sorter.Sort(a, 0);
    // Ties are pinned too: four equal keys must end as 2, 3, 0, 1, where a stable sort would leave
    // 0, 1, 2, 3. A change of algorithm that still sorts correctly can therefore fail here.
    EXPECT_EQ(originalPositions(a), c.expected);
    // Whole rows moved: every key still sits beside its own position.
    for (int r = a.rowLower(); r <= a.rowUpper(); ++r)
        EXPECT_EQ(a.value(r, 0), c.keys[a.value(r, 1).toInt()]) << "row " << r;
}

const QVariant B = QStringLiteral("B");
const QVariant A = QStringLiteral("A");

// Descending is not the ascending result turned round: for B, A, B the ties come out as 2 before 0
// in both directions. In NumbersOfEveryKind the keys count as 3, 2.5, -1, 1 and 0, with the Money
// value landing between 1 and 2.5. The last argument names each test after its case, so names must
// be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, XArraySortOrder,
    ::testing::Values(SortCase{"TiesAscending", {B, A, B}, QStringLiteral("ASC"), {1, 2, 0}},
                      SortCase{"TiesDescending", {B, A, B}, QStringLiteral("DESC"), {2, 0, 1}},
                      SortCase{"FourEqualKeys", {7, 7, 7, 7}, std::nullopt, {2, 3, 0, 1}},
                      SortCase{"NumberBeforeTextsByCharacterCode",
                               {QStringLiteral("Apple"), QStringLiteral("10"), 5, QStringLiteral("9")},
                               std::nullopt,
                               {2, 1, 3, 0}},
                      SortCase{"CapitalsBeforeSmallLetters",
                               {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("A")},
                               std::nullopt,
                               {3, 1, 2, 0}},
                      SortCase{"PrefixComesFirst",
                               {QStringLiteral("abc"), QStringLiteral("ab"), QString(QLatin1String(""))},
                               std::nullopt,
                               {2, 1, 0}},
                      // True counts -1, Empty 0 against numbers, 31 Dec 1899 is day 1.
                      SortCase{
                          "NumbersOfEveryKind",
                          {3, 2.5, true, QDate(1899, 12, 31), QVariant(), QVariant::fromValue(Money::fromRaw(15000))},
                          std::nullopt,
                          {2, 4, 3, 5, 1, 0}},
                      SortCase{"LowerCaseDescIsDescending", {1, 3, 2}, QStringLiteral("desc"), {1, 2, 0}},
                      SortCase{"EmptyOrderIsAscending", {1, 3, 2}, QString(), {0, 2, 1}},
                      SortCase{"OtherOrderTextIsAscending", {1, 3, 2}, QStringLiteral("Descending"), {0, 2, 1}},
                      SortCase{"RowsFromOne", {B, A, B}, QStringLiteral("ASC"), {1, 2, 0}, 1},
                      SortCase{"SingleRowUnchanged", {QStringLiteral("x")}, std::nullopt, {0}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(XArraySort, LargeListIsOrderedPermutationAndRepeatable)
{
    // The fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<QVariant> keys;
    for (int i = 0; i < 5000; ++i)
        keys.push_back(int(rng() % 50)); // many ties
    GridArray a = keyedGrid(keys, 1);
    GridArray again = a;
    XArraySort sorter;
    sorter.Sort(a, 0, QStringLiteral("DESC"));
    sorter.Sort(again, 0, QStringLiteral("DESC"));
    // With only 50 different keys in 5000 rows, the position column is what tells tied rows apart,
    // so both sorts must place ties alike.
    EXPECT_EQ(a, again);

    std::vector<int> seen = originalPositions(a);
    for (int r = a.rowLower() + 1; r <= a.rowUpper(); ++r)
        ASSERT_GE(a.value(r - 1, 0).toInt(), a.value(r, 0).toInt()) << "row " << r;
    // Once sorted, the positions must read 0 to 4999 without a gap, which shows that no row was
    // lost or doubled.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < int(seen.size()); ++i)
        ASSERT_EQ(seen[i], i);
}

// Rising keys sorted descending, and keys all the same, are inputs on which a simple quicksort can
// recurse about once per row, here 200,000 deep.
TEST(XArraySort, SortedAndEqualRunsOfManyRowsDoNotExhaustTheStack)
{
    for (bool allEqual : {false, true}) {
        GridArray a(0, 199999, 0, 0);
        for (int r = 0; r <= a.rowUpper(); ++r)
            a.setValue(r, 0, allEqual ? 1 : r);
        XArraySort().Sort(a, 0, QStringLiteral("DESC"));
        EXPECT_EQ(a.value(0, 0).toInt(), allEqual ? 1 : 199999);
        EXPECT_EQ(a.value(199999, 0).toInt(), allEqual ? 1 : 0);
    }
}

TEST(XArraySort, ArrayWithoutRowsIsLeftAlone)
{
    GridArray a;
    // An upper row bound below the lower one gives no rows but keeps the columns 0 to 3.
    a.redim(1, 0, 0, 3);
    XArraySort sorter;
    // Column 9 is out of bounds, yet nothing is thrown: without rows the column does not matter.
    EXPECT_NO_THROW(sorter.Sort(a, 9));
    EXPECT_EQ(a.rowCount(), 0);
    EXPECT_EQ(a.columnCount(), 4);
    EXPECT_EQ(sorter.FindFirst(a, 1, 0), -1);
}

TEST(XArraySort, ColumnOutsideTheBoundsFailsToTheCaller)
{
    GridArray a = keyedGrid({2, 1});
    XArraySort sorter;
    // The grid has columns 0 and 1, so 2 and -1 are the nearest misses on either side.
    EXPECT_THROW(sorter.Sort(a, 2), GridRangeError);
    EXPECT_THROW(sorter.FindFirst(a, 1, -1), GridRangeError);
}

TEST(XArraySort, FindFirst)
{
    // Rows 1, 5, 8 and 9 get no value in column 0 and stay Empty, which is why the search for
    // Empty stops at row 1. Results are row numbers within the array's own bounds, not offsets
    // from its first row.
    GridArray a(1, 9, 0, 1);
    for (int r = 1; r <= 9; ++r)
        a.setValue(r, 1, QStringLiteral("row%1").arg(r));
    a.setValue(4, 0, 5);
    a.setValue(7, 0, 5.0);
    // The text and the Null stand above row 4, so a search for the number 5 has to pass over both.
    a.setValue(2, 0, QStringLiteral("5"));
    a.setValue(3, 0, gridNull());
    a.setValue(6, 0, QString(QLatin1String("")));
    XArraySort sorter;

    EXPECT_EQ(sorter.FindFirst(a, 5, 0), 4);                   // rows 4 and 7 both hold 5
    EXPECT_EQ(sorter.FindFirst(a, 5.0, 0), 4);                 // numbers match by value
    EXPECT_EQ(sorter.FindFirst(a, QStringLiteral("5"), 0), 2); // a text matches only a text
    EXPECT_EQ(sorter.FindFirst(a, 6, 0), -1);
    EXPECT_EQ(sorter.FindFirst(a, gridNull(), 0), -1); // Null equals nothing
    EXPECT_EQ(sorter.FindFirst(a, QVariant(), 0), 1);  // Empty equals Empty
    EXPECT_EQ(sorter.FindFirst(a, QStringLiteral("row8"), 1), 8);
    EXPECT_EQ(sorter.FindFirst(a, QStringLiteral("ROW8"), 1), -1); // case counts
}

// The result is a partial ordering because Null compares as unordered with everything, itself
// included.
TEST(XArraySort, CompareGridValues)
{
    using O = std::partial_ordering;
    const QVariant empty;
    const QVariant text0 = QString(QLatin1String(""));
    struct Case
    {
        QVariant a, b;
        O expected;
    };
    // Dates count as days from 30 Dec 1899, so noon on 1 Jan 1900 is 2.5. True is -1 and so less
    // than 0; 2 to the power 40 is 1,099,511,627,776, just above 1.0e12. Empty takes the kind of
    // the other side: it is 0 against a number, hence greater than -1.
    const Case cases[] = {
        {1, 2, O::less},
        {qint64(1) << 40, 1.0e12, O::greater},
        {2.5, 2, O::greater},
        {true, 0, O::less},
        {false, 0, O::equivalent},
        {QDate(1899, 12, 30), 0, O::equivalent},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5, O::equivalent},
        {QVariant::fromValue(Money::fromUnits(3)), 3, O::equivalent},
        {QStringLiteral("10"), QStringLiteral("9"), O::less},
        {QStringLiteral("Z"), QStringLiteral("a"), O::less},
        {999, QStringLiteral(""), O::less},
        {empty, 0, O::equivalent},
        {empty, -1, O::greater},
        {empty, text0, O::equivalent},
        {empty, QStringLiteral("a"), O::less},
        {empty, empty, O::equivalent},
        {gridNull(), gridNull(), O::unordered},
        {gridNull(), empty, O::unordered},
        {1, QVariant(QMetaType::fromType<int>()), O::unordered}, // a typed null from a query
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareGridValues(c.a, c.b), c.expected)
            << c.a.toString().toStdString() << " vs " << c.b.toString().toStdString();
}

// Qt keeps override cursors on a stack, and overrideCursor() returns nullptr only when that stack
// is empty. The wait cursor the caller set is therefore gone after the call as well.
TEST(XArraySort, LeavesTheDefaultPointerBehind)
{
    GridArray a = keyedGrid({2, 1});
    XArraySort sorter;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    sorter.Sort(a, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Set again because the sort above has already cleared the first one.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    sorter.FindFirst(a, 1, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Also when the sort fails.
    EXPECT_THROW(sorter.Sort(a, 5), GridRangeError);
    // No cursor was set before the failing call, so this checks that the sort leaves none of its
    // own when it throws.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace zt
