// The one display of long work: its own window after a delay, or the
// controls of a window; Cancel; no other input; hidden under every box.
#include "platform/db/sqlite_support.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/commit_waits.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"
#include "platform/ui/wait_strip.h"
#include "support/real_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace zt::ui {
namespace {

using test::RealDialogs;

// How long work goes on at most for what it waits for (its window shown,
// its stop taken): a give-up that only ends a run that fails, far beyond
// what a loaded machine makes of the show delay.
constexpr int kWaitGiveUpMs = 30000;

// Work that reports until `until` holds or `ms` have passed.
template <typename Until> void workFor(const Progress &p, int ms, Until until)
{
    QElapsedTimer t;
    t.start();
    qint64 i = 0;
    while (t.elapsed() < ms && !until()) {
        p.step(++i % 100, 100);
        QThread::msleep(2);
    }
}
void workFor(const Progress &p, int ms)
{
    workFor(p, ms, [] { return false; });
}

// A press and release posted to `w`, as a click waiting in the queue.
void postClick(QWidget *w)
{
    const QPointF at = w->rect().center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(w,
                                    new QMouseEvent(t, at, w->mapToGlobal(at), Qt::LeftButton,
                                                    t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
}

bool shown(const ProgressDisplay &d)
{
    return d.window() && d.window()->isVisible();
}

class ProgressDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main.resize(600, 400);
        auto *layout = new QVBoxLayout(&main);
        other = new QPushButton(QStringLiteral("Start again"), &main);
        layout->addWidget(other);
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        main.show();
        main.activateWindow();
    }

    QWidget main;
    QPushButton *other = nullptr;
    int otherClicks = 0;
};

TEST_F(ProgressDisplayTest, WindowShowsOnlyOnceTheWorkHasLastedAndGoesWithIt)
{
    {
        ProgressDisplay d(&main, QStringLiteral("Posting"), QStringLiteral("Posting..."));
        workFor(d.progress(), ProgressDisplay::kShowDelayMs / 2);
        EXPECT_FALSE(shown(d)) << "short work shows no window";

        workFor(d.progress(), kWaitGiveUpMs, [&] { return shown(d); });
        ASSERT_TRUE(shown(d));
        frmWait *w = d.window();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Posting"));
        EXPECT_EQ(w->caption(), QStringLiteral("Posting..."));
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->isVisible());

        d.progress().stage(QStringLiteral("Checking..."), 4);
        EXPECT_EQ(w->caption(), QStringLiteral("Checking...")) << "a new stage shows at once";
        d.progress().step(3);
        d.progress().detail(QStringLiteral("Smith, Ann"));
        QThread::msleep(50);
        d.progress().keepGoing();
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblWaitItem"))->text(), QStringLiteral("Smith, Ann"));
        auto *bar = w->findChild<QProgressBar *>(QStringLiteral("prgWait"));
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->value() * 100 / bar->maximum(), 75);
    }
    EXPECT_TRUE(RealDialogs::visibleWindows(&main).isEmpty())
        << RealDialogs::visibleWindows(&main).join(", ").toStdString();
}

TEST_F(ProgressDisplayTest, CancelStopsTheWorkAndNoOtherClickGetsThrough)
{
    ProgressDisplay d(&main, QString(), QStringLiteral("Importing athletes..."));
    workFor(d.progress(), kWaitGiveUpMs, [&] { return shown(d); });
    ASSERT_TRUE(shown(d));

    postClick(other);
    workFor(d.progress(), 200);
    EXPECT_EQ(otherClicks, 0) << "a click on another window while the work runs is dropped";
    EXPECT_FALSE(d.progress().stopped());

    postClick(d.window()->findChild<QPushButton *>(QStringLiteral("cmdCancel")));
    workFor(d.progress(), kWaitGiveUpMs, [&] { return d.progress().stopped(); });
    EXPECT_TRUE(d.cancelled());
    EXPECT_TRUE(d.progress().stopped());
    EXPECT_FALSE(d.progress().step(1)) << "the work is told to stop from then on";
}

TEST_F(ProgressDisplayTest, WindowWithoutCancelRefusesEscAndTheCloseButton)
{
    ProgressDisplay d(&main, ProgressDisplay::waitOnly(QStringLiteral("Compacting Database...")));
    ASSERT_TRUE(shown(d)) << "a wait window with no delay shows at once";
    EXPECT_FALSE(d.window()->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->isVisible());
    RealDialogs::typeKey(*d.window(), Qt::Key_Escape);
    EXPECT_FALSE(d.cancelled());
    EXPECT_TRUE(shown(d));
}

// The wait window of short work that cannot be stopped (opening a window's
// lists) takes no input, so it does not block the window it stands over: on
// a display, blocking it took that window's focus away and gave it back, and
// the window was painted again for each. Clicks meant for other windows are
// still dropped while the work runs.
TEST_F(ProgressDisplayTest, WindowWithoutCancelDoesNotBlockTheWindowUnderIt)
{
    struct BlockCount : QObject
    {
        int changes = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked)
                ++changes;
            return false;
        }
    } count;
    main.installEventFilter(&count);
    {
        ProgressDisplay d(&main, ProgressDisplay::waitOnly(QStringLiteral("Opening Athletes...")));
        ASSERT_TRUE(shown(d));
        postClick(other);
        workFor(d.progress(), 200);
        EXPECT_EQ(otherClicks, 0) << "a click on another window while the work runs is dropped";
    }
    QApplication::processEvents();
    EXPECT_EQ(count.changes, 0) << "the window under the wait window was blocked";
    main.removeEventFilter(&count);
}

// A box or dialog opened while work runs is the active window, takes the
// click, and the progress window is gone until the work has gone on again.
TEST_F(ProgressDisplayTest, EveryBoxAndDialogOfTheWorkHidesTheWindowUntilTheWorkGoesOn)
{
    ProgressDisplay d(&main, QString(), QStringLiteral("Importing athletes..."));
    workFor(d.progress(), kWaitGiveUpMs, [&] { return shown(d); });
    ASSERT_TRUE(shown(d));
    workFor(d.progress(), 300);
    RealDialogs::shoot(QStringLiteral("progress window while the work runs"));

    bool hiddenUnderBox = false, hiddenUnderDialog = false;
    RealDialogs dialogs;
    dialogs.message(QStringLiteral("Athlete not found"), QStringLiteral("OK"))
        .dialog(QStringLiteral("dlgChoice"), [&](QWidget &w) {
            hiddenUnderDialog = !shown(d);
            RealDialogs::click(w, QStringLiteral("Add Now"));
        });
    QTimer::singleShot(RealDialogs::kSettleMs / 2, [&] { hiddenUnderBox = !shown(d); });
    EXPECT_EQ(msgBox(QStringLiteral("Athlete not found")), Button::Ok);
    EXPECT_TRUE(hiddenUnderBox);

    QDialog choice(&main);
    choice.setObjectName(QStringLiteral("dlgChoice"));
    auto *add = new QPushButton(QStringLiteral("Add Now"), &choice);
    QObject::connect(add, &QPushButton::clicked, &choice, &QDialog::accept);
    EXPECT_EQ(runModal(choice), QDialog::Accepted);
    EXPECT_TRUE(hiddenUnderDialog);
    EXPECT_EQ(dialogs.pending(), 0);

    d.progress().step(1);
    EXPECT_FALSE(shown(d)) << "not back the moment the box closes";
    workFor(d.progress(), kWaitGiveUpMs, [&] { return shown(d); });
    EXPECT_TRUE(shown(d)) << "back once the work has gone on for its delay";
    workFor(d.progress(), 300);
    RealDialogs::shoot(QStringLiteral("progress window back after the box"));
}

// Work begun inside other work (a report printed during an import): only
// the inner work's display shows, in a window of its own or in a window's
// controls; the outer window is back once the inner work has ended.
TEST_F(ProgressDisplayTest, WorkBegunInsideOtherWorkShowsInsteadOfIt)
{
    auto *stage = new QLabel(&main);
    main.layout()->addWidget(stage);
    for (const bool innerHasWindow : {true, false}) {
        SCOPED_TRACE(innerHasWindow ? "inner window" : "inner panel");
        ProgressDisplay outer(&main, QString(), QStringLiteral("Importing athletes..."));
        workFor(outer.progress(), kWaitGiveUpMs, [&] { return shown(outer); });
        ASSERT_TRUE(shown(outer));
        {
            ProgressPanel panel;
            panel.stage = stage;
            std::optional<ProgressDisplay> inner;
            if (innerHasWindow)
                inner.emplace(&main, QString(), QStringLiteral("Preparing the report..."));
            else
                inner.emplace(panel);
            inner->progress().stage(QStringLiteral("Preparing the report..."));
            workFor(outer.progress(), 100);
            EXPECT_FALSE(shown(outer)) << "the outer window gives way";
            if (innerHasWindow) {
                workFor(inner->progress(), kWaitGiveUpMs, [&] { return shown(*inner); });
                EXPECT_TRUE(shown(*inner));
            } else {
                workFor(inner->progress(), 100);
                EXPECT_EQ(stage->text(), QStringLiteral("Preparing the report..."));
            }
            EXPECT_FALSE(shown(outer));
        }
        workFor(outer.progress(), kWaitGiveUpMs, [&] { return shown(outer); });
        EXPECT_TRUE(shown(outer)) << "back once the inner work has ended";
        stage->clear();
    }
}

TEST_F(ProgressDisplayTest, PanelOfAWindowShowsTheWorkAndTakesOnlyItsCancel)
{
    auto *stage = new QLabel(&main);
    auto *bar = new QProgressBar(&main);
    auto *cancel = new QPushButton(QStringLiteral("Cancel Conversion"), &main);
    for (QWidget *w : {static_cast<QWidget *>(stage), static_cast<QWidget *>(bar), static_cast<QWidget *>(cancel)})
        main.layout()->addWidget(w);

    ProgressPanel panel;
    panel.stage = stage;
    panel.bar = bar;
    panel.cancel = cancel;
    ProgressDisplay d(panel);
    d.progress().stage(QStringLiteral("Converting accounts"), 8);
    d.progress().step(2);
    QThread::msleep(50);
    d.progress().keepGoing();
    EXPECT_EQ(stage->text(), QStringLiteral("Converting accounts"));
    EXPECT_EQ(bar->value(), 25);
    EXPECT_EQ(d.window(), nullptr) << "no window of its own";

    postClick(other);
    workFor(d.progress(), 200);
    EXPECT_EQ(otherClicks, 0);
    postClick(cancel);
    workFor(d.progress(), kWaitGiveUpMs, [&] { return d.progress().stopped(); });
    EXPECT_TRUE(d.progress().stopped());
}

// A window whose Cancel asks first: the question opens from inside the
// display's pump, while the work is under way, and takes the user's answer.
TEST_F(ProgressDisplayTest, QuestionAskedWhileTheWorkRunsTakesTheUsersAnswer)
{
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &main);
    main.layout()->addWidget(cancel);
    ProgressPanel panel;
    panel.cancel = cancel;
    panel.cancelStops = false;
    ProgressDisplay d(panel);
    QObject::connect(cancel, &QPushButton::clicked, [&] {
        if (msgBox(QStringLiteral("Do you want to stop importing this file?"), Buttons::YesNo) == Button::Yes)
            d.cancel();
    });

    RealDialogs dialogs;
    dialogs.message(QStringLiteral("Do you want to stop importing this file?"), QStringLiteral("No"))
        .message(QStringLiteral("Do you want to stop importing this file?"), QStringLiteral("Yes"));
    postClick(cancel);
    workFor(d.progress(), 3 * RealDialogs::kSettleMs);
    EXPECT_FALSE(d.progress().stopped()) << "No lets the work go on";
    postClick(cancel);
    workFor(d.progress(), 3 * RealDialogs::kGiveUpMs, [&] { return d.progress().stopped(); });
    EXPECT_TRUE(d.progress().stopped()) << "Yes stops it";
    EXPECT_EQ(dialogs.pending(), 0);
}

// The wait strip of a lock wait repaints the windows while it waits; a timer
// taken in then may wait for the same lock. That wait's end leaves the strip
// up, to the wait that put it up, and the strip goes when that one ends.
TEST(CommitWaits, AWaitBegunWhileTheStripIsUpLeavesItToTheWaitThatPutItUp)
{
    ShowCommitWaits();
    const auto uninstall = qScopeGuard([] { db::setCommitWaitListener({}); });
    const auto stripShown = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmWait *>(w) && w->isVisible())
                return true;
        return false;
    };
    bool innerRan = false, shownDuringInner = false, shownAfterInner = false;
    QTimer::singleShot(ProgressDisplay::kShowDelayMs + 300, [&] {
        shownDuringInner = stripShown();
        db::detail::tellLockWait(200);
        db::detail::tellLockWait(-1);
        shownAfterInner = stripShown();
        innerRan = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!innerRan && waited.elapsed() < 5000) {
        db::detail::tellLockWait(waited.elapsed());
        QThread::msleep(10);
    }
    db::detail::tellLockWait(-1);
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(shownDuringInner);
    EXPECT_TRUE(shownAfterInner) << "the strip went with the wait begun under it";
    QCoreApplication::processEvents();
    EXPECT_FALSE(stripShown());
}

// A commit of a run that shows its progress (the e-mail run) waits for
// another workstation: the run's window does not repaint while the wait
// lasts, and the wait strip stands clear of its text, bar and Cancel.
TEST_F(ProgressDisplayTest, TheWaitStripOfACommitInsideARunLeavesTheRunsWindowInSight)
{
    ShowCommitWaits();
    const auto uninstall = qScopeGuard([] { db::setCommitWaitListener({}); });
    ProgressDisplay::Options options;
    options.title = QStringLiteral("Email Invoices");
    options.stage = QStringLiteral("Preparing the invoice e-mails...");
    options.delayMs = 0;
    ProgressDisplay run(&main, options);
    run.progress().step(1, 3);
    ASSERT_TRUE(shown(run));
    frmWait *strip = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (!strip && waited.elapsed() < 5000) {
        db::detail::tellLockWait(waited.elapsed());
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != run.window() && qobject_cast<frmWait *>(w) && w->isVisible())
                strip = static_cast<frmWait *>(w);
        QThread::msleep(10);
    }
    ASSERT_NE(strip, nullptr) << "no wait strip";
    EXPECT_TRUE(shown(run)) << "the run's window went";
    EXPECT_FALSE(strip->frameGeometry().intersects(run.window()->frameGeometry()))
        << "the strip covers the run's window";
    const QRect screen = strip->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(strip->frameGeometry())) << "the strip is off the screen";
    db::detail::tellLockWait(-1);
}

} // namespace
} // namespace zt::ui
