#pragma once
// The rows of RATHINFO that a choice of the administrative reports window
// prints: which builder runs with which request, and what the built rows
// must hold before they print.
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athletes/report_choice.h"

#include <array>

namespace zt::db {
class Database;
}

namespace zt::reports {

struct AdminRowsRequest
{
    AdminReportChoice choice; // the tab, list, row style, phones and label type
    AdminReport report;       // the kind, medical and custom
    ReportFilter filter;
    ContactExclusions exclude;
    AthleteReportRequest athletes;           // order, name form and age-group captions of the athlete rows
    int grouping = 0;                        // rosters and attendance sheets
    int ageMode = 0;                         // rosters
    int labelStyle = 0;                      // 0 account mailing, 1 athlete mailing, 2 birthdays, 3 repeating
    int firstMonthDay = 0, lastMonthDay = 0; // birthday labels: mmdd bounds
    bool includeBirthDate = false;
    std::array<QString, 4> repeating; // repeating labels: the address lines
    int repeatSheets = 0;
};

enum class AdminRowsOutcome {
    Built,
    NoAthletes,      // no athlete (or no athlete with an address) meets the filter
    NoAccounts,      // no account (or no account with an address) meets the filter
    AthletesNotRead, // a read of the athletes failed or was abandoned: nothing is known of them
    AccountsNotRead, // the same for the accounts
    Abandoned        // the user abandoned the build after an error
};

// Empties RATHINFO of `work` and writes the rows of the request's report from `club`.
AdminRowsOutcome BuildAdminReportRows(db::Database &club, db::Database &work, const AdminRowsRequest &request);

} // namespace zt::reports
