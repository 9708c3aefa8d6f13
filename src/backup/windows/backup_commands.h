#pragma once
// The File menu's Backup, Restore and Unzip File commands.

namespace zt {

// Installs the handlers of File > Backup, Restore and Unzip File, and lists
// the backup window in the window catalog.
void RegisterBackupCommands();

} // namespace zt
