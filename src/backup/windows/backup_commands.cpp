#include "backup/windows/backup_commands.h"

#include "backup/windows/backup_window.h"
#include "backup/windows/restore_window.h"
#include "backup/windows/unzip_window.h"
#include "platform/ui/wait_strip.h"
#include "shell/connection.h"
#include "shell/error_guard.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "shell/menu_commands.h"
#include "shell/open_database.h"
#include "shell/startup.h"
#include "shell/window_catalog.h"

#include <QApplication>

namespace zt {

namespace {

// After a backup: the database that the backup closed is opened again.
void reopenAfterBackup(frmMDI *window)
{
    frmWait wait(window);
    wait.setCaption(QStringLiteral("Opening Files..."));
    QApplication::processEvents();
    QApplication::processEvents();
    if (OpenLocalDB()) {
        if (startupDeps().loadDatabaseSettings)
            startupDeps().loadDatabaseSettings();
    } else if (window) {
        window->ShowRejectedCaption();
        window->EnableFileMenu(false);
    }
}

} // namespace

void RegisterBackupCommands()
{
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::Backup, [](const CommandContext &c) {
        {
            frmBackup form(c.window);
            form.Backup = 0;
            form.exec();
        }
        reopenAfterBackup(c.window);
    });
    registry.setHandler(CommandId::Restore, [](const CommandContext &c) {
        {
            frmRestore form(c.window);
            form.Backup = 4;
            if (form.Prepare())
                form.exec();
        }
        OpenNewDatabase(true);
        if (c.window)
            c.window->EnableFileMenu(!gDBPath.isEmpty());
    });
    registry.setHandler(CommandId::UnzipFile, [](const CommandContext &c) {
        frmUnZip form(c.window);
        if (form.GetZipFile())
            form.exec();
    });
    registerWindow({QStringLiteral("frmBackup"), [](frmMDI &frame) -> QWidget * { return new frmBackup(&frame); }, {}});
}

} // namespace zt
