#pragma once
// Waits, pumping events, until a list view has painted its first screen (or
// until the time runs out); true when it painted. The window benchmarks time
// a window's opening up to that paint.
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace zt::bench {

inline bool waitForFirstPaint(QAbstractItemView &list, int timeoutMs = 30000)
{
    struct PaintWatch : QObject
    {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    list.viewport()->installEventFilter(&watch);
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted && waited.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    list.viewport()->removeEventFilter(&watch);
    return watch.painted;
}

} // namespace zt::bench
