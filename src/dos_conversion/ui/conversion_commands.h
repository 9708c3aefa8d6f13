#pragma once
// File > Convert DOS Zentally Database.
namespace zt {

// Installs the handler of the DOS conversion command and registers its window.
void RegisterConversionCommands();

} // namespace zt
