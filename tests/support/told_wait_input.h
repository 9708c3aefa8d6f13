#pragma once
// A window that writes down the input it takes, and input handed to the
// window system's queue the way it hands over what the user gives: from a
// thread of its own, without waiting for the program to take it. With these
// a test gives keys and clicks before, during and after a wait of the
// program's thread and sees which of them the windows took.
#include "platform/db/lock_pauses.h"
#include "platform/ui/input_during_waits.h"
#include "support/test_support.h"
#include "support/window_system_input.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QStringList>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace zt::test {

// Writes down what it takes: "+A" a press of A, "-A" its release, "click" a
// mouse press near its corner ("click@X" one further right), "wheel", "F7"
// its shortcut.
class InputLog : public QWidget
{
public:
    InputLog()
    {
        resize(200, 100);
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F7), this);
        QObject::connect(shortcut, &QShortcut::activated, this, [this] { taken << QStringLiteral("F7"); });
    }
    QStringList taken;
    std::string joined() const { return taken.join(QLatin1Char(' ')).toStdString(); }

protected:
    void keyPressEvent(QKeyEvent *e) override { taken << QStringLiteral("+") + QKeySequence(e->key()).toString(); }
    void keyReleaseEvent(QKeyEvent *e) override { taken << QStringLiteral("-") + QKeySequence(e->key()).toString(); }
    void mousePressEvent(QMouseEvent *e) override
    {
        const int x = int(e->position().x());
        taken << (x < 20 ? QStringLiteral("click") : QStringLiteral("click@%1").arg(x));
    }
    void wheelEvent(QWheelEvent *) override { taken << QStringLiteral("wheel"); }
};

// A press and release of `key`, queued.
inline void giveKeyClick(QWindow *window, Qt::Key key)
{
    queueKey(window, key, QEvent::KeyPress);
    queueKey(window, key, QEvent::KeyRelease);
}

// Shows `log` active and gives it a key taken at once; then gives A, runs `wait` on the program's thread
// and, once a told wait (db::ToldWait) has begun, gives B and a click from a
// thread of its own and calls `release` (which ends the wait); then gives C.
// The log once C is in: "+A -A +C -C" when exactly what was given during the
// wait was dropped.
inline std::string inputAroundToldWait(InputLog &log, const std::function<void()> &wait,
                                       const std::function<void()> &release)
{
    using namespace std::chrono_literals;
    if (!log.isActiveWindow()) {
        log.show();
        log.activateWindow();
        runEventsUntil([&log] { return log.isActiveWindow(); });
    }
    QWindow *window = log.windowHandle();
    // The display's own clock, and no waits or presses of earlier tests.
    ui::detail::setInputClock(nullptr);
    giveKeyClick(window, Qt::Key_Z);
    runEventsUntil([&log] { return log.taken.contains(QStringLiteral("-Z")); });
    log.taken.clear();
    giveKeyClick(window, Qt::Key_A);
    std::this_thread::sleep_for(5ms);
    const long long before = db::toldWaitsBegun();
    std::thread giver([&] {
        // A wait that is never told is given to at once (and the test fails).
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (db::toldWaitsBegun() == before && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(5ms);
        giveKeyClick(window, Qt::Key_B);
        queueClick(window, QPointF(10, 10));
        std::this_thread::sleep_for(5ms);
        release();
    });
    try {
        wait();
    } catch (...) {
        giver.join();
        throw;
    }
    giver.join();
    std::this_thread::sleep_for(5ms);
    giveKeyClick(window, Qt::Key_C);
    runEventsUntil([&log] { return log.taken.contains(QStringLiteral("-C")); });
    return log.joined();
}

} // namespace zt::test
