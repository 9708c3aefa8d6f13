// Input the window system queues while the program's thread sleeps in a
// wait for another connection's lock: what was given during the wait is
// dropped once the wait is over (its keys, clicks, wheel turns and
// shortcuts), what was given before it (type-ahead) or after it reaches the
// window, and a release goes where its press went.
#include "platform/db/background_work.h"
#include "platform/db/database.h"
#include "platform/db/lock_pauses.h"
#include "platform/db/transaction.h"
#include "platform/ui/commit_waits.h"
#include "platform/ui/input_during_waits.h"
#include "support/other_workstation.h"
#include "support/test_support.h"
#include "support/told_wait_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <qpa/qwindowsysteminterface.h>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <thread>

namespace zt::ui {
namespace {

using Ms = std::uint32_t;
using Async = QWindowSystemInterface::AsynchronousDelivery;

using test::InputLog;

// Hands the window system a key, without waiting for the program to take it.
void give(QWindow *window, Qt::Key key, QEvent::Type type)
{
    test::queueKey(window, key, type);
}

class InputDuringWaitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DropInputGivenDuringWaits();
        // What earlier tests taught it of the clocks is forgotten.
        detail::setInputClock(nullptr);
        path = dir.file(QStringLiteral("club.zdb"));
        {
            db::Database made = db::Database::create(path, db::OpenMode::Shared);
            made.execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
            made.execute(QStringLiteral("CREATE TABLE Family (n INTEGER)"));
        }
        club.emplace(path, db::OpenMode::Shared);
        club->setBusyTimeout(10000);
        log.show();
        log.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&log));
        window = log.windowHandle();
        // A key taken at once: the program learns the window system's clock.
        give(window, Qt::Key_Z, QEvent::KeyPress);
        give(window, Qt::Key_Z, QEvent::KeyRelease);
        QCoreApplication::processEvents();
        log.taken.clear();
    }

    // Runs a read that waits for another workstation holding the club;
    // `during` runs on a thread of its own once the wait has begun, and the
    // other workstation lets go after it.
    void waitWith(const std::function<void()> &during)
    {
        waitWith(
            test::OtherWorkstation::KeepingReadersOut,
            [this] { club->scalar(QStringLiteral("SELECT count(*) FROM t")); }, during);
    }
    // The same with the other workstation holding the club as `holding`
    // says and `work` waiting for it.
    void waitWith(test::OtherWorkstation::Holding holding, const std::function<void()> &work,
                  const std::function<void()> &during)
    {
        test::OtherWorkstation holder(path, holding, std::chrono::seconds(30));
        const qint64 before = club->lockPauses();
        std::thread giver([&] {
            while (club->lockPauses() == before)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            during();
            holder.letGo();
        });
        work();
        giver.join();
    }

    // A given before what the test runs next, C after it; the log once C is in.
    void giveBefore()
    {
        give(window, Qt::Key_A, QEvent::KeyPress);
        give(window, Qt::Key_A, QEvent::KeyRelease);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string takenAfter()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        give(window, Qt::Key_C, QEvent::KeyPress);
        give(window, Qt::Key_C, QEvent::KeyRelease);
        test::runEventsUntil([this] { return log.taken.contains(QStringLiteral("-C")); }, 5000);
        return log.taken.join(QLatin1Char(' ')).toStdString();
    }

    test::TempDir dir;
    QString path;
    std::optional<db::Database> club;
    InputLog log;
    QWindow *window = nullptr;
};

TEST_F(InputDuringWaitsTest, OnlyWhatWasGivenDuringTheWaitIsDropped)
{
    // Type-ahead: given before the wait, taken after it.
    give(window, Qt::Key_A, QEvent::KeyPress);
    give(window, Qt::Key_A, QEvent::KeyRelease);
    give(window, Qt::Key_D, QEvent::KeyPress); // released during the wait
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    waitWith([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        give(window, Qt::Key_D, QEvent::KeyRelease);
        give(window, Qt::Key_B, QEvent::KeyPress);
        give(window, Qt::Key_B, QEvent::KeyRelease);
        give(window, Qt::Key_F7, QEvent::KeyPress);
        give(window, Qt::Key_F7, QEvent::KeyRelease);
        give(window, Qt::Key_E, QEvent::KeyPress); // released after the wait
        const QPointF at(10, 10);
        QWindowSystemInterface::handleMouseEvent<Async>(window, at, at, Qt::LeftButton, Qt::LeftButton,
                                                        QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Async>(window, at, at, Qt::NoButton, Qt::LeftButton,
                                                        QEvent::MouseButtonRelease);
        QWindowSystemInterface::handleWheelEvent(window, at, at, QPoint(), QPoint(0, 120));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    give(window, Qt::Key_E, QEvent::KeyRelease);
    give(window, Qt::Key_C, QEvent::KeyPress);
    give(window, Qt::Key_C, QEvent::KeyRelease);
    test::runEventsUntil([this] { return log.taken.contains(QStringLiteral("-C")); }, 2000);

    EXPECT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), "+A -A +D -D +C -C");
}

// A wait on a thread of the program's other than its own (a window's list
// read by a worker while the program's loop runs) drops nothing: the
// program takes its input meanwhile.
TEST_F(InputDuringWaitsTest, AWaitOnAnotherThreadDropsNothing)
{
    db::Database worker(path, db::OpenMode::Shared);
    worker.setBusyTimeout(10000);
    test::OtherWorkstation holder(path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
    bool read = false;
    std::thread reading([&] {
        try {
            worker.scalar(QStringLiteral("SELECT count(*) FROM t"));
            read = true;
        } catch (const std::exception &) {
        }
    });
    while (worker.lockPauses() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    give(window, Qt::Key_B, QEvent::KeyPress);
    give(window, Qt::Key_B, QEvent::KeyRelease);
    test::runEventsUntil([this] { return log.taken.size() == 2; }, 2000);
    holder.letGo();
    reading.join();
    EXPECT_TRUE(read);
    EXPECT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), "+B -B");
}

// Type-ahead survives every kind of wait: a read kept out by another
// workstation's commit, a write kept from the write lock, and a commit kept
// waiting by another workstation's read (the last two show the wait strip,
// which lets the windows repaint meanwhile but must leave the input queued).
struct WaitKind
{
    const char *name;
    test::OtherWorkstation::Holding holding;
    bool writes;
};

class InputAroundWaitKinds : public InputDuringWaitsTest, public ::testing::WithParamInterface<WaitKind>
{ };

TEST_P(InputAroundWaitKinds, WhatWasGivenBeforeTheWaitRunsAfterItAndWhatWasGivenDuringItIsDropped)
{
    ShowCommitWaits();
    giveBefore();
    waitWith(
        GetParam().holding,
        [this] {
            if (!GetParam().writes) {
                club->scalar(QStringLiteral("SELECT count(*) FROM t"));
                return;
            }
            db::Transaction tx(*club);
            club->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            tx.commit();
        },
        [this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            give(window, Qt::Key_B, QEvent::KeyPress);
            give(window, Qt::Key_B, QEvent::KeyRelease);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    EXPECT_EQ(takenAfter(), "+A -A +C -C");
}

INSTANTIATE_TEST_SUITE_P(Waits, InputAroundWaitKinds,
                         ::testing::Values(WaitKind{"Read", test::OtherWorkstation::KeepingReadersOut, false},
                                           WaitKind{"Write", test::OtherWorkstation::Writing, true},
                                           WaitKind{"Commit", test::OtherWorkstation::Reading, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// The program's thread waits for a worker's read in several places besides
// the busy wait: at the connection's gate, for a read's rows and for the
// work's end. Input given meanwhile is dropped as in any wait.
TEST_F(InputDuringWaitsTest, WaitsForAWorkersReadDropWhatWasGivenDuringThem)
{
    {
        std::promise<void> go;
        db::BackgroundWork work(*club, [released = go.get_future().share()] { released.wait(); });
        EXPECT_EQ(
            test::inputAroundToldWait(
                log, [this] { club->scalar(QStringLiteral("SELECT count(*) FROM t")); }, [&go] { go.set_value(); }),
            "+A -A +C -C")
            << "at the connection's gate";
    }
    log.taken.clear();
    {
        std::promise<void> go;
        db::BackgroundRead<int> read(
            *club, log,
            [released = go.get_future().share()](int &n) {
                released.wait();
                n = 1;
            },
            [] {});
        int shown = 0;
        EXPECT_EQ(test::inputAroundToldWait(
                      log, [&] { read.show([&shown](int &n) { shown = n; }, [](std::exception_ptr) {}); },
                      [&go] { go.set_value(); }),
                  "+A -A +C -C")
            << "for a read's rows";
        EXPECT_EQ(shown, 1);
    }
    log.taken.clear();
    {
        std::promise<void> go;
        db::BackgroundWork work(*club, [released = go.get_future().share()] { released.wait(); });
        EXPECT_EQ(test::inputAroundToldWait(
                      log, [&work] { work.wait(); }, [&go] { go.set_value(); }),
                  "+A -A +C -C")
            << "for the work's end";
    }
}

// A test tool's clicks carry stamps of an emulated clock, moved on by the
// double-click interval at every click, while its keys carry the time since
// the program started. Neither is judged by the other's clock: a button
// clicked, or pressed with Space, a second after a wait is taken.
TEST_F(InputDuringWaitsTest, AButtonClickedAfterAWaitIsTakenWhateverClockTheToolStampsItsClicksBy)
{
    QPushButton button(QStringLiteral("Go"), &log);
    button.setGeometry(100, 40, 80, 30);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // The tool's clicks begin where its keys are, as in a program just started.
    ulong keyStamp = 0;
    class KeyStamp : public QObject
    {
    public:
        explicit KeyStamp(ulong &stamp) : m_stamp(stamp) { }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                m_stamp = static_cast<QKeyEvent *>(e)->timestamp();
            return false;
        }
        ulong &m_stamp;
    } stamps(keyStamp);
    window->installEventFilter(&stamps);
    QTest::keyClick(window, Qt::Key_Z);
    window->removeEventFilter(&stamps);
    ASSERT_NE(keyStamp, 0u);
    QTest::lastMouseTimestamp = int(keyStamp);
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(10 + i, 10));
    log.taken.clear();

    db::detail::tellLockPause(true, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    db::detail::tellLockPause(false, true);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(140, 55));
    EXPECT_EQ(clicks, 1) << "the click";
    button.setFocus();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(clicks, 2) << "Space on the button";
}

// The judging against a simulated program clock: a day of a user's input
// with a wait now and then, on clocks that the window system and test tools
// stamp by. Input given before a wait (and taken after it), during it and
// after it: only what was given during it is dropped, after a minute as
// after a day.
Ms g_programMs = 0;
struct StampClocks
{
    const char *name;
    double keysRate; // window system ms per program ms
    double pointerRate;
    double pointerAheadMs; // where the pointer's clock stands against the keys'
};

class InputClocks : public ::testing::TestWithParam<StampClocks>
{
protected:
    void SetUp() override
    {
        DropInputGivenDuringWaits();
        g_programMs = 1'000'000;
        detail::setInputClock([] { return g_programMs; });
        log.show();
        log.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&log));
        window = log.windowHandle();
    }
    void TearDown() override { detail::setInputClock(nullptr); }

    // The stamps of input given at `programMs` on the program's clock.
    ulong keyStamp(Ms programMs) const { return stamp(programMs, GetParam().keysRate, 0); }
    ulong pointerStamp(Ms programMs) const
    {
        return stamp(programMs, GetParam().pointerRate, GetParam().pointerAheadMs);
    }
    static ulong stamp(Ms programMs, double rate, double ahead)
    {
        return ulong(Ms(std::llround(123'456.0 + ahead + rate * double(programMs))));
    }

    void key(Qt::Key k, Ms givenMs)
    {
        QWindowSystemInterface::handleKeyEvent<Async>(window, keyStamp(givenMs), QEvent::KeyPress, k, Qt::NoModifier);
        QWindowSystemInterface::handleKeyEvent<Async>(window, keyStamp(givenMs + 60), QEvent::KeyRelease, k,
                                                      Qt::NoModifier);
    }
    void click(int x, Ms givenMs)
    {
        const QPointF at(x, 30);
        QWindowSystemInterface::handleMouseEvent<Async>(window, pointerStamp(givenMs), at, at, Qt::LeftButton,
                                                        Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Async>(window, pointerStamp(givenMs + 80), at, at, Qt::NoButton,
                                                        Qt::LeftButton, QEvent::MouseButtonRelease);
    }
    void move(int x, Ms givenMs)
    {
        const QPointF at(x, 60);
        QWindowSystemInterface::handleMouseEvent<Async>(window, pointerStamp(givenMs), at, at, Qt::NoButton,
                                                        Qt::NoButton, QEvent::MouseMove);
    }
    // The program takes what was given, at `programMs`.
    void takeAt(Ms programMs)
    {
        g_programMs = programMs;
        QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
    }

    // A user at work for a minute up to `programMs`: a key and a move of the
    // mouse every few seconds, each taken at once.
    void work(Ms untilMs)
    {
        for (Ms t = untilMs - 60'000; t != untilMs; t += 5'000) {
            key(Qt::Key_Z, t);
            takeAt(t + 70);
            move(10 + int(t / 5'000 % 50), t + 1'000);
            takeAt(t + 1'001);
        }
    }

    InputLog log;
    QWindow *window = nullptr;
};

TEST_P(InputClocks, OnlyInputGivenDuringAWaitIsDroppedAfterAMinuteAsAfterADay)
{
    for (const Ms since : {Ms(60'000), Ms(3'600'000), Ms(6 * 3'600'000), Ms(24 * 3'600'000)}) {
        const Ms wait = 1'000'000 + since;
        work(wait - 2'000);
        log.taken.clear();
        // Before: given just before the wait, on a screen still busy.
        key(Qt::Key_A, wait - 600);
        click(50, wait - 400);
        // The program waits 3 s; input is given 1.5 s into it.
        takeAt(wait);
        db::detail::tellLockPause(true, true);
        key(Qt::Key_B, wait + 1'500);
        click(100, wait + 1'700);
        g_programMs = wait + 3'000;
        db::detail::tellLockPause(false, true);
        takeAt(wait + 3'005);
        // After: a second after the wait, taken at once.
        key(Qt::Key_C, wait + 4'000);
        takeAt(wait + 4'100);
        click(150, wait + 4'500);
        takeAt(wait + 4'600);
        EXPECT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), "+A -A click@50 +C -C click@150")
            << (since / 60'000) << " minutes after the start";
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, InputClocks,
                         ::testing::Values(StampClocks{"OneClock", 1.0, 1.0, 0.0},
                                           StampClocks{"PointerOnAClockAhead", 1.0, 1.0, 40'000.0},
                                           StampClocks{"PointerOnAClockBehind", 1.0, 1.0, -40'000.0},
                                           StampClocks{"WindowSystemOnePercentSlow", 0.99, 0.99, 0.0},
                                           StampClocks{"WindowSystemOnePercentFast", 1.01, 1.01, 0.0}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace zt::ui
