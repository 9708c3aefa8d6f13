#pragma once
// The name, address and filter texts that every athlete and account report
// shares, so that the club's report preferences (name case, first name
// first, middle initial) act on all of them alike.
#include "core/sql_filter.h"
#include "invoices/statement/report_texts.h"
#include "reports/athlete_rows/report_filter.h"

#include <QString>

namespace zt::db {
class Database;
}

namespace zt::reports {

// The text in upper case when the club prints names in upper case.
QString gUpperCaseIfPreferred(const QString &text);
// The club's name case is gApplyNameCase (invoices/statement/report_texts.h).
// "A/B", "A", "/B" or "".
QString gSlashJoin(const QString &first, const QString &second);
// The display name of an athlete: "Smith, Anna M" or "Anna M Smith" as the
// club shows names, the preferred name in place of the first unless
// suppressed, the trimmed middle name in place of the initial when
// useMiddle, all in the club's name case.
QString gAthleteName(const QString &last, const QString &first, const QString &initial, const QString &preferred,
                     bool suppressPreferred, const QString &middle, bool useMiddle);
// "Springfield, IL 62704" (upper case when names are).
QString gCityStateZip(const QString &city, const QString &state, const QString &zip);
// "Group: Senior    SX Subgroup: Red    " for the chosen group codes, cut at
// 78 characters; the labels of the first two come from the report words.
QString gGroupFilterCaption(const ReportFilter &filter, const QString &groupWord, const QString &subgroupWord);

// The WHERE clause (beginning with a blank) of an athlete query:
// " where Ath_no = ?" for one athlete (number > 0, not by account);
// otherwise " where family_no = ?" (by account, number > 0),
// " where family_no <> 0" or " where Ath_no <> 0", then the group, school
// year and athlete facility conditions, then either the batch condition and
// active athletes only (batch mode) or the age range, status and sex.
// Every value is bound. Throws NumberedError 6 for an age out of range.
SqlFilter gAthleteFilterWhere(const ReportFilter &filter, qint32 number, bool batchMode, bool byAccount);
// " where family_no <> 0", the account facility, and with withStatus the
// account status condition.
SqlFilter gAccountFilterWhere(const ReportFilter &filter, bool withStatus);
// " Order by [Birth_date,|Birth_date desc,|reg_id,]Last_name,First_name,Initial".
QString gAthleteSortOrder(const ReportFilter &filter);

// Replaces the one row of REGISTRATION in `work` with the club's
// registration settings from OPTIONS of `club` (address, city, state and ZIP
// upper-cased when names are). False, without a message, when a value does
// not fit or a table cannot be read.
bool gFillRegistrationTable(db::Database &club, db::Database &work);

} // namespace zt::reports
