/*
 * Serves the cells of an array to Qt views straight from that array, with no copy of its own, so
 * row and column counts are always the array's current ones. View positions count from 0 and are
 * shifted by the array's lower bounds before a cell is read or written. Captions, alignment,
 * editability and the tick flag live apart from the array, in a hash keyed by array column; each
 * setter updates the hash and then has the views repaint that column. Changes of shape must run
 * between Qt's begin and end calls, since views read the counts live.
 */
#include "platform/grid/grid_array_model.h"

namespace zt {

namespace {

bool isTicked(const QVariant &v)
{
    // Empty and Null cells count as unticked before any conversion is tried.
    if (isGridEmpty(v) || isGridNull(v))
        return false;
    return v.toBool();
}

} // namespace

GridArrayModel::GridArrayModel(QObject *parent) : QAbstractTableModel(parent)
{ }

GridArrayModel::GridArrayModel(GridArray *array, QObject *parent) : QAbstractTableModel(parent), m_array(array)
{ }

void GridArrayModel::setArray(GridArray *array)
{
    // Only the array is swapped: column settings stay and apply to the same column numbers of the
    // new one.
    beginResetModel();
    m_array = array;
    endResetModel();
}

void GridArrayModel::reload()
{
    beginResetModel();
    endResetModel();
}

void GridArrayModel::reloadRow(int arrayRow)
{
    // With a lower bound of 1, array row 3 is view row 2. A row outside the array is ignored, and
    // so is an array without columns, which has no last cell to name.
    const int r = viewRow(arrayRow);
    if (r >= 0 && r < rowCount() && columnCount() > 0)
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

void GridArrayModel::setColumnCaption(int arrayColumn, const QString &caption)
{
    m_columns[arrayColumn].caption = caption;
    columnChanged(arrayColumn);
}

void GridArrayModel::setColumnEditable(int arrayColumn, bool editable)
{
    m_columns[arrayColumn].editable = editable;
    columnChanged(arrayColumn);
}

void GridArrayModel::setColumnAlignment(int arrayColumn, Qt::Alignment alignment)
{
    m_columns[arrayColumn].alignment = alignment;
    columnChanged(arrayColumn);
}

void GridArrayModel::setTickColumn(int arrayColumn, bool tick)
{
    m_columns[arrayColumn].tick = tick;
    columnChanged(arrayColumn);
}

// A setting may be given before there is an array, or for a column it lacks: it is kept in the
// hash and nothing is signalled.
void GridArrayModel::columnChanged(int arrayColumn)
{
    const int c = viewColumn(arrayColumn);
    if (c < 0 || c >= columnCount())
        return;
    emit headerDataChanged(Qt::Horizontal, c, c);
    if (rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

// Without an array the lower bound counts as 0, so positions pass through unshifted.
int GridArrayModel::arrayRow(int viewRow) const
{
    return (m_array ? m_array->rowLower() : 0) + viewRow;
}

int GridArrayModel::arrayColumn(int viewColumn) const
{
    return (m_array ? m_array->colLower() : 0) + viewColumn;
}

int GridArrayModel::viewRow(int arrayRow) const
{
    return arrayRow - (m_array ? m_array->rowLower() : 0);
}

int GridArrayModel::viewColumn(int arrayColumn) const
{
    return arrayColumn - (m_array ? m_array->colLower() : 0);
}

int GridArrayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_array ? 0 : m_array->rowCount();
}

int GridArrayModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_array ? 0 : m_array->columnCount();
}

QVariant GridArrayModel::data(const QModelIndex &index, int role) const
{
    // Without an array the row count is 0 and every index fails here, so m_array needs no null
    // test further down.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int col = arrayColumn(index.column());
    const Column setup = column(col);
    const QVariant &value = m_array->value(arrayRow(index.row()), col);
    switch (role) {
    case Qt::DisplayRole:
        // A tick column gives no text, so that its check box stands alone.
        if (setup.tick || isGridEmpty(value) || isGridNull(value))
            return {};
        return value;
    case Qt::EditRole: return isGridNull(value) ? QVariant() : value;
    case Qt::CheckStateRole:
        // An invalid value, unlike Qt::Unchecked, tells the view to draw no check box at all.
        if (!setup.tick)
            return {};
        return isTicked(value) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return int(setup.alignment.toInt());
    default: return {};
    }
}

// Tick columns accept only the check state and other columns only an edited value. The editable
// setting is not consulted here, only in flags(), so code can also write to a read-only column.
bool GridArrayModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int col = arrayColumn(index.column());
    const Column setup = column(col);
    QVariant stored;
    if (role == Qt::CheckStateRole && setup.tick) {
        // Stored as a bool; a partially checked state becomes false.
        stored = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole && !setup.tick) {
        stored = value;
    } else {
        return false;
    }
    m_array->setValue(arrayRow(index.row()), col, stored);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags GridArrayModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Column setup = column(arrayColumn(index.column()));
    if (setup.editable)
        f |= setup.tick ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant GridArrayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        const Column setup = column(arrayColumn(section));
        if (role == Qt::DisplayRole)
            return setup.caption;
        if (role == Qt::TextAlignmentRole)
            return int(setup.alignment.toInt());
        return {};
    }
    // Row headings come from Qt's default, which numbers them from 1 whatever the array's lower
    // bound.
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool GridArrayModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (!m_array || parent.isValid() || count < 1 || row < 0 || row > rowCount())
        return false;
    // Announced before the array grows, in view rows: with lower bound 1 and 5 rows, insertRows(5,
    // 2) announces rows 5 to 6 and inserts at array row 6, the end.
    beginInsertRows({}, row, row + count - 1);
    m_array->insertRows(arrayRow(row), count);
    endInsertRows();
    return true;
}

bool GridArrayModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The last row may be included: with 5 rows, row 3 and count 2 pass, as 3 + 2 is not above 5.
    if (!m_array || parent.isValid() || count < 1 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_array->removeRows(arrayRow(row), count);
    endRemoveRows();
    return true;
}

} // namespace zt
