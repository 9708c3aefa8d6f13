/*
 * Swallows a plain Enter press on each listed control and walks Qt's focus chain to pass the focus
 * on, with one filter object per control.
 */
#include "platform/ui/enter_moves_focus.h"

#include <QKeyEvent>
#include <QWidget>

namespace zt::ui {

namespace {

class EnterMovesFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that bit is masked out; Enter with Shift,
        // Ctrl or Alt goes through untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // The next control that Tab would reach: enabled, shown, taking focus by Tab.
        for (QWidget *next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain()) {
            if (next->window() == widget->window() && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled()
                && next->isVisible()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        // Taken even when the walk came round to `widget` without finding a control, so the
        // dialog's default button never sees it.
        return true;
    }
};

} // namespace

void InstallEnterMovesFocus(std::initializer_list<QWidget *> controls)
{
    // Each filter is its control's child and is deleted with it; no pointer may be null.
    for (QWidget *control : controls)
        control->installEventFilter(new EnterMovesFocus(control));
}

} // namespace zt::ui
