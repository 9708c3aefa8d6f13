#pragma once
// Installs the checkbook reports' command: the register's Print and Reports
// open the report form over the register's account.

namespace zt {

void RegisterCheckbookReportCommands();

} // namespace zt
