/*
 * Holds the grid as one vector, row after row, whose size must stay rows times columns through
 * every change of shape. Single cells are reached through indexOf, which checks both subscripts,
 * while row operations work on whole blocks of m_cols cells. Bounds are checked before anything
 * changes, so a GridRangeError leaves an existing array as it was.
 */
#include "platform/array/grid_array.h"

#include <algorithm>
#include <limits>
#include <string>

namespace zt {

namespace {

int extent(int lower, int upper)
{
    // Counted in long long because the int difference can overflow: 0 to 2147483647 gives
    // 2147483648 and is refused. 1 to 0 gives 0, an empty range; 1 to -1 gives -1 and throws.
    const long long n = static_cast<long long>(upper) - lower + 1;
    if (n < 0 || n > std::numeric_limits<int>::max())
        throw GridRangeError("Subscript out of range: bounds " + std::to_string(lower) + " to "
                             + std::to_string(upper));
    return static_cast<int>(n);
}

} // namespace

QVariant gridNull()
{
    return QVariant::fromValue(nullptr);
}

GridArray::GridArray(int rowLower, int rowUpper, int colLower, int colUpper)
{
    redim(rowLower, rowUpper, colLower, colUpper);
}

void GridArray::redim(int rowLower, int rowUpper, int colLower, int colUpper)
{
    const int rows = extent(rowLower, rowUpper);
    const int cols = extent(colLower, colUpper);
    std::vector<QVariant> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));

    // Keep the cells that the old and the new bounds share.
    const int r0 = std::max(rowLower, m_rowLower), r1 = std::min(rowUpper, this->rowUpper());
    const int c0 = std::max(colLower, m_colLower), c1 = std::min(colUpper, this->colUpper());
    // Rows 1 to 3 changed to 2 to 5 share rows 2 and 3; row 2 moves from the second block to the
    // first.
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            cells[static_cast<std::size_t>(r - rowLower) * cols + (c - colLower)] = std::move(m_cells[indexOf(r, c)]);

    // Set only after the cells have moved, as indexOf still needs the old bounds there.
    m_rowLower = rowLower;
    m_rows = rows;
    m_colLower = colLower;
    m_cols = cols;
    m_cells = std::move(cells);
}

void GridArray::redimRows(int rowLower, int rowUpper)
{
    redim(rowLower, rowUpper, m_colLower, colUpper());
}

int GridArray::lowerBound(int dimension) const
{
    if (dimension == 1)
        return m_rowLower;
    if (dimension == 2)
        return m_colLower;
    throw GridRangeError("Subscript out of range: dimension " + std::to_string(dimension));
}

int GridArray::upperBound(int dimension) const
{
    return lowerBound(dimension) + count(dimension) - 1;
}

int GridArray::count(int dimension) const
{
    if (dimension == 1)
        return m_rows;
    if (dimension == 2)
        return m_cols;
    throw GridRangeError("Subscript out of range: dimension " + std::to_string(dimension));
}

void GridArray::checkRow(int row) const
{
    if (row < m_rowLower || row > rowUpper())
        throw GridRangeError("Subscript out of range: row " + std::to_string(row));
}

std::size_t GridArray::indexOf(int row, int column) const
{
    checkRow(row);
    if (column < m_colLower || column > colUpper())
        throw GridRangeError("Subscript out of range: column " + std::to_string(column));
    // With rows from 1 and three columns from 0, cell (2, 1) is at 1 * 3 + 1 = 4.
    return static_cast<std::size_t>(row - m_rowLower) * m_cols + (column - m_colLower);
}

const QVariant &GridArray::value(int row, int column) const
{
    // The reference lasts only until the array is reshaped, as by redim or insertRows.
    return m_cells[indexOf(row, column)];
}

void GridArray::setValue(int row, int column, const QVariant &value)
{
    m_cells[indexOf(row, column)] = value;
}

void GridArray::insertRows(int row, int count)
{
    if (count < 0 || row < m_rowLower || row > rowUpper() + 1)
        throw GridRangeError("Subscript out of range: insert at row " + std::to_string(row));
    if (count == 0)
        return;
    const auto at = m_cells.begin() + static_cast<std::ptrdiff_t>(row - m_rowLower) * m_cols;
    m_cells.insert(at, static_cast<std::size_t>(count) * m_cols, QVariant());
    m_rows += count;
}

void GridArray::removeRows(int row, int count)
{
    // Widened so that row + count cannot overflow. In rows 1 to 5, two rows from 4 end at 5 and
    // pass; two from 5 end at 6 and throw.
    if (count < 0 || row < m_rowLower || static_cast<long long>(row) + count - 1 > rowUpper())
        throw GridRangeError("Subscript out of range: remove rows from " + std::to_string(row));
    if (count == 0)
        return;
    const auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(row - m_rowLower) * m_cols;
    m_cells.erase(first, first + static_cast<std::ptrdiff_t>(count) * m_cols);
    m_rows -= count;
}

void GridArray::swapRows(int a, int b)
{
    // Checked first, so a bad row throws even when both are equal or there are no columns.
    checkRow(a);
    checkRow(b);
    if (a == b || m_cols == 0)
        return;
    // swap_ranges needs ranges that do not overlap, which a != b ensures.
    std::swap_ranges(m_cells.begin() + static_cast<std::ptrdiff_t>(a - m_rowLower) * m_cols,
                     m_cells.begin() + static_cast<std::ptrdiff_t>(a - m_rowLower + 1) * m_cols,
                     m_cells.begin() + static_cast<std::ptrdiff_t>(b - m_rowLower) * m_cols);
}

} // namespace zt
