#pragma once
// The window system's close of a window (Alt+F4, its title bar's close
// button) as a test delivers it: what the platform hands the window, and
// only where Qt lets it through.
#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <QWidget>
#include <QWindow>

#include <functional>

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

// Closes the window that `target` names as the window system does, at the
// first turn of an event loop inside `action` in which that window is on
// screen and no modal window blocks it (and, where `when` is given, it
// holds): what a user's Alt+F4 does while the action waits, where the wait
// lets the window system in.
class CloseInWait
{
public:
    explicit CloseInWait(std::function<QWidget *()> target, std::function<bool()> when = {})
        : m_target(std::move(target)), m_when(std::move(when))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    // Runs `action` with the close armed; whether it was delivered in it.
    bool during(const std::function<void()> &action)
    {
        m_timer.start();
        action();
        m_timer.stop();
        return m_delivered;
    }

private:
    void tick()
    {
        QWidget *w = m_target();
        if (m_delivered || !w || !w->isVisible() || !w->windowHandle() || blockedByModal(*w) || (m_when && !m_when()))
            return;
        m_delivered = true;
        m_timer.stop();
        closeAsWindowSystem(*w);
    }

    std::function<QWidget *()> m_target;
    std::function<bool()> m_when;
    QTimer m_timer;
    bool m_delivered = false;
};

} // namespace zt::test
