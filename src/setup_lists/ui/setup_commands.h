#pragma once
// Plugs the set-up list windows into the main window's command registry.
namespace zt {

// Groups and Subgroups, Invoice Subcategories, Checkbook Categories and
// Subcategories, Favorite Filters, Invoice Messages and Invoice Email
// Messages. The access rules of the registry refuse report-only users where
// the menus do; the category lists open read-only for them.
void RegisterSetupListCommands();

} // namespace zt
