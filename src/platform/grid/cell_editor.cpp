#include "platform/grid/cell_editor.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace zt {

namespace {

const char kFilterName[] = "wholeTextOnClick";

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
            if (!((mouse->button() | mouse->buttons()) & Qt::LeftButton))
                return false;
            if (event->type() == QEvent::MouseButtonPress && !m_editor.hasFocus())
                m_editor.setFocus(Qt::MouseFocusReason);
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

} // namespace zt
