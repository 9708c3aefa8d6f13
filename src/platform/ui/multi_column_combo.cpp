#include "platform/ui/multi_column_combo.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

#include <stdexcept>

namespace zt::ui {

namespace {
// The full text of a row as added, kept on its first cell.
constexpr int RowTextRole = Qt::UserRole + 1;
} // namespace

MultiColumnCombo::MultiColumnCombo(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(0, 1, this))
{
    setModel(m_model);
    // As wide as the widest row. Qt's AdjustToContents would also resize the
    // box by itself a moment after its rows change, over the size its layout
    // gave it: the layout puts it back, and the whole window is laid out and
    // painted twice more. So the width is measured when the box first shows
    // and measured again, through its layout, whenever its rows change.
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    const auto refit = [this] {
        // Nothing to drop while no size has been measured (rows filled in
        // before the box is first laid out).
        if (!m_measured)
            return;
        m_measured = false;
        // Switching the policy drops the measured size and asks the layout anew.
        setSizeAdjustPolicy(QComboBox::AdjustToContents);
        setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, refit);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, refit);
    connect(m_model, &QAbstractItemModel::dataChanged, this, refit);
    connect(m_model, &QAbstractItemModel::modelReset, this, refit);
}

QSize MultiColumnCombo::sizeHint() const
{
    // The box keeps the size it measures here until its rows change.
    m_measured = true;
    return QComboBox::sizeHint();
}

QTreeView *MultiColumnCombo::listView()
{
    // Made the first time the list is opened: most boxes of a window never
    // are, and the view with its pop-up frame is the larger part of a box's
    // making.
    if (!m_view) {
        m_view = new QTreeView(this);
        m_view->setHeaderHidden(true);
        m_view->setRootIsDecorated(false);
        m_view->setItemsExpandable(false);
        m_view->setAllColumnsShowFocus(true);
        m_view->setUniformRowHeights(true);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setView(m_view);
    }
    return m_view;
}

void MultiColumnCombo::addRow(const QString &row)
{
    addRow(row.split(QLatin1Char(';')));
}

void MultiColumnCombo::addRow(const QStringList &columns)
{
    const QStringList parts = columns.isEmpty() ? QStringList{QString()} : columns;
    const QString row = parts.join(QLatin1Char(';'));
    if (parts.size() > m_model->columnCount())
        m_model->setColumnCount(int(parts.size()));
    QList<QStandardItem *> items;
    for (const QString &part : parts) {
        auto *item = new QStandardItem(part);
        item->setEditable(false);
        items << item;
    }
    items.first()->setData(row, RowTextRole);
    const bool wasEmpty = m_model->rowCount() == 0;
    m_model->appendRow(items);
    // QComboBox selects the first row that arrives; the list's own rule is
    // that nothing is selected until a caller selects a row.
    if (wasEmpty)
        setCurrentIndex(-1);
}

void MultiColumnCombo::clearRows()
{
    m_model->removeRows(0, m_model->rowCount());
    setCurrentIndex(-1);
}

int MultiColumnCombo::listCount() const
{
    return m_model->rowCount();
}

QString MultiColumnCombo::list(int row) const
{
    if (row < 0 || row >= listCount())
        throw std::out_of_range("Invalid property array index");
    return m_model->item(row, 0)->data(RowTextRole).toString();
}

QString MultiColumnCombo::column(int row, int col) const
{
    if (row < 0 || row >= listCount())
        throw std::out_of_range("Invalid property array index");
    const QStandardItem *item = m_model->item(row, col);
    return item ? item->text() : QString();
}

void MultiColumnCombo::setListIndex(int row)
{
    if (row < -1 || row >= listCount())
        throw std::out_of_range("Invalid property value");
    setCurrentIndex(row);
}

QString MultiColumnCombo::value() const
{
    const int row = listIndex();
    return row < 0 ? QString() : column(row, m_valueColumn);
}

void MultiColumnCombo::setColWidths(const QString &widths)
{
    m_colWidths = widths;
    // An open list takes the new widths at once; one not yet made, when it opens.
    if (m_view)
        applyColumnWidths();
}

QList<int> MultiColumnCombo::columnPixelWidths() const
{
    QList<int> pixels;
    if (m_colWidths.trimmed().isEmpty() || !m_view)
        return pixels;
    const QFontMetrics fm = m_view->fontMetrics();
    const int charWidth = fm.averageCharWidth();
    const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;
    const QStringList parts = m_colWidths.split(QLatin1Char(';'));
    for (qsizetype c = 0; c < parts.size(); ++c) {
        bool ok = false;
        const double chars = parts[c].trimmed().toDouble(&ok);
        if (!ok || chars <= 0) {
            pixels << 0;
            continue;
        }
        // Room for the cell's own margins on top of the characters, and never
        // less than the widest text of the column: codes in capitals are
        // wider than average characters ("MST" in three of them shows "M...").
        int width = qRound(chars * charWidth) + 2 * charWidth;
        for (int r = 0; c < m_model->columnCount() && r < m_model->rowCount(); ++r)
            if (const QStandardItem *cell = m_model->item(r, int(c)))
                width = std::max(width, fm.horizontalAdvance(cell->text()) + margin);
        pixels << width;
    }
    return pixels;
}

void MultiColumnCombo::applyColumnWidths()
{
    const QList<int> pixels = columnPixelWidths();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (c < pixels.size() && pixels[c] > 0) {
            m_view->setColumnHidden(c, false);
            m_view->setColumnWidth(c, pixels[c]);
        } else if (c < pixels.size()) {
            m_view->setColumnHidden(c, true); // a width of 0 hides the column
        } else {
            m_view->setColumnHidden(c, false);
            m_view->resizeColumnToContents(c);
        }
    }
}

void MultiColumnCombo::showPopup()
{
    listView();
    applyColumnWidths();
    int wanted = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_view->isColumnHidden(c))
            wanted += m_view->columnWidth(c);
    wanted = qMax(wanted + m_view->frameWidth() * 2, m_listBoxWidth);
    m_view->setMinimumWidth(qMax(wanted, width()));
    QComboBox::showPopup();
}

} // namespace zt::ui
