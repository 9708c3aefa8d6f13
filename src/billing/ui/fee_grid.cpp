/*
 * Backs a grid with five adjacent fee columns that is filled in from the keyboard, so that
 * finishing one fee leads on to the next, across row ends. The delegate catches Enter and the
 * arrow keys in the open editor, commits the text and asks for the editor to be closed. The commit
 * reaches the model, which hands the text to a store callback that may refuse it. The view then
 * decides where the cursor goes: by the arrow the delegate left in it, by the close hint, or
 * nowhere after a refusal.
 */
#include "billing/ui/fee_grid.h"

#include "core/money_text.h"
#include "platform/grid/cell_editor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace zt::billing {

FeeGridModel::FeeGridModel(int firstFee, Store store, QObject *parent)
    : GridArrayModel(parent), m_first(firstFee), m_store(std::move(store))
{ }

QVariant FeeGridModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = GridArrayModel::data(index, role);
    // Only the display text of the fee columns gets commas; with a first fee column of 2 those are
    // columns 2 to 6. Other roles get the value as the base model gives it.
    if (role != Qt::DisplayRole || index.column() < m_first || index.column() >= m_first + 5)
        return value;
    return AddThousandsCommas(value.toString());
}

bool FeeGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The store takes array positions, not the model's row and column. When it returns false, no
    // change is signalled.
    if (!m_store(arrayRow(index.row()), arrayColumn(index.column()), value.toString()))
        return false;
    emit dataChanged(index, index);
    return true;
}

FeeCellDelegate::FeeCellDelegate(Arrow arrow, QObject *parent) : CellDelegate(parent), m_arrow(std::move(arrow))
{ }

bool FeeCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter ends the entry as Tab does, here and now: left to the line
        // edit it would go on to the grid (which moved on by itself) while
        // the commit waited in the queue and moved on a second time.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
        const bool left = key->key() == Qt::Key_Left, right = key->key() == Qt::Key_Right;
        if ((left || right) && key->modifiers() == Qt::NoModifier) {
            // An empty editor counts as wholly selected too, so an arrow leaves it at once. With
            // "125" and nothing selected, Right leaves only from position 3 and Left only from 0;
            // elsewhere the key moves within the text.
            const bool whole = editor->selectedText() == editor->text();
            const bool atEnd =
                !editor->hasSelectedText() && editor->cursorPosition() == (left ? 0 : int(editor->text().size()));
            if (whole || atEnd) {
                // The arrow must be noted before closeEditor is emitted, since the view reads it
                // while closing.
                m_arrow(key->key());
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
    }
    return CellDelegate::eventFilter(object, event);
}

FeeGridView::FeeGridView(int firstFee, QWidget *parent) : QTableView(parent), m_first(firstFee)
{
    // The view does not take ownership of a delegate set on it; the parent given here does.
    setItemDelegate(new FeeCellDelegate([this](int key) { m_arrow = key; }, this));
}

QModelIndex FeeGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex at = currentIndex();
    if (at.isValid() && modifiers == Qt::NoModifier && (action == MoveLeft || action == MoveRight)) {
        const int row = at.row(), col = at.column(), rows = model()->rowCount();
        // With fee columns 2 to 6, Left from row 3, column 2 goes to row 2, column 6.
        if (action == MoveLeft && col == m_first && row > 0)
            return model()->index(row - 1, m_first + 4);
        if (action == MoveRight && col == m_first + 4 && row + 1 < rows)
            return model()->index(row + 1, m_first);
        return QTableView::moveCursor(action, modifiers);
    }
    if (!at.isValid() || (action != MoveNext && action != MovePrevious))
        return QTableView::moveCursor(action, modifiers);
    const int last = m_first + 4, rows = model()->rowCount();
    int row = at.row(), col = at.column();
    // Next from left of the fees enters at the first fee, and past the last fee it drops a row.
    // Where no row follows, the cursor stays put.
    if (action == MoveNext) {
        if (col < m_first)
            col = m_first;
        else if (col < last)
            ++col;
        else if (row + 1 < rows)
            ++row, col = m_first;
    } else {
        if (col > last)
            col = last;
        else if (col > m_first)
            --col;
        else if (row > 0)
            --row, col = last;
    }
    return model()->index(row, col);
}

void FeeGridView::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on as Tab does once the cell is stored.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
        return;
    }
    QTableView::keyPressEvent(event);
}

void FeeGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Taken and cleared on every close, so that an arrow from a refused entry cannot steer a later
    // one.
    const int arrow = std::exchange(m_arrow, 0);
    // A refused entry keeps the cursor in its cell, the entry selected to correct.
    if (property("refused").toBool()) {
        setProperty("refused", false);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Reopening waits for the event loop, so the closing of the old editor is done with first.
        QTimer::singleShot(0, this, [this] { EditCellAgain(*this, currentIndex()); });
        return;
    }
    if (arrow) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex next = moveCursor(arrow == Qt::Key_Left ? MoveLeft : MoveRight, Qt::NoModifier);
        if (next.isValid() && next != currentIndex())
            setCurrentIndex(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

} // namespace zt::billing
