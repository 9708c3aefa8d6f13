/*
 * Two event filters act on key presses before the widget they are meant for. One sits on the
 * application object and picks out the keys of a single window, because a filter on the window
 * itself would see a key only after the focused control had passed it on. The other sits on each
 * listed control. Both are children of the widget they serve, so Qt deletes them along with it.
 */
#include "settings/dialog_keys.h"

#include "shell/help_about.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zt::settings {

namespace {

class WindowKeys : public QObject
{
public:
    WindowKeys(QWidget *window, std::function<void()> close)
        : QObject(window), m_window(window), m_close(std::move(close))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // The application filter also sees events for objects that are not widgets, such as the
        // QWindow that gets a key first, and for other windows; those pass untouched.
        if (!widget || widget->window() != m_window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad keys carry KeypadModifier, which would otherwise make the exact comparisons below
        // fail.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool closeKey = (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
                              (key->key() == Qt::Key_C && mods == Qt::AltModifier);
        const bool helpKey = key->key() == Qt::Key_F1 && mods == Qt::NoModifier;
        if (!closeKey && !helpKey)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Keep the button mnemonics (Alt+C is "&Cancel") from taking the key.
            event->accept();
            // Once the override is accepted, Qt sends the same key as a KeyPress, which comes back
            // through this filter and runs the action, so it runs once.
            return true;
        }
        if (closeKey)
            m_close();
        else
            ShowHelpFor(widget);
        return true;
    }

private:
    QWidget *m_window;
    std::function<void()> m_close;
};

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
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // The next control that Tab would reach: enabled, shown, taking focus by Tab.
        for (QWidget *next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain()) {
            // The focus policy is a bit mask: Qt::StrongFocus contains the TabFocus bit and
            // passes, Qt::ClickFocus does not.
            if (next->window() == widget->window() && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
                next->isVisible()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        // The key is swallowed even when no other control qualified and the focus stayed put.
        return true;
    }
};

} // namespace

void InstallEnterMovesFocus(std::initializer_list<QWidget *> controls)
{
    for (QWidget *control : controls)
        control->installEventFilter(new EnterMovesFocus(control));
}

void InstallWindowKeys(QWidget *window, std::function<void()> close)
{
    qApp->installEventFilter(new WindowKeys(window, std::move(close)));
}

} // namespace zt::settings
