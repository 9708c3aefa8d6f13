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
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <qpa/qwindowsysteminterface.h>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
        // A key taken at once, before any wait.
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

// The program's thread waits for its own worker in several places: at the
// connection's gate, for a read's rows and for the work's end. That wait
// alone is the program's own work: what is given meanwhile is type-ahead,
// taken in order after it. Only while the worker itself waits for another
// workstation's lock is the program held by that workstation: what is given
// then is dropped, and what is given once the worker has its read (the
// program still waiting for the rest of its work) is taken.
enum class WorkerWait {
    AtTheGate,
    ForTheRows,
    ForTheEnd,
    // The program's loop runs while it waits (a window's list read before
    // the window shows): input is judged as it comes, also while the
    // worker's pause is still under way.
    WhileTheLoopRuns
};

struct WorkerWaitRow
{
    const char *name;
    WorkerWait wait;
    bool keptOut; // another workstation keeps the worker's read out for a while
    const char *taken;
};

// Rows are named by their name in test output.
void PrintTo(const WorkerWaitRow &row, std::ostream *os)
{
    *os << row.name;
}

class InputDuringWorkerWaits : public InputDuringWaitsTest, public ::testing::WithParamInterface<WorkerWaitRow>
{ };

TEST_P(InputDuringWorkerWaits, OnlyWhatWasGivenWhileTheWorkerWaitedForAnotherWorkstationIsDropped)
{
    using namespace std::chrono_literals;
    const WorkerWaitRow &row = GetParam();
    std::optional<test::OtherWorkstation> holder;
    if (row.keptOut)
        holder.emplace(path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
    std::promise<void> go;
    std::atomic<bool> read{false};
    std::atomic<bool> released{false};
    const auto job = [this, &read, released = go.get_future().share()] {
        club->scalar(QStringLiteral("SELECT count(*) FROM t"));
        read = true;
        released.wait();
    };
    std::optional<db::BackgroundWork> work;
    std::optional<db::BackgroundRead<int>> rows;
    if (row.wait == WorkerWait::ForTheRows)
        rows.emplace(
            *club, log, [&job](int &) { job(); }, [] {});
    else
        work.emplace(*club, job);

    giveBefore();
    const long long waitsBefore = db::toldWaitsBegun();
    const long long pausesBefore = club->lockPauses();
    std::thread giver([&] {
        // The program's thread waits for its worker, and the worker (when
        // kept out) for the other workstation.
        while (db::toldWaitsBegun() == waitsBefore || (row.keptOut && club->lockPauses() == pausesBefore))
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(5ms);
        give(window, Qt::Key_B, QEvent::KeyPress);
        give(window, Qt::Key_B, QEvent::KeyRelease);
        test::queueClick(window, QPointF(10, 10));
        std::this_thread::sleep_for(5ms);
        if (holder)
            holder->letGo();
        // The worker has its read; the program still waits for the rest.
        while (!read)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(5ms);
        give(window, Qt::Key_D, QEvent::KeyPress);
        give(window, Qt::Key_D, QEvent::KeyRelease);
        std::this_thread::sleep_for(5ms);
        go.set_value();
        released = true;
    });
    switch (row.wait) {
    case WorkerWait::AtTheGate: club->scalar(QStringLiteral("SELECT count(*) FROM Family")); break;
    case WorkerWait::ForTheRows: rows->show([](int &) {}, [](std::exception_ptr) {}); break;
    case WorkerWait::ForTheEnd: work->wait(); break;
    case WorkerWait::WhileTheLoopRuns: {
        const db::ToldWait waiting(db::WaitFor::OwnWorker);
        while (!released)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        work->wait();
        break;
    }
    }
    giver.join();
    EXPECT_EQ(takenAfter(), row.taken);
    EXPECT_EQ(detail::droppedInputLine(),
              row.keptOut
                  ? QStringLiteral("Keys and clicks given while waiting for another workstation were not taken.")
                  : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Waits, InputDuringWorkerWaits,
    ::testing::Values(
        WorkerWaitRow{"AtTheGate", WorkerWait::AtTheGate, false, "+A -A +B -B click +D -D +C -C"},
        WorkerWaitRow{"ForTheRows", WorkerWait::ForTheRows, false, "+A -A +B -B click +D -D +C -C"},
        WorkerWaitRow{"ForTheEnd", WorkerWait::ForTheEnd, false, "+A -A +B -B click +D -D +C -C"},
        WorkerWaitRow{"AtTheGateKeptOut", WorkerWait::AtTheGate, true, "+A -A +D -D +C -C"},
        WorkerWaitRow{"ForTheRowsKeptOut", WorkerWait::ForTheRows, true, "+A -A +D -D +C -C"},
        WorkerWaitRow{"ForTheEndKeptOut", WorkerWait::ForTheEnd, true, "+A -A +D -D +C -C"},
        WorkerWaitRow{"WhileTheLoopRuns", WorkerWait::WhileTheLoopRuns, false, "+A -A +B -B click +D -D +C -C"},
        WorkerWaitRow{"WhileTheLoopRunsKeptOut", WorkerWait::WhileTheLoopRuns, true, "+A -A +D -D +C -C"}),
    [](const auto &row) { return std::string(row.param.name); });

// The clock read as a wait begins and ends is the one the window system
// stamps its input by: a key given between two readings carries a stamp
// between them. Offscreen (and wherever Qt stamps input itself) that is
// Qt's event time; under X, the server's time, asked of the server (the key
// is typed through the server's test extension: run under xvfb-run with
// QT_QPA_PLATFORM=xcb).
TEST_F(InputDuringWaitsTest, TheClockReadIsTheOneInputIsStampedBy)
{
    Ms stamp = 0;
    class KeyStamp : public QObject
    {
    public:
        explicit KeyStamp(Ms &stamp) : m_stamp(stamp) { }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                m_stamp = Ms(static_cast<QKeyEvent *>(e)->timestamp());
            return false;
        }
        Ms &m_stamp;
    } stamps(stamp);
    window->installEventFilter(&stamps);
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    EXPECT_EQ(detail::displayClockName(), x11 ? QStringLiteral("SERVERTIME") : QStringLiteral("Qt event time"));
    const std::optional<Ms> before = detail::displayNow();
    ASSERT_TRUE(before);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (x11) {
        const QPoint centre = log.mapToGlobal(log.rect().center());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                           QStringLiteral("key"), QStringLiteral("q")});
    } else {
        give(window, Qt::Key_Q, QEvent::KeyPress);
        give(window, Qt::Key_Q, QEvent::KeyRelease);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::optional<Ms> after = detail::displayNow();
    ASSERT_TRUE(after);
    test::runEventsUntil([this] { return log.taken.contains(QStringLiteral("-Q")); }, 5000);
    window->removeEventFilter(&stamps);
    ASSERT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), "+Q -Q");
    EXPECT_GE(std::int32_t(stamp - *before), 20) << *before << " " << stamp << " " << *after;
    EXPECT_GE(std::int32_t(*after - stamp), 20) << *before << " " << stamp << " " << *after;
}

// The line saying that input was dropped takes no click: under X its input
// shape is empty, and a click on it lands on the button under it. A click
// given during a wait shows the line over the window it was given to; a
// click on the line's middle then clicks the button. The clicks are the
// server's own (its test extension: run under xvfb-run with
// QT_QPA_PLATFORM=xcb).
TEST_F(InputDuringWaitsTest, AClickOnTheLineReachesTheButtonUnderIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the line's input shape is the X server's";
    QPushButton button(QStringLiteral("Finished"));
    button.setGeometry(100, 100, 600, 200);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    const auto click = [](QPoint at) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
    };
    const QPoint middle = button.mapToGlobal(button.rect().center());

    // Clicked while the program's thread waits: dropped, and the line shows.
    db::detail::tellLockPause(true, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    click(middle);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    db::detail::tellLockPause(false, true);
    test::runEventsUntil([] { return !detail::droppedInputLine().isEmpty(); }, 5000);
    QCoreApplication::processEvents();
    ASSERT_EQ(clicks, 0);
    QWidget *line = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("droppedInputLine") && w->isVisible())
            line = w;
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(line));
    const QRect onScreen(line->mapToGlobal(QPoint(0, 0)), line->size());
    ASSERT_TRUE(QRect(button.mapToGlobal(QPoint(0, 0)), button.size()).contains(onScreen))
        << "the line does not lie over the button";

    click(onScreen.center());
    test::runEventsUntil([&clicks] { return clicks > 0; }, 5000);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(detail::droppedInputLine(),
              QStringLiteral("Keys and clicks given while waiting for another workstation were not taken."));
}

// Input against waits on a display clock the test runs itself, so that a
// user's minutes and hours pass in moments: the program takes each event no
// earlier than it was given and no earlier than it is free (a press may
// take it a while), and reads the clock as each wait begins and ends. What
// came before a wait (a freeze with keys or clicks given during it, after
// the keyboard or mouse was idle a minute or an hour; a key held on a screen
// slow to answer each press; clicks faster than their commits) changes
// nothing: input given during a wait is dropped, and input given outside
// one is taken.
Ms g_displayMs = 0;

Ms displayMs()
{
    return g_displayMs;
}

// Writes down what it takes, and takes `workMs` of the display's clock
// over each press of a key or button.
class WorkLog : public QWidget
{
public:
    WorkLog()
    {
        resize(300, 100);
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F7), this);
        QObject::connect(shortcut, &QShortcut::activated, this, [this] { taken << QStringLiteral("F7"); });
    }
    QStringList taken;
    Ms workMs = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        taken << (e->isAutoRepeat() ? QStringLiteral("*") : QStringLiteral("+")) + QKeySequence(e->key()).toString();
        g_displayMs += workMs;
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        taken << (e->isAutoRepeat() ? QStringLiteral("~") : QStringLiteral("-")) + QKeySequence(e->key()).toString();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        taken << QStringLiteral("click@%1").arg(int(e->position().x()));
        g_displayMs += workMs;
    }
    void mouseReleaseEvent(QMouseEvent *e) override { taken << QStringLiteral("up@%1").arg(int(e->position().x())); }
};

enum class Given {
    Keys,
    Clicks
};

// Drives the program on the display clock the test runs: a wait's
// beginning and end, and input handed over with the stamp of its giving.
class DisplayTimeline
{
public:
    explicit DisplayTimeline(QWindow *window) : m_window(window) { }

    // What the program is expected to have taken, in order.
    QStringList expected;

    // The program is busy (a long read) until `untilMs`.
    void busyUntil(Ms untilMs) { g_displayMs = std::max(g_displayMs, untilMs); }
    // The program's thread waits for another workstation from `fromMs` to `toMs`.
    void wait(Ms fromMs, Ms toMs)
    {
        busyUntil(fromMs);
        m_waits.emplace_back(g_displayMs, toMs);
        db::detail::tellLockPause(true, true);
        g_displayMs = toMs;
        db::detail::tellLockPause(false, true);
    }

    // A key given at `givenMs` (pressed, released `holdMs` later).
    void key(Qt::Key k, Ms givenMs, Ms holdMs = 60)
    {
        keyEvent(k, QEvent::KeyPress, givenMs, false);
        keyEvent(k, QEvent::KeyRelease, givenMs + holdMs, false);
    }
    void keyEvent(Qt::Key k, QEvent::Type type, Ms givenMs, bool repeat)
    {
        takeFrom(givenMs);
        if (!during(givenMs)) {
            const QString name = QKeySequence(k).toString();
            if (k == Qt::Key_F7)
                expected << (type == QEvent::KeyPress ? QStringLiteral("F7") : QStringLiteral("-F7"));
            else if (type == QEvent::KeyPress)
                expected << (repeat ? QStringLiteral("*") : QStringLiteral("+")) + name;
            else
                expected << (repeat ? QStringLiteral("~") : QStringLiteral("-")) + name;
        }
        QWindowSystemInterface::handleKeyEvent<Now>(m_window, givenMs, type, k, Qt::NoModifier,
                                                    k == Qt::Key_Space ? QStringLiteral(" ") : QString(), repeat);
    }
    // A click at `x`, given at `givenMs` and released 50 ms later.
    void click(int x, Ms givenMs)
    {
        const QPointF at(x, 30);
        const QPointF global = m_window->mapToGlobal(at);
        takeFrom(givenMs);
        if (!during(givenMs))
            expected << QStringLiteral("click@%1").arg(x);
        QWindowSystemInterface::handleMouseEvent<Now>(m_window, givenMs, at, global, Qt::LeftButton, Qt::LeftButton,
                                                      QEvent::MouseButtonPress);
        takeFrom(givenMs + 50);
        if (!during(givenMs))
            expected << QStringLiteral("up@%1").arg(x);
        QWindowSystemInterface::handleMouseEvent<Now>(m_window, givenMs + 50, at, global, Qt::NoButton, Qt::LeftButton,
                                                      QEvent::MouseButtonRelease);
    }
    // The mouse moved at `givenMs` (not input a wait drops).
    void move(Ms givenMs)
    {
        takeFrom(givenMs);
        const QPointF at(200, 80);
        QWindowSystemInterface::handleMouseEvent<Now>(m_window, givenMs, at, m_window->mapToGlobal(at), Qt::NoButton,
                                                      Qt::NoButton, QEvent::MouseMove);
    }
    // One press of the key or the button the road is about.
    void give(Given given, int n, Ms givenMs)
    {
        if (given == Given::Keys)
            key(Qt::Key_Down, givenMs);
        else
            click(20 + 10 * n, givenMs);
    }

private:
    using Now = QWindowSystemInterface::SynchronousDelivery;

    // The program takes an event given at `givenMs` once it is free, and
    // not before it was given.
    static void takeFrom(Ms givenMs) { g_displayMs = std::max(g_displayMs, givenMs); }
    bool during(Ms givenMs) const
    {
        for (const auto &[from, to] : m_waits)
            if (givenMs >= from && givenMs <= to)
                return true;
        return false;
    }

    QWindow *m_window;
    std::vector<std::pair<Ms, Ms>> m_waits;
};

struct Road
{
    std::string name;
    Given given;
    std::function<void(DisplayTimeline &, WorkLog &, Given)> before;
};

// Roads are named by their name in test output.
void PrintTo(const Road &road, std::ostream *os)
{
    *os << road.name;
}

class InputOnTheDisplayClock : public ::testing::TestWithParam<Road>
{
protected:
    void SetUp() override
    {
        DropInputGivenDuringWaits();
        g_displayMs = 5'000'000;
        detail::setInputClock(&displayMs);
        log.show();
        log.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&log));
        window = log.windowHandle();
    }
    void TearDown() override { detail::setInputClock(nullptr); }

    WorkLog log;
    QWindow *window = nullptr;
};

// A minute of a user's work: a key and a click every 5 s, each taken at once.
void work(DisplayTimeline &line)
{
    const Ms from = g_displayMs;
    for (int i = 0; i < 12; ++i) {
        line.key(Qt::Key_Z, from + Ms(i) * 5'000);
        line.click(250, from + Ms(i) * 5'000 + 1'000);
    }
}

// The source left alone for `idleMs` (the keyboard's idling moves the
// mouse; the mouse's idling types now and then), then four presses
// `apartMs` apart while the screen is frozen 2.5 s, by a long read or by a
// wait for another workstation.
Road freeze(Given given, Ms apartMs, Ms idleMs, bool aWait)
{
    std::string name = std::string(given == Given::Keys ? "Keys" : "Clicks") + std::to_string(apartMs) + "msApart"
        + (aWait ? "InAWait" : "InARead") + "After" + (idleMs >= 3'600'000 ? "AnHour" : "65s") + "Idle";
    return {name, given, [apartMs, idleMs, aWait](DisplayTimeline &line, WorkLog &, Given g) {
                work(line);
                const Ms idleFrom = g_displayMs;
                for (Ms t = 5'000; t < idleMs; t += 5'000) {
                    if (g == Given::Keys)
                        line.move(idleFrom + t);
                    else
                        line.key(Qt::Key_Z, idleFrom + t);
                }
                const Ms frozen = idleFrom + idleMs;
                if (aWait)
                    line.wait(frozen, frozen + 2'500);
                else
                    line.busyUntil(frozen + 2'500);
                for (int i = 0; i < 4; ++i)
                    line.give(g, i, frozen + 200 + Ms(i) * apartMs);
            }};
}

// A key held 3 s on a screen that takes `workMs` over each press: the
// window system repeats it every 33 ms after half a second, each repeat a
// release and a press of the same moment.
Road held(Ms workMs)
{
    return {"KeyHeldAt" + std::to_string(workMs) + "msAPress", Given::Keys,
            [workMs](DisplayTimeline &line, WorkLog &log, Given) {
                work(line);
                log.workMs = workMs;
                const Ms pressed = g_displayMs + 2'000;
                line.keyEvent(Qt::Key_Down, QEvent::KeyPress, pressed, false);
                for (Ms t = 500; t < 3'000; t += 33) {
                    line.keyEvent(Qt::Key_Down, QEvent::KeyRelease, pressed + t, true);
                    line.keyEvent(Qt::Key_Down, QEvent::KeyPress, pressed + t, true);
                }
                line.keyEvent(Qt::Key_Down, QEvent::KeyRelease, pressed + 3'000, false);
                log.workMs = 0;
            }};
}

// Four presses 150 ms apart, each taking 450 ms to commit (a slow share),
// then two at the user's pace.
Road fasterThanCommits(Given given)
{
    return {std::string(given == Given::Keys ? "Keys" : "Clicks") + "150msApartWith450msCommits", given,
            [](DisplayTimeline &line, WorkLog &log, Given g) {
                work(line);
                log.workMs = 450;
                const Ms from = g_displayMs + 2'000;
                for (int i = 0; i < 4; ++i)
                    line.give(g, i, from + Ms(i) * 150);
                log.workMs = 0;
                line.give(g, 4, g_displayMs + 1'000);
                line.give(g, 5, g_displayMs + 1'000);
            }};
}

std::vector<Road> roads()
{
    std::vector<Road> all;
    for (const Given given : {Given::Keys, Given::Clicks})
        for (const Ms apart : {Ms(300), Ms(400)})
            for (const Ms idle : {Ms(65'000), Ms(3'600'000)})
                for (const bool aWait : {false, true})
                    all.push_back(freeze(given, apart, idle, aWait));
    for (const Ms workMs : {Ms(0), Ms(300), Ms(1'000)})
        all.push_back(held(workMs));
    all.push_back(fasterThanCommits(Given::Keys));
    all.push_back(fasterThanCommits(Given::Clicks));
    return all;
}

TEST_P(InputOnTheDisplayClock, InputDuringAWaitIsDroppedAndOutsideOneTakenWhateverCameBefore)
{
    const Road &road = GetParam();
    DisplayTimeline line(window);
    road.before(line, log, road.given);
    if (road.name.find("InAWait") == std::string::npos) {
        EXPECT_EQ(detail::droppedInputLine(), QString()) << "the line shows though nothing was given during a wait";
    }

    // A key typed ahead of the wait; F7, Return, a key and a click given
    // during it; a key and a click after it.
    const Ms wait = g_displayMs + 2'000;
    line.wait(wait, wait + 1'000);
    line.key(Qt::Key_A, wait - 300);
    line.key(Qt::Key_F7, wait + 300);
    line.key(Qt::Key_Return, wait + 450);
    line.key(Qt::Key_K, wait + 600);
    line.click(150, wait + 800);
    line.key(Qt::Key_C, wait + 1'300);
    line.click(160, wait + 1'500);

    EXPECT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), line.expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(detail::droppedInputLine(),
              QStringLiteral("Keys and clicks given while waiting for another workstation were not taken."));
    // The line goes with the window it shows over.
    log.hide();
    EXPECT_EQ(detail::droppedInputLine(), QString());
}

INSTANTIATE_TEST_SUITE_P(Roads, InputOnTheDisplayClock, ::testing::ValuesIn(roads()),
                         [](const auto &row) { return row.param.name; });

// Space held on a button through a wait: the repeats given during the wait
// are dropped, the press before it and the release after it are taken, and
// the button clicks once. The window system repeats a held key as presses
// alone, or as a release and a press of one moment each.
class HeldThroughAWait : public InputOnTheDisplayClock
{ };

TEST_P(HeldThroughAWait, SpaceHeldThroughAWaitClicksItsButtonOnce)
{
    const bool pairs = GetParam().name == "ReleaseAndPressRepeats";
    QPushButton button(QStringLiteral("Go"), &log);
    button.setGeometry(100, 40, 80, 30);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button.setFocus();
    DisplayTimeline line(window);
    const Ms pressed = g_displayMs + 1'000;
    line.keyEvent(Qt::Key_Space, QEvent::KeyPress, pressed, false);
    line.wait(pressed + 1'000, pressed + 2'000);
    for (Ms t = 500; t < 3'000; t += 33) {
        if (pairs)
            line.keyEvent(Qt::Key_Space, QEvent::KeyRelease, pressed + t, true);
        line.keyEvent(Qt::Key_Space, QEvent::KeyPress, pressed + t, true);
    }
    EXPECT_TRUE(button.isDown());
    line.keyEvent(Qt::Key_Space, QEvent::KeyRelease, pressed + 3'000, false);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.isDown());
}

INSTANTIATE_TEST_SUITE_P(Repeats, HeldThroughAWait,
                         ::testing::Values(Road{"PressRepeats", Given::Keys, {}},
                                           Road{"ReleaseAndPressRepeats", Given::Keys, {}}),
                         [](const auto &row) { return row.param.name; });

// The display's clock comes round every 49.7 days of its uptime, and a
// stamp of then is one of a wait's span again: a wait whose input has all
// been judged is forgotten, and what is given weeks after it is taken. The
// input of a wait has all come once something given after it has (the
// window system hands input over in order), or once the program's loop has
// gone to sleep twice since with nothing queued.
class InputOnAClockThatComesRound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DropInputGivenDuringWaits();
        g_displayMs = 4'294'000'000u; // a quarter of an hour before the clock comes round
        detail::setInputClock(&displayMs);
        log.show();
        log.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&log));
        window = log.windowHandle();
    }
    void TearDown() override { detail::setInputClock(nullptr); }

    // The program's loop goes to sleep with nothing to do, twice.
    static void idle()
    {
        for (int i = 0; i < 2; ++i) {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    WorkLog log;
    QWindow *window = nullptr;
};

TEST_F(InputOnAClockThatComesRound, InputGivenWhereAJudgedWaitLayIsTaken)
{
    DisplayTimeline line(window);
    // A wait whose key is dropped, then a key after it: the wait is over
    // and judged.
    const Ms first = g_displayMs + 1'000;
    line.wait(first, first + 1'000);
    line.key(Qt::Key_B, first + 500);
    line.key(Qt::Key_C, first + 1'500);
    // A second wait, its key dropped, nothing given after it; the program
    // idles.
    const Ms second = first + 10'000;
    line.wait(second, second + 1'000);
    line.key(Qt::Key_D, second + 500);
    idle();
    EXPECT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), "+C -C");
    log.taken.clear();

    // The clock comes round past 0, and 2^32 ms after the waits it shows
    // their spans again (the same stamps, modulo 2^32): keys given
    // then, with no wait, are taken. (The timeline's own account would
    // count them in the waits; what is taken is checked directly.)
    for (const Ms at : {first + 400, second + 400}) {
        g_displayMs = at - 100;
        line.key(Qt::Key_K, at);
    }
    EXPECT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), "+K -K +K -K");
}

// A click given during a wait to a window that a modal window blocks (the
// window under a window whose opening waited) is told, and starts no double
// click with a click on the modal window just after the wait.
class ClickLog : public QWidget
{
public:
    QStringList taken;

protected:
    void mousePressEvent(QMouseEvent *) override { taken << QStringLiteral("press"); }
    void mouseDoubleClickEvent(QMouseEvent *) override { taken << QStringLiteral("double"); }
};

// On the test's display clock, as above.
class InputToABlockedWindow : public InputOnAClockThatComesRound
{ };

TEST_F(InputToABlockedWindow, AClickDuringAWaitIsToldAndPairsWithNothing)
{
    ClickLog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.setGeometry(log.geometry());
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    DisplayTimeline line(window);
    const Ms wait = g_displayMs + 1'000;
    line.wait(wait, wait + 1'000);
    const QPointF at(40, 40);
    const QPointF global = window->mapToGlobal(at);
    const auto click = [&](QWindow *to, Ms givenMs) {
        const QPointF local = to->mapFromGlobal(global);
        QWindowSystemInterface::handleMouseEvent<Async>(to, givenMs, local, global, Qt::LeftButton, Qt::LeftButton,
                                                        QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Async>(to, givenMs + 30, local, global, Qt::NoButton, Qt::LeftButton,
                                                        QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
    };
    click(window, wait + 900);
    EXPECT_EQ(detail::droppedInputLine(),
              QStringLiteral("Keys and clicks given while waiting for another workstation were not taken."));
    g_displayMs = wait + 1'100;
    click(modal.windowHandle(), wait + 1'100);
    EXPECT_EQ(modal.taken.join(QLatin1Char(' ')).toStdString(), "press");
    EXPECT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), "");
}

// A wait as the connection's busy wait makes it: pauses of a few ms, and a
// try after each, the last of which gets in. Input given during any pause
// or try of it is dropped, down to the ms the last pause woke in (a click
// given just before the thread woke, or during the try that got in);
// input given after the wait is taken.
class InputDuringShortPauses : public InputOnAClockThatComesRound
{ };

TEST_F(InputDuringShortPauses, InputGivenUpToTheTryThatGetsInIsDroppedAndAfterItTaken)
{
    const auto pause = [](bool first, Ms wokeMs) {
        db::detail::tellLockPause(true, first);
        g_displayMs = wokeMs;
        db::detail::tellLockPause(false, first);
    };
    const auto key = [this](Qt::Key k, Ms givenMs) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<Async>(window, givenMs, type, k, Qt::NoModifier);
    };
    const auto click = [this](Ms givenMs) {
        const QPointF at(40, 40);
        const QPointF global = window->mapToGlobal(at);
        QWindowSystemInterface::handleMouseEvent<Async>(window, givenMs, at, global, Qt::LeftButton, Qt::LeftButton,
                                                        QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Async>(window, givenMs, at, global, Qt::NoButton, Qt::LeftButton,
                                                        QEvent::MouseButtonRelease);
    };
    const Ms begun = g_displayMs + 1'000;
    g_displayMs = begun;
    pause(true, begun + 3);
    pause(false, begun + 4);
    pause(false, begun + 8);
    // Queued while the thread waited, taken once the wait is over: in a
    // pause, in the try between two, in the last pause just before the
    // thread woke from it, and two after the wait.
    key(Qt::Key_B, begun + 2);
    key(Qt::Key_D, begun + 3);
    click(begun + 8);
    key(Qt::Key_C, begun + 9);
    click(begun + 20);
    test::runEventsUntil([this] { return log.taken.contains(QStringLiteral("up@40")); }, 5000);
    EXPECT_EQ(log.taken.join(QLatin1Char(' ')).toStdString(), "+C -C click@40 up@40");
    EXPECT_EQ(detail::droppedInputLine(),
              QStringLiteral("Keys and clicks given while waiting for another workstation were not taken."));
}

} // namespace
} // namespace zt::ui
