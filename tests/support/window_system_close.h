#pragma once
// The window system's close of a window (Alt+F4, its title bar's close
// button) as a test delivers it: what the platform hands the window, and
// only where Qt lets it through.
#include <QApplication>
#include <QCloseEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QWidget>
#include <QWindow>

namespace zt::test {

// Whether a modal window keeps the window system's close from `w` (it is
// neither that window nor lies in it): Qt drops such a close before any
// window sees it.
inline bool blockedByModal(const QWidget &w)
{
    const QWidget *modal = QApplication::activeModalWidget();
    for (const QWidget *p = &w; modal && p; p = p->parentWidget())
        if (p == modal)
            return false;
    return modal != nullptr;
}

// The window system's close of `w`, shown: a spontaneous close event to its
// native window, which hands it on to the widget as the platform's close
// does. The caller checks blockedByModal first, as Qt does.
inline void closeAsWindowSystem(QWidget &w)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(w.windowHandle(), &close);
}

} // namespace zt::test
