#include "platform/grid/frozen_columns_view.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

namespace zt {

namespace {

// One pane of the grid. Its heading row is as tall as the other pane's, so
// that the rows of both start at one height whatever their headings hold
// (a heading font of its own, a taller caption).
class PaneView final : public QTableView
{
public:
    using QTableView::QTableView;
    void setPartner(PaneView *partner) { m_partner = partner; }

    // A row asked for right after the list changed (an account added at its
    // end) is scrolled to within the list's new length: both views take
    // their pending layout, and with it their new scroll ranges, first.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override
    {
        executeDelayedItemsLayout();
        if (m_partner)
            m_partner->executeDelayedItemsLayout();
        QTableView::scrollTo(index, hint);
    }

protected:
    // Where Tab leaves the grid (no Tab from cell to cell), the other pane is
    // part of the same grid and no stop on the way to the next control.
    bool focusNextPrevChild(bool next) override
    {
        if (tabKeyNavigation() || !m_partner)
            return QTableView::focusNextPrevChild(next);
        const Qt::FocusPolicy kept = m_partner->focusPolicy();
        m_partner->setFocusPolicy(Qt::ClickFocus);
        const bool moved = QTableView::focusNextPrevChild(next);
        m_partner->setFocusPolicy(kept);
        return moved;
    }

    void updateGeometries() override
    {
        if (m_partner) {
            QHeaderView *own = horizontalHeader();
            QHeaderView *other = m_partner->horizontalHeader();
            const int height = std::max(own->sizeHint().height(), other->sizeHint().height());
            own->setMinimumHeight(height);
            if (other->minimumHeight() != height) {
                other->setMinimumHeight(height);
                m_partner->updateGeometries();
            }
        }
        QTableView::updateGeometries();
    }

private:
    PaneView *m_partner = nullptr;
};

} // namespace

FrozenColumnsView::FrozenColumnsView(QWidget *parent)
    : QWidget(parent), m_frozenView(new PaneView(this)), m_mainView(new PaneView(this))
{
    static_cast<PaneView *>(m_frozenView)->setPartner(static_cast<PaneView *>(m_mainView));
    static_cast<PaneView *>(m_mainView)->setPartner(static_cast<PaneView *>(m_frozenView));
    m_frozenView->setObjectName(QStringLiteral("frozenView"));
    m_mainView->setObjectName(QStringLiteral("mainView"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_frozenView);
    layout->addWidget(m_mainView, 1);

    // The left view scrolls only with the right one; its own vertical bar is
    // hidden (its horizontal one follows the right view's, below).
    m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_mainView->verticalHeader()->hide();
    m_frozenView->hide();

    QScrollBar *mainRows = m_mainView->verticalScrollBar();
    QScrollBar *frozenRows = m_frozenView->verticalScrollBar();
    connect(mainRows, &QScrollBar::valueChanged, frozenRows, &QScrollBar::setValue);
    connect(frozenRows, &QScrollBar::valueChanged, mainRows, &QScrollBar::setValue);
    // Each view sets its scroll range when it lays itself out, the two not
    // at the same moment: a position taken while the other's range was still
    // shorter was cut to that range. Once a range changes the left view
    // takes the right one's position again.
    connect(mainRows, &QScrollBar::rangeChanged, this, &FrozenColumnsView::alignRows);
    connect(frozenRows, &QScrollBar::rangeChanged, this, &FrozenColumnsView::alignRows);
    // Both views must be as tall inside, or they scroll over different
    // ranges and the left one stops short at the end of the list: while the
    // right view has a horizontal scroll bar, the left one has one too
    // (empty, its columns always fit).
    connect(m_mainView->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int min, int max) {
        m_frozenView->setHorizontalScrollBarPolicy(max > min ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    });
    // Rows keep one height in both views.
    connect(m_frozenView->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_mainView->setRowHeight(row, size); });
    connect(m_frozenView->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int, int, int) { fitFrozenWidth(); });
    // The row numbers' width is known only once the header lays itself out
    // (and grows with the number of rows): the left view follows it.
    connect(m_frozenView->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] { fitFrozenWidth(); });
}

FrozenColumnsView::~FrozenColumnsView()
{
    // The panes go one after the other: neither lays itself out by the other on the way.
    static_cast<PaneView *>(m_frozenView)->setPartner(nullptr);
    static_cast<PaneView *>(m_mainView)->setPartner(nullptr);
    // The views are deleted after this object is no longer a FrozenColumnsView;
    // their headers must not call back into it on the way.
    for (QObject *sender : {static_cast<QObject *>(m_frozenView->verticalHeader()),
                            static_cast<QObject *>(m_frozenView->horizontalHeader()),
                            static_cast<QObject *>(m_mainView->verticalScrollBar()),
                            static_cast<QObject *>(m_mainView->horizontalScrollBar()),
                            static_cast<QObject *>(m_frozenView->verticalScrollBar())})
        disconnect(sender, nullptr, this, nullptr);
    if (QAbstractItemModel *m = m_mainView->model())
        disconnect(m, nullptr, this, nullptr);
}

void FrozenColumnsView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = m_mainView->model())
        disconnect(old, nullptr, this, nullptr);
    QItemSelectionModel *oldShared = m_mainView->selectionModel();
    m_mainView->setModel(model);
    m_frozenView->setModel(model);
    if (model) {
        // One selection and one current cell for both views.
        QItemSelectionModel *frozenOwn = m_frozenView->selectionModel();
        m_frozenView->setSelectionModel(m_mainView->selectionModel());
        if (frozenOwn && frozenOwn != m_mainView->selectionModel())
            frozenOwn->deleteLater();
    }
    if (oldShared && oldShared != m_mainView->selectionModel() && oldShared != m_frozenView->selectionModel())
        oldShared->deleteLater();
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumnsView::applyColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumnsView::applyColumns);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &FrozenColumnsView::applyColumns);
        connect(model, &QAbstractItemModel::layoutChanged, this, &FrozenColumnsView::applyColumns);
    }
    applyColumns();
}

QAbstractItemModel *FrozenColumnsView::model() const
{
    return m_mainView->model();
}

void FrozenColumnsView::setFrozenColumnCount(int count)
{
    m_frozen = std::max(0, count);
    applyColumns();
}

void FrozenColumnsView::setColumnHidden(int column, bool hidden)
{
    if (hidden)
        m_hidden.insert(column);
    else
        m_hidden.remove(column);
    applyColumns();
}

void FrozenColumnsView::applyColumns()
{
    const QAbstractItemModel *m = model();
    const int columns = m ? m->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        const bool frozen = c < m_frozen;
        m_frozenView->setColumnHidden(c, !frozen || m_hidden.contains(c));
        m_mainView->setColumnHidden(c, frozen || m_hidden.contains(c));
    }
    m_frozenView->setVisible(m_frozen > 0);
    fitFrozenWidth();
}

void FrozenColumnsView::alignRows()
{
    QScrollBar *frozenRows = m_frozenView->verticalScrollBar();
    const int position = m_mainView->verticalScrollBar()->value();
    if (frozenRows->value() != position)
        frozenRows->setValue(position);
}

void FrozenColumnsView::fitFrozenWidth()
{
    const QHeaderView *rows = m_frozenView->verticalHeader();
    int width = rows->isVisibleTo(m_frozenView) ? std::max(rows->width(), rows->sizeHint().width()) : 0;
    const QAbstractItemModel *m = model();
    const int columns = m ? std::min(m_frozen, m->columnCount()) : 0;
    for (int c = 0; c < columns; ++c)
        if (!m_frozenView->isColumnHidden(c))
            width += m_frozenView->columnWidth(c);
    m_frozenView->setFixedWidth(width + 2 * m_frozenView->frameWidth());
}

} // namespace zt
