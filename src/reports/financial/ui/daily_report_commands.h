#pragma once
// Installs the daily report's command: the account browser's Daily Report
// opens the daily report dialog over the open club.

namespace zt {

void RegisterDailyReportCommands();

} // namespace zt
