/*
 * Connects the settings menu commands with the windows they open, and gives the program's start-up
 * a way to show the system preferences. Menu handlers take their parent window from the command's
 * context.
 */
#include "settings/settings_commands.h"

#include "settings/directory_prefs_dialog.h"
#include "settings/facility_setup_window.h"
#include "settings/report_prefs_dialog.h"
#include "settings/system_prefs_dialog.h"
#include "shell/connection.h"
#include "shell/main_window.h"
#include "shell/menu_commands.h"
#include "shell/startup.h"

namespace zt {

void RegisterSettingsCommands()
{
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::SystemPreferences,
                        [](const CommandContext &c) { ShowSystemPreferences(c.window); });
    registry.setHandler(CommandId::ReportPreferences,
                        [](const CommandContext &c) { ShowReportPreferences(c.window); });
    registry.setHandler(CommandId::DirectoryPreferences,
                        [](const CommandContext &c) { ShowDirectoryPreferences(c.window); });
    registry.setHandler(CommandId::FacilitySetup, [](const CommandContext &c) { ShowFacilitySetup(c.window); });

    StartupDeps &deps = startupDeps();
    // Start-up passes no context, so the main window is looked up when the hook runs; it need not
    // exist yet at registration.
    deps.showSystemPreferences = [] { ShowSystemPreferences(mainWindow()); };
}

} // namespace zt
