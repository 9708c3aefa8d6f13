#pragma once
// The moment a window's first screen is on show: the window benchmarks time
// an opening up to it.
//
// A list is on screen once its viewport has painted and the paint pass has
// been flushed to the window. The event loop goes on past that moment in
// the same pass: on a display server the window manager activates the new
// window a little later (the lists repaint for their active colours) and
// the views' deferred layouts run. That work follows the first screen, and
// a user does not wait for it to see the window; a watch that only looked
// once the loop returned would count it. So the watch notes the moment
// itself: the first event after the watched paints that is not a paint of
// the same pass (the pass flushes before the loop delivers anything else),
// or the loop's return, whichever comes first. A list whose rows are read
// while its window shows itself paints empty first: only a paint with rows
// counts for it. Work a window began on a thread of its own (a write after
// its list's reading) counts until the window has collected it.
#include "platform/db/background_work.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>

namespace zt::bench {

class FirstScreenWatch final : public QObject
{
public:
    // `shown` is called once, at the moment every watched widget is on
    // screen (a benchmark pauses its timing there).
    explicit FirstScreenWatch(std::function<void()> shown) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~FirstScreenWatch() override { qApp->removeEventFilter(this); }

    void watch(QWidget *w)
    {
        m_unpainted.insert(w);
        m_watching = true;
    }
    // A list's viewport, which counts as painted once it has painted rows.
    void watch(QAbstractItemView *list)
    {
        watch(list->viewport());
        m_lists.insert(list->viewport(), list);
    }

    // Runs the events until the watched widgets are on screen (or until the
    // time runs out); true when they are.
    bool wait(int timeoutMs = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_done && waited.elapsed() < timeoutMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (onScreen())
                note();
        }
        return m_done;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto list = m_lists.constFind(watched);
            if (list == m_lists.constEnd() || (*list)->model()->rowCount() > 0)
                m_unpainted.remove(watched);
        } else if (onScreen() && fromTheLoop(event->type()))
            note();
        return false;
    }

private:
    // Events only the event loop delivers (posted ones, timers, the window
    // system's): none comes in the middle of a paint, as an event sent by a
    // paint handler itself might.
    static bool fromTheLoop(QEvent::Type t)
    {
        switch (t) {
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::LayoutRequest:
        case QEvent::DeferredDelete:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::SockAct:
        case QEvent::KeyPress:
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Leave: return true;
        default: return t >= QEvent::User;
        }
    }

    bool onScreen() const { return m_watching && m_unpainted.isEmpty() && db::BackgroundWork::uncollected() == 0; }

    void note()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_shown)
            m_shown();
    }

    std::function<void()> m_shown;
    QSet<QObject *> m_unpainted;
    QHash<QObject *, QAbstractItemView *> m_lists;
    bool m_watching = false;
    bool m_done = false;
};

// Waits, pumping events, until `list` has painted its first screen of rows (or
// until the time runs out); true when it did. `shown` is called at that
// moment (see FirstScreenWatch).
inline bool waitForFirstPaint(QAbstractItemView &list, std::function<void()> shown = {}, int timeoutMs = 30000)
{
    FirstScreenWatch watch(std::move(shown));
    watch.watch(&list);
    return watch.wait(timeoutMs);
}

} // namespace zt::bench
