#include "conversion_commands.h"

#include "dos_conversion/ui/convert_window.h"
#include "platform/ui/modal.h"
#include "shell/main_window.h"
#include "shell/menu_commands.h"
#include "shell/window_catalog.h"

namespace zt {

void RegisterConversionCommands()
{
    // The refusals (report-only users, multi-user mode) are the command's access rule.
    commandRegistry().setHandler(CommandId::ConvertDosDatabase, [](const CommandContext &c) {
        frmZTConvert form(c.owner());
        form.SearchDosFolders();
        ui::runModal(form);
    });
    registerWindow(
        {QStringLiteral("frmZTConvert"), [](frmMDI &frame) -> QWidget * { return new frmZTConvert(&frame); }, {}});
}

} // namespace zt
