#include "platform/ui/open_list_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace zt::ui {

namespace {

// Whether `receiver`, to which a key was given, is the open list `popup` or
// lies in it.
bool inPopup(const QObject *receiver, const QWidget &popup)
{
    if (const auto *w = qobject_cast<const QWidget *>(receiver))
        return w->window() == &popup;
    if (receiver->isWindowType())
        return receiver == popup.windowHandle();
    return false;
}

class OpenListKeys final : public QObject
{
protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // Qt asks the focus whether it takes a key itself before it looks
        // for a shortcut; an open list is given the key with the keyboard
        // grabbed, and would otherwise let a window's Esc shortcut have it.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const QWidget *popup = QApplication::activePopupWidget();
        if (!popup || !inPopup(receiver, *popup))
            return false;
        // Taken as the list's own key: it comes to the list as a key press,
        // and the list closes.
        event->accept();
        return true;
    }
};

} // namespace

void LetEscCloseOpenListsFirst()
{
    static OpenListKeys *filter = nullptr;
    if (filter || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Lives as long as the program: the application object owns it.
    filter = new OpenListKeys;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace zt::ui
