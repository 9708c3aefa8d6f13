#include "platform/ui/blocked_shortcuts.h"

#include "platform/ui/window_nesting.h"

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zt::ui {

namespace {

// Whether a shortcut of the object `owner` belongs to a window the modal
// window `modal` lets input reach: the modal window itself, a window that
// lies in it, or a popup (a menu) on screen.
bool reachable(const QObject *owner, const QWidget &modal)
{
    if (const auto *w = qobject_cast<const QWidget *>(owner))
        return LiesIn(*w, modal)
            || (QApplication::activePopupWidget() && w->window() == QApplication::activePopupWidget());
    if (const auto *window = qobject_cast<const QWindow *>(owner))
        return window == modal.windowHandle();
    return false;
}

class BlockedShortcuts final : public QObject
{
protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        const QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        // A shortcut made on a widget or window, a widget's own (a button's
        // access key, a menu bar's), or an action's in any of the widgets
        // that show it.
        if (const auto *shortcut = qobject_cast<const QShortcut *>(receiver))
            return !reachable(shortcut->parent(), *modal);
        if (const auto *action = qobject_cast<const QAction *>(receiver)) {
            const QObjectList shownIn = action->associatedObjects();
            return std::none_of(shownIn.begin(), shownIn.end(),
                                [modal](const QObject *o) { return reachable(o, *modal); });
        }
        if (receiver->isWidgetType() || receiver->isWindowType())
            return !reachable(receiver, *modal);
        return false;
    }
};

} // namespace

void DropShortcutsOfBlockedWindows()
{
    static BlockedShortcuts *filter = nullptr;
    if (filter || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Lives as long as the program: the application object owns it.
    filter = new BlockedShortcuts;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace zt::ui
