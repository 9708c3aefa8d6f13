#pragma once
// Installs File > Export's four commands into the main window's command registry.

namespace zt {

void RegisterExportCommands();

} // namespace zt
