#include "interchange/export/ui/export_commands.h"

#include "interchange/export/ui/export_dialog.h"
#include "platform/ui/modal.h"
#include "shell/menu_commands.h"

namespace zt {

void RegisterExportCommands()
{
    using Mode = frmExportAthletes::Mode;
    const std::pair<CommandId, Mode> commands[] = {
        {CommandId::ExportAccounts, Mode::Roster},
        {CommandId::ExportAccountEmail, Mode::AccountEmail},
        {CommandId::ExportAthleteEmail, Mode::AthleteEmail},
        {CommandId::ExportRegistration, Mode::Registration},
    };
    for (const auto &[command, mode] : commands) {
        commandRegistry().setHandler(command, [mode](const CommandContext &c) {
            frmExportAthletes dialog(mode, c.owner());
            ui::runModal(dialog);
            if (mode == Mode::Registration)
                commandRegistry().reportDataChanged({DataChange::Kind::AccountFields});
        });
    }
}

} // namespace zt
