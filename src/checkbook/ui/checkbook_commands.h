#pragma once
// Installs the checkbook's commands into the main window's command registry.

namespace zt {

// The main menu's Checkbook opens the register of the account picked in the
// account list.
void RegisterCheckbookCommands();

} // namespace zt
