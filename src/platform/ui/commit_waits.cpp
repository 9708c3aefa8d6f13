#include "platform/ui/commit_waits.h"

#include "platform/db/transaction.h"
#include "platform/ui/progress_display.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

#include <memory>

namespace zt::ui {

void ShowCommitWaits()
{
    db::setCommitWaitListener([](qint64 waitedMs) {
        static std::unique_ptr<ProgressDisplay> display;
        // The waits under way on this thread's stack. The strip lets the
        // windows repaint while it waits, and what that takes in (a timer's
        // read, a list's) may wait for the same lock: such a wait shows in
        // the strip that is up and takes in nothing further, and its end
        // leaves the strip to the wait that put it up, whose display is
        // still working under it.
        static int waiting = 0;
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return;
        if (waitedMs < 0) {
            if (waiting == 0)
                display.reset();
            return;
        }
        if (waiting > 0)
            return;
        if (!display) {
            ProgressDisplay::Options options;
            options.stage = QStringLiteral("Waiting for another workstation...");
            options.cancel = false;
            // What the user gave before the wait began runs after it.
            options.holdInput = true;
            display = std::make_unique<ProgressDisplay>(nullptr, options);
        }
        // Shows the strip once the wait has lasted the display's delay, and
        // lets the windows repaint meanwhile.
        ++waiting;
        const auto over = qScopeGuard([] { --waiting; });
        display->progress().keepGoing();
    });
}

} // namespace zt::ui
