#include "platform/grid/list_focus.h"

#include "platform/grid/frozen_columns_view.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace zt {

namespace {

// The first column of `view` that shows, for a list with no current cell.
int firstShownColumn(const QAbstractItemView &view)
{
    if (const auto *table = qobject_cast<const QTableView *>(&view)) {
        const QHeaderView *header = table->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                return column;
        }
    }
    return 0;
}

// Whether the list acts on `key` with its rows: moving about them, opening
// one, ticking one or finding one by its first letters. Esc, Tab and the
// function keys act on the window and never wait for the rows.
bool actsOnRows(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select: return true;
    default: return !key.text().isEmpty() && key.text().front().isPrint();
    }
}

class ListKeys final : public QObject
{
public:
    ListKeys(QAbstractItemView &view, std::function<void()> waitForRows, HomeEndKeys homeEnd)
        : QObject(&view), m_view(view), m_waitForRows(std::move(waitForRows)), m_homeEnd(homeEnd)
    {
        view.installEventFilter(this);
        if (QAbstractItemModel *model = view.model()) {
            connect(model, &QAbstractItemModel::modelReset, this, &ListKeys::standOnARow);
            connect(model, &QAbstractItemModel::rowsInserted, this, &ListKeys::standOnARow);
        }
    }

    // A list that had the focus before it had rows stands on its first row
    // once they are in, as a list given the focus with its rows does: where
    // a list stands, and so where Down takes it, does not hang on how fast
    // its rows were read.
    void standOnARow()
    {
        if (!m_view.hasFocus() || m_view.currentIndex().isValid() || !m_view.selectionModel())
            return;
        QAbstractItemModel *model = m_view.model();
        if (!model || model->rowCount(m_view.rootIndex()) == 0)
            return;
        m_view.selectionModel()->setCurrentIndex(model->index(0, firstShownColumn(m_view), m_view.rootIndex()),
                                                 QItemSelectionModel::NoUpdate);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_view || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_waitForRows && actsOnRows(*key)) {
            m_waitForRows();
            standOnARow();
        }
        if (m_homeEnd != HomeEndKeys::FirstAndLastRow || (key->key() != Qt::Key_Home && key->key() != Qt::Key_End)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QAbstractItemModel *model = m_view.model();
        const int rows = model ? model->rowCount(m_view.rootIndex()) : 0;
        if (rows > 0) {
            const QModelIndex current = m_view.currentIndex();
            const int column = current.isValid() ? current.column() : firstShownColumn(m_view);
            const QModelIndex to = model->index(key->key() == Qt::Key_Home ? 0 : rows - 1, column, m_view.rootIndex());
            m_view.setCurrentIndex(to);
            m_view.scrollTo(to);
        }
        return true;
    }

private:
    QAbstractItemView &m_view;
    std::function<void()> m_waitForRows;
    HomeEndKeys m_homeEnd;
};

} // namespace

void LeaveListOnTab(QAbstractItemView &view)
{
    if (auto *grid = qobject_cast<FrozenColumnsView *>(view.parentWidget())) {
        grid->frozenView()->setTabKeyNavigation(false);
        grid->mainView()->setTabKeyNavigation(false);
        return;
    }
    view.setTabKeyNavigation(false);
}

void FocusList(QAbstractItemView &view, std::function<void()> waitForRows, HomeEndKeys homeEnd)
{
    LeaveListOnTab(view);
    // A list given the keys again (its window built anew) keeps one handler.
    const QObjectList children = view.children();
    for (QObject *child : children)
        if (dynamic_cast<ListKeys *>(child))
            delete child;
    new ListKeys(view, std::move(waitForRows), homeEnd);
    view.setFocus(Qt::OtherFocusReason);
}

} // namespace zt
