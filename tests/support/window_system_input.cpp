/*
 * Feeds made-up mouse and key events into Qt's QWindowSystemInterface, the entry its platform
 * plugins use, so they travel the same road as real input. Synchronous delivery has the window
 * handle a click before the call returns; asynchronous delivery only queues the event, which waits
 * until the GUI thread runs its event loop.
 */
#include "window_system_input.h"

#include <QCoreApplication>
#include <qpa/qwindowsysteminterface.h>
#include <QWindow>

namespace zt::test {

void windowSystemClick(QWindow *window, QPointF at)
{
    using Now = QWindowSystemInterface::SynchronousDelivery;
    const QPointF global = window->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<Now>(window, at, global, Qt::LeftButton, Qt::LeftButton,
                                                  QEvent::MouseButtonPress);
    // On release no button is held any more, yet the left one is still named as the button that
    // changed.
    QWindowSystemInterface::handleMouseEvent<Now>(window, at, global, Qt::NoButton, Qt::LeftButton,
                                                  QEvent::MouseButtonRelease);
    // Runs what the click's handlers posted, such as queued slots, before the caller checks
    // anything.
    QCoreApplication::processEvents();
}

void queueKey(QWindow *window, Qt::Key key, QEvent::Type type)
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, type, key,
                                                                                         Qt::NoModifier);
}

void queueClick(QWindow *window, QPointF at)
{
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Queued>(window, at, at, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, at, at, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

} // namespace zt::test
