/*
 * Connects the backup, restore and unzip commands to their windows and lists those windows in the
 * catalog. The handlers for backup and restore run the window first and open a database once it is
 * gone, whatever came of it. The catalog entries build the same windows without running them, the
 * restore window on a sample backup made on the spot.
 */
#include "backup/windows/backup_commands.h"

#include "backup/backup_header.h"
#include "backup/backup_run.h"
#include "backup/windows/backup_window.h"
#include "backup/windows/restore_window.h"
#include "backup/windows/unzip_window.h"
#include "core/club_options.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "core/version_text.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/open_database.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_catalog.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace zt {

namespace {

// After a backup: the database that the backup closed is opened again.
void reopenAfterBackup(frmMDI *window)
{
    // Lives until the function returns, so the notice covers the opening, the settings and the
    // refresh of the badge.
    ui::ProgressDisplay wait(window, ui::ProgressDisplay::waitOnly(QStringLiteral("Opening Files...")));
    if (OpenLocalDB()) {
        // The hook may be unset, hence the test. Settings are loaded just when the database did
        // open.
        if (startupDeps().loadDatabaseSettings)
            startupDeps().loadDatabaseSettings();
    } else if (window) {
        window->ShowRejectedCaption();
        window->EnableFileMenu(false);
    }
    // The badge tells the state the backup leaves: the club open again.
    if (window)
        window->RefreshBadge();
}

} // namespace

void RegisterBackupCommands()
{
    CommandRegistry &registry = commandRegistry();
    // What killed backups and restores of a club left beside it goes at its next open.
    SetOpenSweep(QStringLiteral("backup"),
                 [](const QString &dbPath) { backup::SweepBackupLeftovers(dbPath, PasswordFilePath(dbPath)); });
    registry.setHandler(CommandId::Backup, [](const CommandContext &c) {
        {
            // The inner block destroys the form before the database is opened again.
            frmBackup form(c.window);
            form.Backup = 0;
            ui::runModal(form);
        }
        // Called after a cancelled or failed backup too: BackupZTDatabase closes the database
        // before its last question, so a No there also leaves it closed.
        reopenAfterBackup(c.window);
    });
    registry.setHandler(CommandId::Restore, [](const CommandContext &c) {
        {
            frmRestore form(c.window);
            form.Backup = 4;
            // If Prepare gives false the window is not shown, but the database is still opened
            // below.
            if (form.Prepare())
                ui::runModal(form);
        }
        OpenNewDatabase(true);
        if (c.window)
            c.window->EnableFileMenu(!gDBPath.isEmpty());
    });
    registry.setHandler(CommandId::UnzipFile, [](const CommandContext &c) {
        frmUnZip form(c.window);
        if (form.GetZipFile())
            ui::runModal(form);
    });
    registerWindow({QStringLiteral("frmBackup"), [](frmMDI &frame) -> QWidget * { return new frmBackup(&frame); }, {}});
    // The restore window as it shows a backup of the open club, made for the purpose.
    registerWindow({QStringLiteral("frmRestore"),
                    [](frmMDI &frame) -> QWidget * {
                        // Static, so the folder with the sample outlives this call: the form
                        // returned below goes on using the archive. Later openings share the same
                        // folder.
                        static WorkFolder sample(QStringLiteral("ZentallyRestoreSample"));
                        backup::BackupRequest request;
                        request.databasePath = gDBPath;
                        request.openConnection = gDataDB.get();
                        request.archivePath = sample.file(QStringLiteral("ZT-BkUpSample-01.zip"));
                        request.header = backup::BackupCommentHeader(QStringLiteral("Sample backup"), gTeamName,
                                                                     QString::fromLatin1(kVersionText));
                        request.workFolder = sample.path();
                        // Made afresh at each opening: a backup does not overwrite one of its name.
                        QFile::remove(request.archivePath);
                        // A null result means that there is no window to show: no club is open,
                        // the backup failed, or the form did not accept the archive.
                        if (gDBPath.isEmpty() || !backup::BackupDatabase(request).ok())
                            return nullptr;
                        auto *form = new frmRestore(&frame);
                        if (!form->PrepareFor(request.archivePath)) {
                            // The form already belongs to the frame and would otherwise stay,
                            // unused, until the frame is destroyed.
                            delete form;
                            return nullptr;
                        }
                        return form;
                    },
                    {}});
    registerWindow({QStringLiteral("frmUnZip"),
                    [](frmMDI &frame) -> QWidget * {
                        auto *form = new frmUnZip(&frame);
                        form->SetZipFile(QDir::home().filePath(QStringLiteral("Meets/Harbour Invitational.zip")));
                        return form;
                    },
                    {}});
}

} // namespace zt
