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
// The options as the first LocalOptions row holds them, a month/day bound
// that is empty as empty text: what the window keeps as loaded, so that the
// default range it shows for none stored counts as a change and is stored.
AdminReportOptions StoredAdminReportOptions(db::Database &sys);
// Writes into the first LocalOptions row (none when there is no row) the
// options that differ from `loaded` (StoredAdminReportOptions as the window
// loaded): what another program stored meanwhile in the others stays.
void SaveAdminReportOptions(db::Database &sys, const AdminReportOptions &loaded, const AdminReportOptions &options);
// The same for a window that showed `shown` as it loaded: a month/day range
// it showed for none stored is stored unless another workstation stored one
// meanwhile (db::KeepStoredOverProposals).
void SaveAdminReportOptions(db::Database &sys, const AdminReportOptions &loaded, const AdminReportOptions &options,
                            const AdminReportOptions &shown);

} // namespace zt::reports
