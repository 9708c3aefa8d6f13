#pragma once
// Fills the report work table RATHINFO with one row per athlete that a
// report's filter selects (or, with custom age groups, one row per athlete
// and age group holding its age): the athlete, group and team columns, and
// on request the account's contact columns and the medical and custom
// columns. Every report of athletes reads these rows.
#include "platform/db/money.h"
#include "reports/athlete_rows/report_filter.h"

#include <functional>
#include <optional>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::reports {

// The columns an account's phone numbers and the excluded columns take.
struct ContactExclusions
{
    bool acctNo = false;
    bool officePhone = false;
    bool homePhone = false;
    bool fax = false;
    bool email = false;
    bool cellPhone = false;
};

struct AthleteReportRequest
{
    bool includeAccount = false;  // the account's contact columns (and the medical and custom ones)
    bool forRegistration = false; // batch filter, middle names, status filter and registration columns
    qint32 athleteNo = 0;         // one athlete; 0 for all that the filter selects
    QString statusLetters;        // registration: the status letters kept (with athleteNo 0)
    QString orderBy;              // " Order by ..." (gAthleteSortOrder)
    bool noPrefName = false;      // the first name even when a preferred name is stored
    bool forMedical = false;
    bool forCustom = false;  // refused (false) when the club has no custom prompt
    bool forAthlete = false; // addressed to the athlete rather than the account holders
    int groupBy = 0;         // 1 group, 2 group/subgroup, 3 SX group, 4 SX group/subgroup, else none
    int ageMode = 0;         // 0 ages today; 2 ages on the as-of date per custom age group; else on the as-of date
    bool forBalance = false; // acct_no and bal_due; only balances above minBalance, when one is given
    // Without one every balance is listed: a credit of any size the club
    // stores (a large prepayment) is no reason to leave its athletes out.
    std::optional<Money> minBalance;
    ContactExclusions exclude;
    // The caption of an age group (the report language's "10 & Under" ...).
    std::function<QString(int low, int high)> ageGroupLabel;
};

// What a build of report rows came to: rows written; no row, because the
// filter selects none; or no report, because a read of the club failed and
// was not retried (said in the error box) or the build was abandoned, so
// nothing is known of the rows the filter selects. It tests true only when
// rows were written.
class RowsBuilt
{
public:
    enum Result {
        Written,
        NoneSelected,
        NotMade,
    };
    RowsBuilt(Result result) : m_result(result) { }
    explicit operator bool() const { return m_result == Written; }
    bool notMade() const { return m_result == NotMade; }
    Result result() const { return m_result; }

private:
    Result m_result;
};

// What a report whose rows were not made says, in place of "no athlete" or
// "no account".
inline constexpr auto kAthletesNotRead = "The report was not made: the athletes could not be read.";
inline constexpr auto kAccountsNotRead = "The report was not made: the accounts could not be read.";

// Empties RATHINFO of `work` and writes the rows. Reads `club`'s athletezt,
// family and AGEGROUPS. Errors go to the error reporter as
// "basReport.GetAthletesForReports"; a read of the club that fails ends the
// build (one question for the whole build), as does an abandon: NotMade.
RowsBuilt GetAthletesForReports(db::Database &club, db::Database &work, const ReportFilter &filter,
                                const AthleteReportRequest &request);

// The age-group key of a pass: "hhhlll" (high age, then low age, three digits each).
QString AgeGroupKey(int low, int high);

} // namespace zt::reports
