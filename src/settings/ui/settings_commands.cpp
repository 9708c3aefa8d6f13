/*
 * Connects the preference windows to the rest of the program by three routes. Menu commands get
 * handlers that show a dialog over the window the command came from, the start-up code gets a hook
 * that shows the system preferences, and the window catalog gets factories that return a newly
 * built window under a key. RegisterSettingsCommands sets up the three; the lambdas it stores
 * build a window when they are called, so registering creates no dialog.
 */
#include "settings/ui/settings_commands.h"

#include "core/connections.h"
#include "schema/club_tables.h"
#include "settings/ui/directory_prefs_dialog.h"
#include "settings/ui/facility_editor_dialog.h"
#include "settings/ui/facility_setup_window.h"
#include "settings/ui/report_prefs_dialog.h"
#include "settings/ui/system_prefs_dialog.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_catalog.h"

#include "platform/db/database.h"

namespace zt {

namespace {

// The facility and invoice-category editor as the set-up window opens it:
// editing the first row of the club's list, or adding a facility.
QWidget *openCodeEditor(frmMDI &frame, const QString &editType, bool forEdit)
{
    // The mode, the type and the row to edit are set before Prepare() is called. For "F" the row
    // is known by its pool_abbr and the first one is taken by rowid; for the other type it is
    // known by row_no. When adding, or with no club database open, DataRow is left untouched.
    auto *editor = new frmFacilityAddEdit(&frame);
    editor->ForEdit = forEdit;
    editor->EditType = editType;
    if (forEdit && gDataDB) {
        editor->DataRow = editType == QLatin1String("F")
            ? gDataDB
                  ->scalar(QStringLiteral("SELECT pool_abbr FROM \"%1\" ORDER BY rowid LIMIT 1").arg(club::PoolCodes))
                  .toString()
            : gDataDB
                  ->scalar(QStringLiteral("SELECT row_no FROM \"%1\" ORDER BY row_no LIMIT 1").arg(club::InvoiceCodes))
                  .toString();
    }
    editor->Prepare();
    return editor;
}

// Windows that read their data while being built go through openedIfLoaded, which is given the
// finished window. The three editor keys open the same class; the suffix tells the type and
// whether it adds or edits.
void registerSettingsWindows()
{
    // OK and Cancel stand beside the form at the top right; Tab reaches them
    // after the form, as in any dialog.
    registerWindow({QStringLiteral("frmSystem"),
                    [](frmMDI &frame) { return openedIfLoaded(new frmSystem(&frame)); },
                    {QStringLiteral("SSComSave_0"), QStringLiteral("SSComSave_1")}});
    registerWindow(
        {QStringLiteral("frmReptPref"), [](frmMDI &frame) { return openedIfLoaded(new frmReptPref(&frame)); }, {}});
    registerWindow(
        {QStringLiteral("frmDirectories"), [](frmMDI &frame) -> QWidget * { return new frmDirectories(&frame); }, {}});
    registerWindow({.key = QStringLiteral("frmFacilitySetup"),
                    .open = [](frmMDI &frame) { return openedIfLoaded(new frmFacilitySetup(&frame)); },
                    .list = QStringLiteral("TDBGridFacility")});
    registerWindow({QStringLiteral("frmFacilityAddEdit.addFacility"),
                    [](frmMDI &frame) { return openCodeEditor(frame, QStringLiteral("F"), false); },
                    {}});
    registerWindow({QStringLiteral("frmFacilityAddEdit.editFacility"),
                    [](frmMDI &frame) { return openCodeEditor(frame, QStringLiteral("F"), true); },
                    {}});
    registerWindow({QStringLiteral("frmFacilityAddEdit.editCategory"),
                    [](frmMDI &frame) { return openCodeEditor(frame, QStringLiteral("I"), true); },
                    {}});
}

} // namespace

void RegisterSettingsCommands()
{
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::SystemPreferences, [](const CommandContext &c) { ShowSystemPreferences(c.window); });
    registry.setHandler(CommandId::ReportPreferences, [](const CommandContext &c) { ShowReportPreferences(c.window); });
    registry.setHandler(CommandId::DirectoryPreferences,
                        [](const CommandContext &c) { ShowDirectoryPreferences(c.window); });
    registry.setHandler(CommandId::FacilitySetup, [](const CommandContext &c) { ShowFacilitySetup(c.window); });

    StartupDeps &deps = startupDeps();
    // Start-up has no command context to take a parent from, so the main window is looked up when
    // the hook runs, not when it is set.
    deps.showSystemPreferences = [] { ShowSystemPreferences(mainWindow()); };
    registerSettingsWindows();
}

} // namespace zt
