/*
 * Runs the repair of the club database as one sequence: close the connection, compare free space
 * with the file's size, repair and compact the file, then renew the report and language data
 * before the club is opened and its settings are loaded. One ErrorGuard spans the stages after the
 * space check, and an abandoned repair, compaction or renewal ends the run before the club is
 * opened. The free-space figure comes from a source that can be replaced, shared by the functions
 * at the top.
 */
#include "shell/ui/repair_compact.h"

#include "core/error_guard.h"
#include "core/session_state.h"
#include "platform/db/maintenance.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/progress_display.h"
#include "platform/ui/wait_cursor.h"
#include "reports/engine/report_state.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <cmath>

namespace zt {

namespace {

std::function<qint64(const QString &)> &freeBytesSource()
{
    static std::function<qint64(const QString &)> source;
    return source;
}

QString kiloText(qint64 kb)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(kb);
}

} // namespace

qint64 GetDiskFreeBytes(const QString &folder)
{
    // An empty function counts as no replacement, so setting one brings back the query of the real
    // volume. An invalid volume reports 0 bytes, which makes RepairDB() refuse.
    if (freeBytesSource())
        return freeBytesSource()(folder);
    const QStorageInfo volume(folder);
    return volume.isValid() ? volume.bytesAvailable() : 0;
}

void setDiskFreeBytesSource(std::function<qint64(const QString &)> source)
{
    freeBytesSource() = std::move(source);
}

qint64 KilobytesOf(qint64 bytes)
{
    // With the default rounding mode 1536 bytes (1.5) give 2, and 2560 bytes (2.5) give 2 as well.
    return qint64(std::nearbyint(double(bytes) / 1024.0));
}

bool RepairDB()
{
    StartupDeps &deps = startupDeps();

    // The repair needs the file to itself.
    CloseDataDatabase();
    gDBOpen = false;

    const QString path = gDBPath;
    const QString folder = QFileInfo(path).absolutePath();
    const qint64 freeKb = KilobytesOf(GetDiskFreeBytes(folder));
    const qint64 sizeKb = KilobytesOf(QFileInfo(path).size());
    // A database of 5000 KB passes with 6000 KB free and is refused with 5999. The message names
    // the size alone, without the margin.
    if (freeKb - sizeKb < kRepairMarginKb) {
        const QString volume = QStorageInfo(folder).isValid() ? QStorageInfo(folder).rootPath() : folder;
        ui::msgBox(
            QStringLiteral("There are ") + kiloText(freeKb) + QStringLiteral(" Kbytes of disk space left on ") + volume
            + QStringLiteral("\n\nThis operation will need at least ") + kiloText(sizeKb)
            + QStringLiteral(" Kbytes for temporary files.\n\n"
                             "There is not enough extra disk space available to optimize/repair this database."));
        return false;
    }

    ui::ProgressDisplay wait(mainWindow(), ui::ProgressDisplay::waitOnly(QStringLiteral("Repairing Database...")));
    ErrorGuard guard(QStringLiteral("basUtil.RepairDB"));
    {
        ui::WaitCursor busy;
        wait.progress().stage(QStringLiteral("Repairing Database..."));
        // The repair runs only when the integrity check fails; a sound file goes straight on to
        // compacting.
        guard.step([&] {
            if (!db::integrityOk(path))
                db::repair(path);
        });
        if (!guard.abandoned()) {
            wait.progress().stage(QStringLiteral("Compacting Database..."));
            guard.step([&] { db::compact(path); });
        }
    }
    if (guard.abandoned())
        return false;

    // Either hook may be unset and is then passed over.
    if (deps.rebuildReportDatabase)
        guard.step([&] { deps.rebuildReportDatabase(); });
    if (deps.openLanguageRows)
        guard.step([&] { deps.openLanguageRows(); });
    if (guard.abandoned())
        return false;

    wait.progress().stage(QStringLiteral("Opening Files..."));
    if (!OpenLocalDB())
        return false;
    if (deps.loadDatabaseSettings)
        guard.step([&] { deps.loadDatabaseSettings(); });
    // The progress panel is closed first so that it does not stay up beside the closing message.
    wait.close();
    ui::msgBox(QStringLiteral("Database Optimization Completed."));
    return true;
}

} // namespace zt
