/*
 * Lets the user choose, create or reopen a club database and keeps the list of recent ones in the
 * system database's DBList table. The parts share gDBPath, gDBOpen and gDBShortName: a path is put
 * into gDBPath first, the set-up panel then runs, and gDBOpen is read afterwards to learn whether
 * a database is open. Recording a database comes before reloading the list, because the reload
 * sets gDBPath to the newest entry. The registration at the end connects these functions to the
 * menu commands.
 */
#include "shell/ui/open_database.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/password_admin.h"
#include "shell/ui/repair_compact.h"
#include "shell/ui/startup.h"

#include <QDir>
#include <QFileInfo>

namespace zt {

namespace {

const QString kNoDatabaseOpen = QStringLiteral("No Database Open");

// Like the two helpers below, does nothing when there is no main window, so the functions here can
// also run without one.
void showNoDatabase()
{
    if (frmMDI *w = mainWindow())
        w->ShowNoDatabaseCaption();
}

void enableFileMenu(bool on)
{
    if (frmMDI *w = mainWindow())
        w->EnableFileMenu(on);
}

void enableMenusForSport(bool on)
{
    if (frmMDI *w = mainWindow())
        w->EnableMenusForSport(on);
}

// Runs `work` on the system database: the one kept open for the run, or a
// short shared connection when the start-up check has not opened it.
template <class Work> void withSystemDatabase(Work &&work)
{
    // A connection opened here lasts only for this call, so `work` must not keep a reference to
    // the database. Errors pass through to the callers, which handle them.
    if (gSysDB && gSysDB->isOpen()) {
        work(*gSysDB);
        return;
    }
    db::Database sys(programFile(SystemDatabaseFileName), db::OpenMode::Shared);
    work(sys);
}

void runSetupPanel()
{
    ShowSetupPanel(mainWindow(), true);
}

} // namespace

// A blank name is refused without a message, while one that is too long or has a forbidden
// character gets the message box. The length is that of the untrimmed name, so spaces count: with
// a limit of 50, 49 letters and two spaces are refused.
bool CheckDatabaseName(const QString &name, int limit)
{
    if (name.trimmed().isEmpty())
        return false;
    static const QString forbidden = QStringLiteral("\"'/\\:|");
    bool ok = name.size() <= limit;
    for (QChar c : name) {
        if (forbidden.contains(c))
            ok = false;
    }
    if (ok)
        return true;
    ui::msgBox(QStringLiteral("The database name can not be longer than ") + QString::number(limit)
               + QStringLiteral(" characters") + QLatin1Char('\n')
               + QStringLiteral("and can not include quotes, apostrophes, slashes or colons."));
    return false;
}

// Returns an empty string on cancel, on a wrong extension and after 20 refused names, so the
// caller treats all of these as nothing chosen. Only a name refused by CheckDatabaseName brings
// the dialog up again.
QString GetSXFileName()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString folder = gDBFolder.isEmpty() ? DefaultDatabaseFolder() : gDBFolder;
        const bool anyDatabase =
            !QDir(folder).entryList({QStringLiteral("*.zdb")}, QDir::Files | QDir::Hidden).isEmpty();
        ui::FileRequest request;
        request.mode = ui::FileMode::Save; // an existing file or a new name
        request.title = QStringLiteral("Open Existing or Create New Database");
        request.filter = QStringLiteral("Zentally Database files (*.zdb)");
        // With no database in the folder yet the dialog proposes a name to create; otherwise it
        // starts in the folder so that an existing file can be picked.
        request.start = anyDatabase ? folder : QDir(folder).filePath(QStringLiteral("MyTeam"));
        request.confirmOverwrite = false; // picking an existing database replaces nothing
        const std::optional<QString> chosen = ui::prompter().file(request);
        if (!chosen || chosen->isEmpty())
            return {};

        // A name typed without an extension (the proposed "MyTeam" among
        // them) is a club database's name: it gets the ".zdb" extension.
        // Paths are shown as typed: Linux file names are case-sensitive.
        QString full = *chosen;
        // Only the file name is searched for a dot, so a dot in a folder name does not count:
        // "/data/v1.2/Sharks" still becomes "/data/v1.2/Sharks.zdb".
        if (!QFileInfo(full).fileName().contains(QLatin1Char('.')))
            full += QStringLiteral(".zdb");
        if (!full.endsWith(QStringLiteral("zdb"), Qt::CaseInsensitive)) {
            ui::msgBox(QStringLiteral("Not a valid filename: ") + full);
            return {};
        }
        const QString title = QFileInfo(full).fileName();
        if (!title.contains(QLatin1Char('.'))) {
            ui::msgBox(QStringLiteral("Not a valid validfilename: ") + full);
            return {};
        }
        if (CheckDatabaseName(title.left(title.indexOf(QLatin1Char('.'))), 50))
            return full;
    }
    return {};
}

// With reOpen the path already in gDBPath is used as it stands; without it the user is asked for
// one. Callers read the result from gDBPath and gDBOpen, since nothing is returned.
void OpenNewDatabase(bool reOpen)
{
    StartupDeps &deps = startupDeps();
    QString kept;
    if (!reOpen) {
        // The current database is remembered, recorded and logged off while gDBPath still names
        // it; the file dialog's answer then replaces that path.
        kept = gDBPath;
        SaveLastDatabase();
        if (deps.logOffUser)
            deps.logOffUser();
        gDBPath = GetSXFileName();
    }

    if (!gDBPath.isEmpty()) {
        enableFileMenu(true);
        bool isNew = false;
        bool created = true;
        if (!QFileInfo::exists(gDBPath)) {
            // The creation shows its own message when it fails, and leaves
            // nothing at the path: there is nothing to log in to or open.
            std::unique_ptr<db::Database> made;
            created = CreateNewDataDatabase(gDBPath, made);
            if (created)
                CreateDefaultPassWordFile(PasswordFilePath(gDBPath)); // a new database starts with open slots
            // Gives up the connection used for the creation before the set-up panel works on the
            // same file.
            made.reset();
            gDBShortName = GetDatabaseShortName();
            isNew = true;
        }
        if (created) {
            runSetupPanel();
        } else {
            // As after a failed open of the new file: no database open.
            gDBPath.clear();
            CloseCurrentDB();
            gDBOpen = false;
            gDBShortName.clear();
            showNoDatabase();
        }
        if (gDBOpen) {
            if (isNew && deps.showSystemPreferences)
                deps.showSystemPreferences();
            // The order matters: LoadRecentDatabases sets gDBPath to the newest entry, so the
            // database just opened must be recorded as the newest first.
            SaveLastDatabase();
            LoadRecentDatabases();
        }
    } else {
        // Nothing was chosen: a cancelled dialog goes back to the database that was current
        // before, which is opened again because its user was logged off above. With reOpen there
        // is no path to go back to.
        gDBPath = reOpen ? QString() : kept;
        if (OpenLocalDB()) {
            if (deps.loadDatabaseSettings)
                deps.loadDatabaseSettings();
        } else {
            gDBPath.clear();
            showNoDatabase();
        }
    }
    enableMenusForSport(gDBOpen);
}

void mnuLastFile_Click(int index)
{
    StartupDeps &deps = startupDeps();
    try {
        frmMDI *w = mainWindow();
        const QString chosen = w ? w->RecentDatabase(index) : QString();
        // Checked before anything is logged off or replaced, so a stale menu item cannot disturb
        // the open club. An index that was never filled gives an empty path and ends here too.
        if (chosen.isEmpty() || !QFileInfo::exists(chosen)) {
            // Nothing else is opened: a club that is open stays open, with its
            // caption, its menus and the user's logged-on mark.
            ui::msgBox(QStringLiteral("That file no longer exists."));
            if (!gDBOpen) {
                gDBPath.clear();
                showNoDatabase();
            }
            return;
        }
        if (deps.logOffUser)
            deps.logOffUser();
        gDBPath = chosen;
        runSetupPanel();
        SaveLastDatabase();
        LoadRecentDatabases();
        // Comes after the reload, which has put a path into gDBPath even if the panel opened
        // nothing. Clearing it here also skips the settings below and turns the File items off.
        if (!gDBOpen) {
            gDBPath.clear();
            showNoDatabase();
        }
        if (!gDBPath.isEmpty() && deps.loadDatabaseSettings)
            deps.loadDatabaseSettings();
        enableMenusForSport(gDBOpen);
        enableFileMenu(!gDBPath.isEmpty());
    } catch (...) {
        // A run-time error ends the command without a message, with no database named.
        gDBPath.clear();
        showNoDatabase();
    }
}

// Fills the recent items from DBList, newest first, and deletes entries whose file is gone. If A
// and C exist and B between them does not, A becomes item 0, B's row is deleted and C becomes item
// 1, so the menu has no gaps.
void LoadRecentDatabases()
{
    try {
        withSystemDatabase([](db::Database &sys) {
            const db::ResultSet rows =
                sys.select(QStringLiteral("SELECT rowid, FullName FROM DBList ORDER BY \"Date\" DESC, rowid DESC"));
            int item = 0;
            QString newest;
            for (const QVariantList &row : rows.rows) {
                const QString path = row.at(1).toString();
                if (!path.isEmpty() && QFileInfo::exists(path)) {
                    if (frmMDI *w = mainWindow())
                        w->SetRecentDatabase(item, path);
                    if (item == 0)
                        newest = path;
                    ++item;
                } else {
                    sys.execute(QStringLiteral("DELETE FROM DBList WHERE rowid = ?"), {row.at(0)});
                }
            }
            // Thrown only to reach the catch below, so an empty list ends in the same state as a
            // system database that can't be read: no path, no short name, not open.
            if (newest.isEmpty())
                throw std::runtime_error("no recent database");
            gDBPath = newest;
        });
    } catch (...) {
        gDBPath.clear();
        gDBShortName.clear();
        gDBOpen = false;
    }
}

// Returns false when there is no path to record or when the work on the system database failed.
bool SaveLastDatabase()
{
    if (gDBPath.trimmed().isEmpty())
        return false;
    ErrorGuard guard(QStringLiteral("basUtil.SaveLastDatabase"));
    guard.step([] {
        withSystemDatabase([](db::Database &sys) {
            db::Transaction tx(sys);
            // The recorded database becomes the newest row, even when the
            // clock has not moved on since the last recording.
            QDateTime now = QDateTime::currentDateTime();
            // Fractions of a second are dropped so that the comparison below works in whole
            // seconds. If another entry has 10:00:05 and the clock says 10:00:05.7, the time
            // becomes 10:00:05, is not later, and is moved to 10:00:06.
            now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
            const QDateTime newest = db::dateTimeFromText(
                sys.scalar(QStringLiteral("SELECT MAX(\"Date\") FROM DBList WHERE FullName <> ?"), {gDBPath})
                    .toString());
            if (newest.isValid() && now <= newest)
                now = newest.addSecs(1);

            const QVariant existing = sys.scalar(
                QStringLiteral("SELECT rowid FROM DBList WHERE FullName = ? ORDER BY rowid LIMIT 1"), {gDBPath});
            if (existing.isValid()) {
                sys.execute(QStringLiteral("UPDATE DBList SET \"Date\" = ? WHERE rowid = ?"), {now, existing});
            } else {
                sys.execute(QStringLiteral("INSERT INTO DBList (FullName, ShortName, \"Date\") VALUES (?, ?, ?)"),
                            {gDBPath, gDBShortName.left(20), now});
            }
            // Trims the list after the current database got the latest date, so its own row is
            // among those kept. It is committed together with the row's change.
            sys.execute(QStringLiteral("DELETE FROM DBList WHERE rowid NOT IN "
                                       "(SELECT rowid FROM DBList ORDER BY \"Date\" DESC, rowid DESC LIMIT ?)"),
                        {kRecentDatabases});
            tx.commit();
        });
    });
    return !guard.failed();
}

void RegisterFileCommands()
{
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::OpenNewDatabase, [](const CommandContext &) {
        OpenNewDatabase(false);
        // OpenNewDatabase turns the File items on when a path was chosen but never off, so that is
        // done here when it ends without a path.
        if (gDBPath.isEmpty())
            enableFileMenu(false);
    });
    registry.setHandler(CommandId::OpenRecentDatabase, [](const CommandContext &c) { mnuLastFile_Click(c.index); });
    registry.setHandler(CommandId::RepairCompact, [](const CommandContext &) {
        const QString question = QStringLiteral("You should do a backup before the optimize/repair operation.\n"
                                                "Do you still want to optimize/repair?\n");
        if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Repair/Optimize Database"))
            == ui::Button::No)
            return;
        // When RepairDB reports false, the user is asked to choose a database again, just as with
        // the open command.
        if (!RepairDB()) {
            OpenNewDatabase(false);
            if (gDBPath.isEmpty())
                enableFileMenu(false);
        }
    });
    registry.setHandler(CommandId::SwitchUserMode, [](const CommandContext &) { SwitchUserMode(); });
    registry.setHandler(CommandId::NetworkAdministration,
                        [](const CommandContext &c) { ShowNetworkAdministration(c.window); });
    registry.setHandler(CommandId::Exit, [](const CommandContext &c) {
        // Recorded before the window closes, while gDBPath still names the database in use.
        SaveLastDatabase();
        if (c.window)
            c.window->UnloadWithoutQuestion();
    });
}

} // namespace zt
