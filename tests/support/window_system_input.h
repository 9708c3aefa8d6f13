#pragma once
// Input handed to the window system as it hands over the user's, stamped by
// its own clock (the test tool's clicks carry stamps of an emulated clock,
// which a program that sets input against the window system's clock cannot
// place): a click of the left button at `at` in `window`, taken at once, and
// a key and a click queued without waiting for the program to take them
// (from any thread, as the window system queues what is given while the
// program's thread is busy).
#include <QEvent>
#include <QPointF>

class QWindow;

namespace zt::test {

void windowSystemClick(QWindow *window, QPointF at);
void queueKey(QWindow *window, Qt::Key key, QEvent::Type type);
void queueClick(QWindow *window, QPointF at);

} // namespace zt::test
