#include "checkbook/ui/checkbook_commands.h"

#include "checkbook/ui/register_window.h"
#include "shell/menu_commands.h"

namespace zt {

void RegisterCheckbookCommands()
{
    commandRegistry().setHandler(CommandId::Checkbook, [](const CommandContext &c) {
        if (c.window)
            ShowCheckbookRegister(*c.window);
    });
}

} // namespace zt
