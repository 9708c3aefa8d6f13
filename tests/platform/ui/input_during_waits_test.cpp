// Input the window system queues while the program's thread sleeps in a
// wait for another connection's lock: what was given during the wait is
// dropped once the wait is over (its keys, clicks, wheel turns and
// shortcuts), what was given before it (type-ahead) or after it reaches the
// window, and a release goes where its press went.
#include "platform/db/database.h"
#include "platform/ui/input_during_waits.h"
#include "support/other_workstation.h"
#include "support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <qpa/qwindowsysteminterface.h>
#include <QShortcut>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace zt::ui {
namespace {

using Async = QWindowSystemInterface::AsynchronousDelivery;

// A window that writes down the input it takes: "+A" a press of A, "-A" its
// release, "click" a mouse press, "wheel", "F7" its shortcut.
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

protected:
    void keyPressEvent(QKeyEvent *e) override { taken << QStringLiteral("+") + QKeySequence(e->key()).toString(); }
    void keyReleaseEvent(QKeyEvent *e) override { taken << QStringLiteral("-") + QKeySequence(e->key()).toString(); }
    void mousePressEvent(QMouseEvent *) override { taken << QStringLiteral("click"); }
    void wheelEvent(QWheelEvent *) override { taken << QStringLiteral("wheel"); }
};

// Hands the window system a key, without waiting for the program to take it.
void give(QWindow *window, Qt::Key key, QEvent::Type type)
{
    QWindowSystemInterface::handleKeyEvent<Async>(window, type, key, Qt::NoModifier);
}

class InputDuringWaitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DropInputGivenDuringWaits();
        path = dir.file(QStringLiteral("club.zdb"));
        {
            db::Database made = db::Database::create(path, db::OpenMode::Shared);
            made.execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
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
        test::OtherWorkstation holder(path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        const qint64 before = club->lockPauses();
        std::thread giver([&] {
            while (club->lockPauses() == before)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            during();
            holder.letGo();
        });
        club->scalar(QStringLiteral("SELECT count(*) FROM t"));
        giver.join();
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

} // namespace
} // namespace zt::ui
