/*
 * Ties one dialog class to two registries: the window catalog receives a factory for each mode,
 * and the command registry a handler for each export command. A table of pairs drives each loop,
 * so a further mode needs an entry in both. A handler builds its dialog on the stack for every
 * run, so choices made in one run do not reach the next.
 */
#include "interchange/export/ui/export_commands.h"

#include "interchange/export/ui/export_dialog.h"
#include "platform/ui/modal.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

namespace zt {

void RegisterExportCommands()
{
    using Mode = frmExportAthletes::Mode;
    // The window check opens the dialog in each of its four modes.
    const std::pair<const char *, Mode> looks[] = {{"Roster", Mode::Roster},
                                                   {"AccountEmail", Mode::AccountEmail},
                                                   {"AthleteEmail", Mode::AthleteEmail},
                                                   {"Registration", Mode::Registration}};
    for (const auto &[key, mode] : looks)
        registerWindow({QStringLiteral("frmExportAthletes.%1").arg(QLatin1String(key)),
                        [mode](frmMDI &frame) { return openedIfLoaded(new frmExportAthletes(mode, &frame)); },
                        // The batch number follows the four registration choices.
                        {QStringLiteral("CSSpin1")}});
    const std::pair<CommandId, Mode> commands[] = {
        {CommandId::ExportAccounts, Mode::Roster},
        {CommandId::ExportAccountEmail, Mode::AccountEmail},
        {CommandId::ExportAthleteEmail, Mode::AthleteEmail},
        {CommandId::ExportRegistration, Mode::Registration},
    };
    for (const auto &[command, mode] : commands) {
        // The mode is captured by value because the handler is called after this function and its
        // table are gone.
        commandRegistry().setHandler(command, [mode](const CommandContext &c) {
            frmExportAthletes dialog(mode, c.owner());
            if (!dialog.IsLoaded())
                return;
            ui::runModal(dialog);
            // Runs after the dialog has closed, whichever way it was closed and whether or not a
            // batch was written.
            if (mode == Mode::Registration)
                commandRegistry().reportDataChanged({DataChange::Kind::AccountFields});
        });
    }
}

} // namespace zt
