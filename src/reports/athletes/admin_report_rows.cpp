/*
 * Chooses the row builder for the report kind, adapts the request to it and turns its result into
 * an outcome the window can report. Rosters, attendance sheets and registration exceptions go
 * straight to the athlete builder; lists and labels have their own functions because they may need
 * accounts instead. Label runs also check the finished rows, since a filled table may still hold
 * nothing to print on a label.
 */
#include "reports/athletes/admin_report_rows.h"

#include "reports/athletes/account_rows.h"
#include "reports/athletes/label_filters.h"
#include "reports/athletes/repeating_labels.h"

namespace zt::reports {

namespace {

using Outcome = AdminRowsOutcome;

Outcome athletesOutcome(const RowsBuilt &built)
{
    // A build that was not made is kept apart from one that found nobody: after a failed read it
    // would be wrong to tell the user that no athlete meets the filter.
    return built ? Outcome::Built : built.notMade() ? Outcome::AthletesNotRead : Outcome::NoAthletes;
}

Outcome accountsOutcome(const RowsBuilt &built)
{
    return built ? Outcome::Built : built.notMade() ? Outcome::AccountsNotRead : Outcome::NoAccounts;
}

Outcome athleteRows(db::Database &club, db::Database &work, const ReportFilter &filter,
                    const AthleteReportRequest &athletes)
{
    return athletesOutcome(GetAthletesForReports(club, work, filter, athletes));
}

Outcome listRows(db::Database &club, db::Database &work, const AdminRowsRequest &r)
{
    // Only the Lists tab can list accounts; the same forAccount choice on another tab falls
    // through to athlete rows. List 0 is the one that also names each account's athletes.
    if (r.choice.tab == AdminTab::Lists && r.choice.forAccount) {
        AccountReportRequest accounts;
        accounts.withAthletes = r.choice.list == 0;
        accounts.exclude = r.exclude;
        return accountsOutcome(GetAccountsForReports(club, work, r.filter, accounts));
    }
    AthleteReportRequest athletes = r.athletes;
    athletes.includeAccount = true;
    athletes.forMedical = r.report.medical;
    athletes.forCustom = r.report.custom;
    athletes.exclude = r.exclude;
    return athleteRows(club, work, r.filter, athletes);
}

Outcome labelRows(db::Database &club, db::Database &work, const AdminRowsRequest &r)
{
    switch (r.labelStyle) {
    case 1:
    case 2: {
        AthleteReportRequest athletes = r.athletes;
        athletes.includeAccount = true;
        athletes.forAthlete = true;
        if (const RowsBuilt built = GetAthletesForReports(club, work, r.filter, athletes); !built)
            return athletesOutcome(built);
        // The birthday filter must run before the address test. The other way round, an address on
        // a row about to be deleted could let an empty label run through.
        if (r.labelStyle == 2)
            FilterBirthdays(work, r.firstMonthDay, r.lastMonthDay, r.includeBirthDate);
        return HasSomeAddresses(work) ? Outcome::Built : Outcome::NoAthletes;
    }
    case 0: {
        AccountReportRequest accounts;
        accounts.forMailingLabels = true;
        accounts.withAthletes = false;
        accounts.exclude = r.exclude;
        const RowsBuilt built = GetAccountsForReports(club, work, r.filter, accounts);
        if (!built)
            return accountsOutcome(built);
        return HasSomeAddresses(work) ? Outcome::Built : Outcome::NoAccounts;
    }
    // Repeating labels are made from the address lines in the request and do not read the club
    // database, so a failure here is reported as abandoned and not as a missing athlete or
    // account.
    default:
        return GetRepeatingLabelsForReports(work, r.repeating, r.repeatSheets, r.choice.labelType) ? Outcome::Built
                                                                                                   : Outcome::Abandoned;
    }
}

} // namespace

AdminRowsOutcome BuildAdminReportRows(db::Database &club, db::Database &work, const AdminRowsRequest &request)
{
    // A working copy, so each case can set its own fields while the caller's request stays
    // unchanged. Lists and labels start from the request itself and do not see changes made here.
    AthleteReportRequest athletes = request.athletes;
    switch (request.report.kind) {
    case AdminReport::Roster:
        athletes.groupBy = request.grouping;
        athletes.ageMode = request.ageMode;
        return athleteRows(club, work, request.filter, athletes);
    case AdminReport::List: return listRows(club, work, request);
    case AdminReport::Attendance:
        athletes.includeAccount = request.choice.includePhones;
        athletes.groupBy = request.grouping;
        athletes.exclude = request.exclude;
        return athleteRows(club, work, request.filter, athletes);
    case AdminReport::Labels: return labelRows(club, work, request);
    case AdminReport::RegistrationExceptions:
        athletes.noPrefName = false;
        return athleteRows(club, work, request.filter, athletes);
    }
    // Reached only by a kind that no case above handles; RATHINFO is then left untouched.
    return Outcome::Built;
}

} // namespace zt::reports
