// A close from the window system while the program waits: held while the
// wait lasts, carried out once after it, and only once no modal window
// blocks its window; a window shown during the wait and a window that takes
// its close as Cancel are not held; the wait strip holds for its life.
#include "platform/ui/held_closes.h"
#include "platform/ui/progress_display.h"
#include "support/test_support.h"
#include "support/window_system_close.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace zt::ui {
namespace {

using test::closeAsWindowSystem;

// A window that counts the closes it is given and takes them (or, while
// `refusing`, refuses them, as a question answered No does).
class CountingWindow : public QWidget
{
public:
    int closes = 0;
    bool refusing = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->setAccepted(!refusing);
    }
};

void settleEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class HeldClosesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main.resize(300, 200);
        main.show();
        settleEvents();
    }

    CountingWindow main;
};

TEST_F(HeldClosesTest, HeldWhileTheWaitLastsAndCarriedOutOnceAfterIt)
{
    {
        const WaitHoldsCloses waiting;
        closeAsWindowSystem(main);
        closeAsWindowSystem(main);
        settleEvents();
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(main.closes, 0);
        EXPECT_TRUE(CloseHeldOver(main));
    }
    EXPECT_TRUE(main.isVisible()) << "carried out at the next turn of the event loop, not on the wait's stack";
    settleEvents();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.closes, 1) << "two closes given during the wait are carried out once";
    EXPECT_FALSE(CloseHeldOver(main));
}

TEST_F(HeldClosesTest, WindowsShownDuringTheWaitAndThePassingWindowTakeTheirClose)
{
    CountingWindow own;
    own.show();
    settleEvents();
    const WaitHoldsCloses waiting(&own);
    CountingWindow box;
    box.show();
    settleEvents();
    for (CountingWindow *w : {&own, &box}) {
        closeAsWindowSystem(*w);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->closes, 1);
    }
    // The program's own close is no window system's: never held.
    main.close();
    EXPECT_FALSE(main.isVisible());
}

TEST_F(HeldClosesTest, ANestedWaitDefersTheCloseToTheOutermostEnd)
{
    std::optional<WaitHoldsCloses> outer(std::in_place);
    {
        const WaitHoldsCloses inner;
        closeAsWindowSystem(main);
    }
    settleEvents();
    EXPECT_TRUE(main.isVisible());
    outer.reset();
    settleEvents();
    EXPECT_EQ(main.closes, 1);
}

// A modal window up when the wait ends (the box that follows a wait) keeps
// the close back until it closes, as it keeps the window system's.
TEST_F(HeldClosesTest, AModalWindowKeepsTheCloseBackUntilItCloses)
{
    QDialog box(&main);
    bool closedUnderTheBox = true;
    QTimer::singleShot(0, &box, [&] {
        settleEvents();
        QThread::msleep(250);
        settleEvents();
        closedUnderTheBox = !main.isVisible();
        box.reject();
    });
    {
        const WaitHoldsCloses waiting;
        closeAsWindowSystem(main);
    }
    box.exec();
    EXPECT_FALSE(closedUnderTheBox) << "the main window closed under a modal box";
    EXPECT_TRUE(test::runEventsUntil([&] { return !main.isVisible(); }, 2000));
    EXPECT_EQ(main.closes, 1);
}

// An opener shows the window it read after the close held over it: once
// the close was refused; not at all where the close was taken.
TEST_F(HeldClosesTest, WorkAfterTheHeldClosesRunsOnceTheyAreCarriedOut)
{
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        main.show();
        main.closes = 0;
        main.refusing = refused;
        auto *read = new QWidget(&main, Qt::Dialog);
        const QPointer<QWidget> readAlive(read);
        int closesWhenShown = -1;
        {
            const WaitHoldsCloses waiting;
            closeAsWindowSystem(main);
        }
        ASSERT_TRUE(CloseHeldOver(*read));
        AfterHeldCloses(read, [&] { closesWhenShown = main.isVisible() ? main.closes : -2; });
        settleEvents();
        EXPECT_EQ(main.closes, 1);
        EXPECT_EQ(closesWhenShown, refused ? 1 : -2);
        delete readAlive.data();
    }
}

// The wait strip of a commit or a long command holds the window system's
// close of the windows under it until the work ends, instead of dropping it.
TEST_F(HeldClosesTest, TheWaitStripHoldsTheMainWindowsCloseUntilTheWorkEnds)
{
    {
        ProgressDisplay strip(&main, ProgressDisplay::waitOnly(QStringLiteral("Waiting for another workstation...")));
        QTimer closing;
        closing.setSingleShot(true);
        closing.setInterval(0);
        QObject::connect(&closing, &QTimer::timeout, [&] { closeAsWindowSystem(main); });
        closing.start();
        for (int i = 0; i < 10; ++i) {
            strip.progress().keepGoing();
            QThread::msleep(50);
        }
        EXPECT_FALSE(closing.isActive()) << "the strip let no event loop turn";
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(main.closes, 0);
    }
    settleEvents();
    EXPECT_FALSE(main.isVisible()) << "the close was lost";
    EXPECT_EQ(main.closes, 1);
}

} // namespace
} // namespace zt::ui
