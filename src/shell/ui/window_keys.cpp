#include "shell/ui/window_keys.h"

#include "shell/ui/help_about.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zt {

namespace {

class WindowKeys : public QObject
{
public:
    WindowKeys(QWidget *window, std::function<void()> close, WindowKeySet keys)
        : QObject(window), m_window(window), m_close(std::move(close)), m_keys(keys)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only keys meant for this window: a dialog opened over it has its own.
        if (!widget || widget->window() != m_window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool closeKey = (m_keys.escape && key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
            || (key->key() == Qt::Key_C && mods == Qt::AltModifier);
        const bool helpKey = m_keys.help != HelpKey::None && key->key() == Qt::Key_F1 && mods == Qt::NoModifier;
        if (!closeKey && !helpKey)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the key, so that no shortcut or access key of a menu or
            // button takes it; it then comes back here as a key press.
            event->accept();
            return true;
        }
        if (closeKey)
            m_close();
        else
            ShowHelpFile(m_window);
        return true;
    }

private:
    QWidget *m_window;
    std::function<void()> m_close;
    WindowKeySet m_keys;
};

} // namespace

void InstallWindowKeys(QWidget *window, std::function<void()> close, WindowKeySet keys)
{
    qApp->installEventFilter(new WindowKeys(window, std::move(close), keys));
}

} // namespace zt
