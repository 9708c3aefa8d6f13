#pragma once
// Fills RATHINFO with one row per account that a report's filter selects:
// the account name, the mailing block of the contact the mail goes to, both
// contacts' phones and e-mail addresses, and for the contact list up to
// five lines naming the account's athletes.
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/report_filter.h"

namespace zt::reports {

struct AccountReportRequest
{
    bool forMailingLabels = false; // "Last, First & First" names; billing contact's block
    bool withAthletes = false;     // athlete_list1..5 (the contact list for accounts)
    ContactExclusions exclude;
};

// Empties RATHINFO of `work` and writes the rows. gShowFirstFirst is on
// while it runs and comes back as it was. Errors go to the error reporter as
// "frmRptAthletes.GetAccountsForReports"; a read of the club that fails ends
// the build, as does an abandon: NotMade.
RowsBuilt GetAccountsForReports(db::Database &club, db::Database &work, const ReportFilter &filter,
                                const AccountReportRequest &request);

} // namespace zt::reports
