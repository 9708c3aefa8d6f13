#include "shell/ui/code_misses.h"

#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "platform/db/db_error.h"
#include "platform/db/lock_retry.h"
#include "platform/db/no_lock_wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

#include <optional>

namespace zt {

namespace {

bool gAsking = false;

// The spacing of the looks another workstation's lock kept out, as every
// read kept out is tried again.
db::LockRetry &lookSpacing()
{
    static db::LockRetry spacing;
    return spacing;
}

void askAfter(int ms)
{
    gAsking = true;
    QTimer::singleShot(ms, Qt::PreciseTimer, qApp, [] {
        // Fired inside a wait of the club's own (a statement that runs or
        // waits for a lock below): asked again a moment later.
        if (gDataDB && db::isRunningHere(*gDataDB)) {
            askAfter(lookSpacing().nextMs());
            return;
        }
        gAsking = false;
        bool read = false;
        try {
            std::optional<db::NoLockWait> noWait;
            if (gDataDB)
                noWait.emplace(*gDataDB);
            read = ReadKeptCodeMisses();
        } catch (const db::DbError &e) {
            if (e.number() == dberr::Locked && HasKeptCodeMisses()) {
                // Kept out by another workstation's lock: the codes kept
                // are asked for again a few milliseconds later, in the
                // first gap its commits leave.
                askAfter(lookSpacing().nextMs());
                return;
            }
            ForgetKeptCodeMisses(); // kept again by the next drawing that misses them
            return;
        }
        lookSpacing().reset();
        if (!read)
            return;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->isVisible())
                view->viewport()->update();
    });
}

} // namespace

void AskKeptCodesAfterDrawing()
{
    if (gAsking || !qApp)
        return;
    askAfter(0);
}

} // namespace zt
