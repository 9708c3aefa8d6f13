/*
 * Serves the registrants held in a RegistrantRun to a Qt table view, without copying them. Reads
 * and the import flip go straight to the run's array, so the run must outlive the model. Code that
 * changes the array from outside has to call reload() afterwards, or attached views keep showing
 * what they had. Captions, widths, alignment and underlining come from one table indexed by column
 * number; the marked heading is the only state the model keeps itself.
 */
#include "registration/online/ui/registrant_grid_model.h"

#include "core/date_text.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace zt::online {

namespace {

// One entry per grid column. The position in kColumns is the column number, so the entries must
// stay in the order of the Grid constants that data() compares against.
struct Column
{
    const char *caption;
    int twips;
    Qt::Alignment align;
    bool underlined;
};

// clang-format off
const Column kColumns[kGridLastColumn + 1] = {
    {"Import", 600, Qt::AlignCenter, false},
    {"Last Name", 1500, Qt::AlignLeft | Qt::AlignVCenter, true},
    {"First Name", 1000, Qt::AlignLeft | Qt::AlignVCenter, false},
    {"Middle", 800, Qt::AlignCenter, false},
    {"Preferred Name", 1000, Qt::AlignLeft | Qt::AlignVCenter, false},
    {"Gen", 450, Qt::AlignCenter, false},
    {"Birth Date", 1200, Qt::AlignRight | Qt::AlignVCenter, true},
    {"Facility", 650, Qt::AlignCenter, false},
    {"Date Signed Up", 2000, Qt::AlignRight | Qt::AlignVCenter, false},
    {"Exist", 500, Qt::AlignCenter, false},
};
// clang-format on

bool truthy(const QVariant &v)
{
    return v.isValid() && !v.isNull() && v.toBool();
}

} // namespace

RegistrantGridModel::RegistrantGridModel(RegistrantRun &run, QObject *parent) : QAbstractTableModel(parent), m_run(run)
{ }

// The reset has nothing between its two calls because the array has already changed by then; the
// pair only makes views drop their cached state, including the selection, and ask again.
void RegistrantGridModel::reload()
{
    beginResetModel();
    endResetModel();
}

void RegistrantGridModel::SetHeaderColor(int column)
{
    // The old column is needed as well, since its mark must be erased. Moving from column 1 to
    // column 6 announces headings 1 to 6 in one signal.
    const int previous = m_marked;
    m_marked = column;
    emit headerDataChanged(Qt::Horizontal, qMin(previous, column), qMax(previous, column));
}

// Rows outside the run are ignored, so a click that hit no row can be passed on as -1.
void RegistrantGridModel::flipImport(int row)
{
    if (row < 0 || row >= m_run.RegRowCount)
        return;
    m_run.RegGridArray.setValue(row, GridImport, !truthy(m_run.RegGridArray.value(row, GridImport)));
    emit dataChanged(index(row, GridImport), index(row, GridImport));
}

int RegistrantGridModel::columnTwips(int column)
{
    return column >= 0 && column <= kGridLastColumn ? kColumns[column].twips : 0;
}

// The table is flat: a valid parent is a cell, and cells have no children.
int RegistrantGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_run.RegRowCount;
}

int RegistrantGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kGridLastColumn + 1;
}

QVariant RegistrantGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_run.RegRowCount)
        return {};
    const int c = index.column();
    const QVariant &v = m_run.RegGridArray.value(index.row(), c);
    const bool tick = c == GridImport || c == GridExist;
    switch (role) {
    case Qt::DisplayRole:
        // Tick columns give no text, otherwise the raw value would be drawn beside the check box.
        if (tick)
            return {};
        // A birth date that cannot be read as a date falls through to the stored text, so the user
        // still sees what was sent.
        if (c == GridBirthDate) {
            const QDate d = ServiceDate(m_run.gridText(index.row(), c));
            if (d.isValid())
                return FormatShortDate(d);
        }
        return m_run.gridText(index.row(), c);
    case Qt::CheckStateRole:
        if (tick)
            return truthy(v) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: return QVariant(kColumns[c].align);
    case Qt::BackgroundRole:
        if (c == GridExist && truthy(v))
            return QBrush(QColor(255, 192, 192));
        return {};
    default: return {};
    }
}

QVariant RegistrantGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > kGridLastColumn)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return QString::fromLatin1(kColumns[section].caption);
    case Qt::BackgroundRole: return section == m_marked ? QVariant(QBrush(QColor(255, 255, 0))) : QVariant();
    case Qt::FontRole:
        if (kColumns[section].underlined) {
            QFont f;
            f.setUnderline(true);
            return f;
        }
        return {};
    default: return {};
    }
}

Qt::ItemFlags RegistrantGridModel::flags(const QModelIndex &index) const
{
    // No cell is edited in place: the window flips the "Import" tick itself,
    // so that one action flips it exactly once.
    return QAbstractTableModel::flags(index);
}

} // namespace zt::online
