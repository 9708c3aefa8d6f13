#pragma once
// XArraySort: sorts the rows of a grid array by one column and finds the
// first row holding a value. It holds no data; a window may keep one or make
// one per sort.
#include "platform/array/grid_array.h"

#include <compare>
#include <QString>
#include <QVariant>

namespace zt {

// Compares two cell values as the grids' sort and search do:
// - numbers (any integer or floating type, Booleans with True as -1, dates
//   and date-times as days since 30 Dec 1899, Money) by numeric value;
// - texts by UTF-16 code unit, so capitals come before small letters, "10"
//   before "9", and a text that begins another comes first;
// - a number is smaller than a text;
// - Empty counts as 0 against a number and as "" against a text, and two
//   Empty cells are equal;
// - Null against anything is unordered (neither less, greater nor equal).
std::partial_ordering compareGridValues(const QVariant &a, const QVariant &b);

class XArraySort
{
public:
    // The first row, from the lower to the upper row bound, whose cell in
    // column equals value; -1 when none does or the array has no rows.
    // Throws GridRangeError when column is outside the column bounds.
    qint32 FindFirst(const GridArray &array, const QVariant &value, int column) const;

    // Sorts all rows of array by column, in place, moving whole rows:
    // descending when order is "DESC" in any letter case, ascending for any
    // other text. The order of rows with equal keys is not kept (it is the
    // same for the same input). An array of fewer than two rows is left
    // unchanged. Throws GridRangeError when column is outside the column
    // bounds.
    void Sort(GridArray &array, int column, const QString &order = QStringLiteral("ASC")) const;

    // FindFirst and Sort show the hourglass while they run and leave the
    // default mouse pointer behind, whatever pointer was set before.

private:
    void QuickSort(GridArray &array, qint32 low, qint32 high, int column, bool descending) const;
    qint32 Partition(GridArray &array, qint32 low, qint32 high, int column, bool descending) const;
};

} // namespace zt
