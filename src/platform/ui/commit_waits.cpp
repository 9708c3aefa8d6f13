#include "platform/ui/commit_waits.h"

#include "platform/db/transaction.h"
#include "platform/ui/progress_display.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace zt::ui {

void ShowCommitWaits()
{
    db::setCommitWaitListener([](qint64 waitedMs) {
        static std::unique_ptr<ProgressDisplay> display;
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return;
        if (waitedMs < 0) {
            display.reset();
            return;
        }
        if (!display) {
            ProgressDisplay::Options options;
            options.stage = QStringLiteral("Waiting for another workstation...");
            options.cancel = false;
            display = std::make_unique<ProgressDisplay>(nullptr, options);
        }
        // Shows the strip once the wait has lasted the display's delay, and
        // lets the windows repaint meanwhile.
        display->progress().keepGoing();
    });
}

} // namespace zt::ui
