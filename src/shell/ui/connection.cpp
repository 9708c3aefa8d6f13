#include "shell/ui/connection.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/session_state.h"
#include "languages/translation_db.h"
#include "platform/db/beside_files.h"
#include "platform/db/maintenance.h"
#include "platform/db/outside_file.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/wait_cursor.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/table_check.h"
#include "shell/password_file.h"
#include "shell/ui/database_windows.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace zt {

namespace {

frmMDI *g_mainWindow = nullptr;

const QString kNotClubDatabase = QStringLiteral("Not a valid Zentally Database.");
const QString kOpenedExclusively = QStringLiteral(" Database already opened exclusively by another user.");

// The work run after each open, by name (see SetOpenSweep).
QMap<QString, std::function<void(const QString &)>> &openSweeps()
{
    static QMap<QString, std::function<void(const QString &)>> sweeps;
    return sweeps;
}

// The caption of an open (or attempted) database: "Zentally - Database:<path>".
void showOpenCaption()
{
    if (g_mainWindow)
        g_mainWindow->ShowDatabaseCaption(gDBPath);
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists()
        ? fa.canonicalFilePath() == fb.canonicalFilePath()
        : QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Whether `path` names something that is there but is no regular file (a
// named pipe, a folder, a device, a socket, also behind a link). Such a name
// is never a club: a pipe would hold the open (ours or SQLite's) until a
// writer came, and a device would be read without end.
bool namesNoRegularFile(const QString &path)
{
    db::OutsideFile file(path);
    return !file.open() && file.refusal() == db::OutsideFile::Refusal::NotAFile;
}

// A failed open leaves no club database current, and no connection behind
// that would keep the previous file locked while the state says none is open.
void dropEveryConnection()
{
    CloseCurrentDB();
    gDBOpen = false;
    gDBShortName.clear();
}

} // namespace

void setMainWindow(frmMDI *window)
{
    g_mainWindow = window;
}

frmMDI *mainWindow()
{
    return g_mainWindow;
}

QString DefaultDatabaseFolder()
{
    return QDir::homePath() + QStringLiteral("/ZentallyData");
}

void RefuseNotClubDatabase()
{
    ui::msgBox(kNotClubDatabase);
    dropEveryConnection();
    if (g_mainWindow)
        g_mainWindow->ShowRejectedCaption();
    gDBPath.clear();
}

ClubFileLook LookAtClubFile(const QString &path)
{
    {
        // Looked at without waiting: only a regular file is read at all.
        db::OutsideFile file(path);
        if (file.open()) {
            // Not even a damaged club: any database file begins with these bytes.
            static const QByteArray magic("SQLite format 3\0", 16);
            if (file.size() > 0 && file.read(magic.size()) != magic)
                return ClubFileLook::NotClub;
        } else if (file.refusal() == db::OutsideFile::Refusal::NotAFile) {
            return ClubFileLook::NotClub;
        }
    }
    try {
        // Read only, no lock: nothing is written beside a file not yet known to be a club.
        db::Database look = db::Database::inspect(path);
        return IsZTDatabase(look) ? ClubFileLook::Club : ClubFileLook::NotClub;
    } catch (...) {
        return ClubFileLook::Unknown;
    }
}

void ClearReadOnlyAttribute(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QFileDevice::Permissions mode = QFile::permissions(path);
    if (mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    // Only a club is made writable: any other file keeps its mode.
    if (LookAtClubFile(path) == ClubFileLook::Club)
        QFile::setPermissions(path, mode | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool IsZTDatabase(db::Database &database)
{
    for (const QString &table : database.tableNames()) {
        if (table.toUpper() != QStringLiteral("FAMILY"))
            continue;
        for (const db::FieldDef &field : database.fields(table)) {
            if (field.name.toUpper() == QStringLiteral("ZT2003"))
                return true;
        }
    }
    return false;
}

void SetOpenSweep(const QString &name, std::function<void(const QString &dbPath)> sweep)
{
    openSweeps().insert(name, std::move(sweep));
}

bool OpenLocalDB()
{
    if (gDBPath.isEmpty()) {
        gDBOpen = false;
        return false;
    }

    if (namesNoRegularFile(gDBPath)) {
        RefuseNotClubDatabase();
        return false;
    }

    int retries = 0;
    for (;;) {
        // A read-only file is made writable first; a missing one is reported by the open.
        ClearReadOnlyAttribute(gDBPath);
        // What this user may not write is opened for reading only: every
        // save then says why it cannot be made.
        const bool readOnly = QFileInfo::exists(gDBPath) && db::writeAccess(gDBPath) != db::WriteAccess::Writable;

        try {
            // Our own earlier connection to this very file would refuse the
            // new one through its lock (a mode switch, a reopen after a
            // cancelled dialog): it is let go first.
            if (gDataDB && gDataDB->isOpen() && sameFile(gDataDB->path(), gDBPath))
                CloseDataDatabase();

            auto fresh = std::make_unique<db::Database>(gDBPath,
                                                        readOnly          ? db::OpenMode::ReadOnly
                                                            : gSingleUser ? db::OpenMode::Exclusive
                                                                          : db::OpenMode::Shared);
            fresh->setPageCache(db::ClubPageCacheKiB);

            if (!IsZTDatabase(*fresh)) {
                fresh.reset();
                RefuseNotClubDatabase();
                return false;
            }

            if (gDBOpen) {
                CloseCurrentDB();
                if (gDBOpen) {
                    QApplication::beep();
                    return false;
                }
            } else if (gDataDB) {
                CloseDataDatabase();
            }

            showOpenCaption();
            gDataDB = std::move(fresh);
            gDBShortName = GetDatabaseShortName();
            gDBOpen = true;
            gDBFolder = GetFolderName(gDBPath);
            for (const auto &sweep : std::as_const(openSweeps()))
                sweep(gDBPath);

            if (CheckDataTables(*gDataDB))
                return true;

            // The table check has shown its own message.
            dropEveryConnection();
            showOpenCaption();
            return false;
        } catch (...) {
            const RunError error = runErrorOf(std::current_exception());

            if (error.number == dberr::NotADatabase) {
                const QString question = error.description + QStringLiteral("\n\nAttempt to Repair it?");
                if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::Exclamation) == ui::Button::Yes) {
                    dropEveryConnection();
                    try {
                        ui::WaitCursor busy;
                        db::repair(gDBPath);
                        continue;
                    } catch (...) {
                        // Not even a repair can read it: said once, then the open fails.
                        const RunError repairError = runErrorOf(std::current_exception());
                        ui::msgBox(repairError.description, ui::Buttons::Ok, ui::Icon::Stop);
                    }
                }
            }

            dropEveryConnection();

            if (error.number == dberr::FileInUse || error.number == dberr::LockedExclusive) {
                ui::msgBox(gDBPath + kOpenedExclusively);
                gDBPath.clear();
            } else if (error.number != dberr::NotADatabase) {
                gErrSource = QStringLiteral("basUtil.OpenLocalDB");
                const int answer = ReportError(error, true, retries > 0);
                if (answer == kErrRetry && retries < ErrorGuard::kMaxRetries) {
                    ++retries;
                    continue;
                }
                if (answer == kErrAbandon || answer == kErrRetry)
                    gDBPath.clear();
            }
            showOpenCaption();
            return false;
        }
    }
}

void CloseCurrentDB()
{
    // With no connection held and none said to be open there is nothing to
    // close. A state that still says open after the connection was let go
    // (a bare CloseDataDatabase) is reset like a real close, so that the next
    // open does not take it for a database it cannot close.
    if (!gDataDB && !gDBOpen)
        return;
    if (g_mainWindow)
        g_mainWindow->ShowTitleCaption();
    gDBOpen = false;
    gDBShortName.clear();
    CloseDataDatabase();
    gFavorite.clear();
    gCurAthlete = 0;
    gCurAccount = 0;
}

bool CloseDataDatabase()
{
    // Every road that lets the connection go comes through here: the windows
    // that read through it close first.
    CloseDatabaseWindows();
    gDataDB.reset();
    return true;
}

void CloseReportDatabase()
{
    try {
        reports::CloseReportDatabase();
    } catch (...) {
        // Exit goes on whatever fails.
    }
    lang::gWordsRS = {};
    lang::gPhrasesRS = {};
}

QString GetDatabaseShortName()
{
    const QString path = QDir::fromNativeSeparators(gDBPath);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return name.left(dot);
}

QString GetFolderName(const QString &path)
{
    const qsizetype slash = QDir::fromNativeSeparators(path).lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.left(slash);
}

bool SwitchUserMode()
{
    if (gSingleUser) {
        if (ui::msgBox(QStringLiteral("Open current database in shared Multi-User mode ?"), ui::Buttons::YesNo)
            != ui::Button::Yes)
            return false;
    } else {
        // The user's own slot is normally marked; anyone beyond it blocks the switch.
        const QString pxx = PasswordFilePath(gDBPath);
        std::optional<PasswordArray> entries;
        if (PasswordFileMissing(pxx)) {
            entries = CreateDefaultPassWordFile(pxx);
        } else {
            try {
                entries = ReadPasswordFile(pxx);
            } catch (const DbError &e) {
                ui::msgBox(QStringLiteral("User File not accessable !\n") + e.description(), ui::Buttons::Ok,
                           ui::Icon::Exclamation);
                return false;
            }
        }
        const int loggedOn = entries ? CountLoggedOn(*entries) : 0;
        if (loggedOn > 1) {
            ui::msgBox(QStringLiteral("Cannot open in Single User mode because : ") + QString::number(loggedOn - 1)
                       + QStringLiteral(" other user(s) logged on !"));
            return false;
        }
        if (ui::msgBox(QStringLiteral("Open current database in Single-User mode ?"), ui::Buttons::YesNo)
            != ui::Button::Yes)
            return false;
    }

    gSingleUser = !gSingleUser;
    CloseDataDatabase();
    if (OpenLocalDB()) {
        if (g_mainWindow)
            g_mainWindow->SetModeSwitchCaption(gSingleUser);
        return true;
    }
    gDBPath.clear();
    return false;
}

} // namespace zt
