#pragma once
// GridArray: the two-dimensional array of variants behind the unbound grids
// and the list arguments that dialogs take and give. Rows and columns each
// run from a lower to an upper bound of the caller's choosing (selection
// grids number rows from 1, loaded lists from 0); an array without rows has
// an upper row bound one below its lower one.
//
// A cell holds a QVariant: an invalid QVariant is Empty (a new cell), a valid
// but null one (gridNull(), or a typed null from a query) is Null.
#include <QVariant>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zt {

// Thrown when a row or column lies outside the array's bounds, or bounds are
// asked for that cannot hold (upper more than one below lower). Carries the
// run-time error number 9, "Subscript out of range".
class GridRangeError : public std::out_of_range
{
public:
    explicit GridRangeError(const std::string &what) : std::out_of_range(what) { }
    static constexpr int Number = 9;
    int number() const { return Number; }
};

// The Null cell value (distinct from Empty and from the empty text).
QVariant gridNull();
// True for a cell that holds nothing at all (never written).
inline bool isGridEmpty(const QVariant &v)
{
    return !v.isValid();
}
// True for a Null cell.
inline bool isGridNull(const QVariant &v)
{
    return v.isValid() && v.isNull();
}

class GridArray
{
public:
    // An array without rows or columns (rows 0 to -1, columns 0 to -1).
    GridArray() = default;
    // An array of Empty cells with the given bounds; throws GridRangeError
    // when an upper bound is more than one below its lower bound.
    GridArray(int rowLower, int rowUpper, int colLower, int colUpper);

    // Copies are independent; a move takes the cells and leaves the source
    // an array without rows or columns.
    GridArray(const GridArray &) = default;
    GridArray &operator=(const GridArray &) = default;
    GridArray(GridArray &&other) noexcept { *this = std::move(other); }
    GridArray &operator=(GridArray &&other) noexcept
    {
        if (this != &other) {
            m_rowLower = std::exchange(other.m_rowLower, 0);
            m_rows = std::exchange(other.m_rows, 0);
            m_colLower = std::exchange(other.m_colLower, 0);
            m_cols = std::exchange(other.m_cols, 0);
            m_cells = std::move(other.m_cells);
            other.m_cells.clear();
        }
        return *this;
    }

    // Re-dimensions to the new bounds, keeping the value of every cell whose
    // (row, column) lies inside both the old and the new bounds; new cells
    // are Empty. Throws GridRangeError on impossible bounds.
    void redim(int rowLower, int rowUpper, int colLower, int colUpper);
    // Sets the row bounds only, keeping the columns (same rules as redim).
    void redimRows(int rowLower, int rowUpper);

    int rowLower() const { return m_rowLower; }
    int rowUpper() const { return m_rowLower + m_rows - 1; }
    int colLower() const { return m_colLower; }
    int colUpper() const { return m_colLower + m_cols - 1; }
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    bool hasRows() const { return m_rows > 0; }

    // Bounds and count by dimension as the callers name them: 1 rows,
    // 2 columns. Throws GridRangeError for any other dimension.
    int lowerBound(int dimension) const;
    int upperBound(int dimension) const;
    int count(int dimension) const;

    // The cell at (row, column); throws GridRangeError outside the bounds.
    const QVariant &value(int row, int column) const;
    void setValue(int row, int column, const QVariant &value);

    // Inserts count Empty rows before row (rowUpper() + 1 appends); later
    // rows move down and the upper row bound grows by count.
    void insertRows(int row, int count = 1);
    // Removes count rows from row on; later rows move up and the upper row
    // bound shrinks by count. Throws GridRangeError when a row is missing.
    void removeRows(int row, int count = 1);
    // Exchanges two whole rows.
    void swapRows(int a, int b);

    bool operator==(const GridArray &) const = default;

private:
    std::size_t indexOf(int row, int column) const;
    void checkRow(int row) const;

    int m_rowLower = 0;
    int m_rows = 0;
    int m_colLower = 0;
    int m_cols = 0;
    std::vector<QVariant> m_cells; // row after row
};

} // namespace zt
