#include "shell/ui/code_misses.h"

#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "platform/db/db_error.h"
#include "platform/db/no_lock_wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

#include <optional>

namespace zt {

namespace {

bool gAsking = false;

} // namespace

void AskKeptCodesAfterDrawing()
{
    if (gAsking || !qApp)
        return;
    gAsking = true;
    QTimer::singleShot(0, qApp, [] {
        gAsking = false;
        bool read = false;
        try {
            std::optional<db::NoLockWait> noWait;
            if (gDataDB)
                noWait.emplace(*gDataDB);
            read = ReadKeptCodeMisses();
        } catch (const db::DbError &) {
            ForgetKeptCodeMisses(); // kept again by the next drawing that misses them
            return;
        }
        if (!read)
            return;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->isVisible())
                view->viewport()->update();
    });
}

} // namespace zt
