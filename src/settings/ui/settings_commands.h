#pragma once
// Plugs the preference windows into the program: the Set-up menu commands
// (System, Report and Directory Preferences, Facility and Invoice Setup),
// and the system preferences shown after a new club database is opened.
namespace zt {

void RegisterSettingsCommands();

} // namespace zt
