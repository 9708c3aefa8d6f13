/*
 * Pushes an hourglass onto the application's override cursor stack and pops it only if it was
 * pushed.
 */
#include "platform/ui/wait_cursor.h"

#include <QGuiApplication>

namespace zt::ui {

WaitCursor::WaitCursor()
{
    if (qGuiApp) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_set && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace zt::ui
