#include "shell/ui/database_windows.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace zt {

namespace {

QList<QPointer<QWidget>> &workWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void dropDestroyed()
{
    workWindows().removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
}

} // namespace

void RegisterDatabaseWindow(QWidget *window)
{
    dropDestroyed();
    if (!window || workWindows().contains(window))
        return;
    workWindows().append(window);
}

void CloseDatabaseWindows()
{
    // Taken out of the list first: a close handler may open or close others.
    const QList<QPointer<QWidget>> windows = std::exchange(workWindows(), {});
    for (const QPointer<QWidget> &window : windows) {
        if (!window)
            continue;
        // A window already closed (the shut-down closes every window first)
        // is not asked again; it only waits for its deletion.
        if (window->isVisible())
            window->close();
        // A close only schedules the deletion; the window's models must be
        // gone before the connection they read through is.
        delete window.data();
    }
}

int OpenDatabaseWindowCount()
{
    dropDestroyed();
    return int(workWindows().size());
}

} // namespace zt
