#pragma once
// What the administrative reports window keeps between runs in the
// workstation's LocalOptions row: the four repeating-label lines and the
// birthday range's month/day bounds.
#include <QString>

#include <array>

namespace zt::db {
class Database;
}

namespace zt::reports {

struct AdminReportOptions
{
    std::array<QString, 4> repeating;
    QString lowMonthDay = QStringLiteral("01/01");
    QString highMonthDay = QStringLiteral("12/31");
};

// The stored options of the first LocalOptions row; the defaults above where
// there is no row or a month/day bound is empty (NULL). Database errors rise.
AdminReportOptions LoadAdminReportOptions(db::Database &sys);
// Writes into the first LocalOptions row (none when there is no row) the
// options that differ from `loaded`, as the window showed them when it
// loaded: what another program stored meanwhile in the others stays.
void SaveAdminReportOptions(db::Database &sys, const AdminReportOptions &loaded, const AdminReportOptions &options);

} // namespace zt::reports
