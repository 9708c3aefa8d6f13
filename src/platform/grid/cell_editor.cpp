/*
 * Tracks for each open cell editor whether the user has changed it, and keeps its text selected
 * whole until then. setEditorData clears the typed mark, shows the value and then connects the
 * signals that set the mark; setModelData later reads it to choose between storeTyped and
 * leftUntyped. The mark is a dynamic property of the editor widget, so the const delegate holds no
 * state per cell and the free functions can read or set it too.
 */
#include "platform/grid/cell_editor.h"

#include "platform/ui/typing_limit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace zt {

namespace {

const char kFilterName[] = "wholeTextOnClick";
const char kTyped[] = "cellEditorTyped";
const char kWatched[] = "cellEditorWatched";

// Notes in `editor` when the user types into it or picks an entry of its list.
void watchTyping(QWidget &editor)
{
    // One editor can be filled more than once while it is open; this second property keeps the
    // signals from being connected again each time.
    if (editor.property(kWatched).toBool())
        return;
    editor.setProperty(kWatched, true);
    QWidget *target = &editor;
    const auto typed = [target] { target->setProperty(kTyped, true); };
    if (auto *combo = qobject_cast<QComboBox *>(&editor)) {
        // activated and textEdited come only from the user's own actions, not from setCurrentIndex
        // or setText, so filling the editor from the model does not count as typing.
        QObject::connect(combo, &QComboBox::activated, combo, typed);
        if (QLineEdit *line = combo->lineEdit())
            QObject::connect(line, &QLineEdit::textEdited, combo, typed);
    } else if (auto *line = qobject_cast<QLineEdit *>(&editor)) {
        QObject::connect(line, &QLineEdit::textEdited, line, typed);
    }
}

// Child of the line edit it filters, so it goes with it; its object name is how
// SelectWholeTextUntilTyped finds one already in place.
class WholeTextOnClick final : public QObject
{
public:
    explicit WholeTextOnClick(QLineEdit &editor) : QObject(&editor), m_editor(editor)
    {
        setObjectName(QLatin1String(kFilterName));
        editor.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_editor || m_editor.isModified())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Both are needed: a move reports no button() and shows the held one in buttons(),
            // while a release names the left button in button() but no longer in buttons().
            if (!((mouse->button() | mouse->buttons()) & Qt::LeftButton))
                return false;
            if (event->type() == QEvent::MouseButtonPress && !m_editor.hasFocus())
                m_editor.setFocus(Qt::MouseFocusReason);
            // Consuming the event keeps the line edit from placing its cursor, which would drop
            // the selection.
            m_editor.selectAll();
            return true;
        }
        default: return false;
        }
    }

private:
    QLineEdit &m_editor;
};

} // namespace

void SelectWholeTextUntilTyped(QLineEdit &editor)
{
    if (!editor.findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly))
        new WholeTextOnClick(editor);
}

void EditCellAgain(QAbstractItemView &view, const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return;
    if (view.currentIndex() != index)
        view.setCurrentIndex(index);
    // The view hands out the editor open on a cell as the cell's widget.
    if (!view.indexWidget(index))
        view.edit(index);
}

bool CellEditorTyped(const QWidget &editor)
{
    return editor.property(kTyped).toBool();
}

void MarkCellEditorTyped(QWidget &editor)
{
    editor.setProperty(kTyped, true);
}

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        limitTyping(*line, index);
    return editor;
}

void CellDelegate::limitTyping(QLineEdit &editor, const QModelIndex &index)
{
    const int limit = index.data(CellTypingLimitRole).toInt();
    if (limit > 0)
        ui::LimitTyping(&editor, limit);
}

void CellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Not typed into, unless showValue() shows an entry of the user's again.
    editor->setProperty(kTyped, false);
    showValue(editor, index);
    watchTyping(*editor);
    QLineEdit *line = qobject_cast<QLineEdit *>(editor);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        line = combo->lineEdit();
    if (line) {
        // The click filter stands aside once the text is modified, so this arms it again. It is
        // separate from the typed mark: a refused entry marked typed by showValue is still
        // selected whole, yet still goes to storeTyped.
        line->setModified(false);
        line->selectAll();
        SelectWholeTextUntilTyped(*line);
    }
}

void CellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (CellEditorTyped(*editor))
        storeTyped(editor, model, index);
    else
        leftUntyped(editor, index);
}

void CellDelegate::showValue(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::storeTyped(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QStyledItemDelegate::setModelData(editor, model, index);
}

void CellDelegate::leftUntyped(QWidget *, const QModelIndex &) const
{ }

} // namespace zt
