/*
 * Connects the update commands to their windows and carries the package path from one to the next.
 * Check for Updates runs the download window, stores the path behind gDownloadFileForInstall() and
 * then runs InstallDownloadedUpdate, whose handler reads it back; the path must therefore be
 * stored before the command runs. Both ways to the install window, the Install Update handler and
 * InstallFoundUpdate(), ask InstallUpdateRefusal() first. RegisterMaintenanceCommands() must have
 * run before any of these commands can be handled.
 */
#include "maintenance/ui/maintenance_commands.h"

#include "core/program_folder.h"
#include "core/session_state.h"
#include "maintenance/ui/install_update_window.h"
#include "maintenance/ui/update_context.h"
#include "maintenance/ui/update_download_window.h"
#include "maintenance/web_pages.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "reports/engine/report_state.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/open_database.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_catalog.h"

namespace zt {

// The package that Check for Updates hands to the install step.
QString &gDownloadFileForInstall();

namespace {

// The reopen comes first, so the File menu follows gDBPath as it stands afterwards. Without a main
// window only the reopen is done.
void reopenAfterInstall(frmMDI *window)
{
    OpenNewDatabase(true);
    if (window)
        window->EnableFileMenu(!gDBPath.isEmpty());
}

// The fields are set before Prepare(), which reads them to choose the package. When Prepare()
// returns false the window is never shown, as the user has had the messages already.
void runInstallWindow(QWidget *parent, bool silent, const QString &downloadPath, bool fromWebBrowser)
{
    frmInstallUpdate form(parent);
    form.Backup = 12;
    form.Silent = silent;
    form.DownloadPath = downloadPath;
    form.fromWebBrowser = fromWebBrowser;
    if (form.Prepare())
        ui::runModal(form);
}

void checkForUpdates(const CommandContext &c)
{
    QString downloaded;
    {
        // The inner block destroys the download window before the install question is asked, so
        // its results are copied out first.
        frmZTFTPDownload form(c.window);
        ui::runModal(form);
        // The flag decides, not the dialog's result; gDownloadFile may name a path even when the
        // download failed.
        if (!form.gHasNewDownload)
            return;
        downloaded = form.gDownloadFile;
    }
    if (ui::msgBox(QStringLiteral("Do you want to install the update now ?"), ui::Buttons::YesNo) != ui::Button::Yes) {
        ui::msgBox(
            QStringLiteral("You can install this update later by selecting 'Install Update' from the File menu."));
        return;
    }
    CommandContext install = c;
    // Stored before runCommand(), since the command's handler takes the path from here and not
    // from its context.
    gDownloadFileForInstall() = downloaded;
    runCommand(CommandId::InstallDownloadedUpdate, install);
}

} // namespace

// For the browser the path is put into gWebUpdateFile, where the install window looks when its
// fromWebBrowser is set. Otherwise it goes in as DownloadPath with Silent on, and no file dialog
// opens.
void InstallFoundUpdate(QWidget *parent, const QString &packagePath, bool fromWebBrowser)
{
    if (const std::optional<QString> refusal = InstallUpdateRefusal()) {
        ui::msgBox(*refusal);
        return;
    }
    if (fromWebBrowser) {
        gWebUpdateFile = packagePath;
        runInstallWindow(parent, false, {}, true);
    } else {
        runInstallWindow(parent, true, packagePath, false);
    }
}

QString &gDownloadFileForInstall()
{
    // Created on the first call and handed out by reference, so callers can assign to it. The
    // value stays until the next download replaces it.
    static QString path;
    return path;
}

void RegisterMaintenanceCommands()
{
    // The window check looks at the install window as it opens before a
    // package is chosen. The download window is not listed: showing it
    // starts the version query.
    registerWindow({QStringLiteral("frmInstallUpdate"),
                    [](frmMDI &frame) -> QWidget * { return new frmInstallUpdate(&frame); },
                    {}});
    // programFolder() is asked when the check runs, not while the commands are being registered.
    startupDeps().checkWebPagesDatabase = [] { return maintenance::CheckWebPagesDatabase(programFolder()); };
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::InstallUpdate, [](const CommandContext &c) {
        if (const std::optional<QString> refusal = InstallUpdateRefusal()) {
            ui::msgBox(*refusal);
            return;
        }
        // Once the report engine has been used in this run, nothing is installed: Yes closes the
        // main window, No leaves everything as it is, and both return before the install window is
        // reached.
        if (reports::gReportEngineUsed) {
            if (ui::msgBox(QStringLiteral("You must Exit and Restart Zentally before Installing the Maintenance "
                                          "Update.\rWould you like to Exit Zentally now?"),
                           ui::Buttons::YesNo)
                    == ui::Button::Yes
                && c.window)
                c.window->close();
            return;
        }
        // Yes goes to the online check. No passes neither Silent nor a path, so the install window
        // falls through to its file dialog. Anything else leaves without touching the database.
        const ui::Button answer = ui::msgBox(
            QStringLiteral("Please click on 'Check for Update' on the Zentally Main Menu Bar.  "
                           "Zentally will then check the Ombrel web site and compare your version "
                           "with the latest version and if your version is out of date, the newest version will be "
                           "automatically downloaded and installed.\r\r"
                           "Or use this Install Update menu to install a ZentallyUpdate.zip file that 1) has been "
                           "provided on a CD or ZIP disk or 2) you have downloaded from the Ombrel Download Center.\r\r"
                           "Choose Yes and ZT will route you to the 'Check for Update'.\r"
                           "Choose No to continue with the install of a ZentallyUpdate.zip file that has been "
                           "provided to you on a CD or Zip disk or that you have downloaded."),
            ui::Buttons::YesNoCancel);
        if (answer == ui::Button::Yes) {
            checkForUpdates(c);
        } else if (answer == ui::Button::No) {
            runInstallWindow(c.window, false, {}, false);
        } else {
            return;
        }
        // Reached after Yes and after No, also when the user backed out along the way; only the
        // Cancel answer skips it.
        reopenAfterInstall(c.window);
    });
    registry.setHandler(CommandId::CheckForUpdates, [](const CommandContext &c) { checkForUpdates(c); });
    registry.setHandler(CommandId::InstallDownloadedUpdate, [](const CommandContext &c) {
        InstallFoundUpdate(c.window, gDownloadFileForInstall(), false);
    });
}

} // namespace zt
