#pragma once
// The daily report: the postings entered in a date range (open and closed
// out, in name, posting date and category order) with their totals, the
// charges, credits and current balances per invoice category, and on request
// the postings edited, the accounts opened and the athletes added in the
// range. Made as fixed-column text lines for the plain landscape report,
// each handed on as it is made: nothing held grows with the postings.
#include "platform/array/grid_array.h"
#include "platform/progress/progress.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace zt::db {
class Database;
}

namespace zt::reports {

// The choices of the daily report dialog.
struct DailyReportRequest
{
    QDate from;                  // entered dates (edit, start and begin dates for the
    QDate to;                    // sections), both days included whatever their time of day
    QString facility;            // facility code; empty: every facility
    bool editedPostings = false; // "Include Transactions that have been Edited"
    bool newAccounts = false;    // "Include New Accounts Added"
    bool newAthletes = false;    // "Include New Athletes Added"
};

// One printed line: bold, and the number of lines from this one on that
// belong on one page (0 and 1 ask for nothing).
struct DailyReportLine
{
    QString text;
    bool bold = false;
    int lookAhead = 0;
    bool operator==(const DailyReportLine &) const = default;
};

struct DailyReport
{
    QString title;   // "Daily Report - <from> to <to>"
    QString heading; // "Date Printed - <today>"
    std::vector<DailyReportLine> lines;
};

// The date the dialog starts with: the posting date of the posting still
// open that was entered last; `today` when there is none.
QDate DailyReportDefaultDate(db::Database &club, const QDate &today);

// "The Date Range has the end date earlier than the start date." for a range
// that ends before it starts; empty when the range is sound.
QString DailyReportFault(const DailyReportRequest &request);

// Where the lines go, one at a time in print order.
using DailyReportSink = std::function<void(const DailyReportLine &line)>;

// The title and heading of the report (no lines); `today` goes into the heading.
DailyReport DailyReportTitles(const DailyReportRequest &request, const QDate &today);

// Makes the lines with the balances of the moment, each handed to `sink` as
// it is made, none held: the postings in SQL's order, their totals and the
// category summary after them. Asks `progress` now and then whether to go
// on; false when it said stop (the sink then has part of the lines). Throws
// DbError.
bool MakeDailyReportLines(db::Database &club, const DailyReportRequest &request, const DailyReportSink &sink,
                          const Progress &progress = {});

// The title, heading and every line at once. Throws DbError.
DailyReport BuildDailyReport(db::Database &club, const DailyReportRequest &request, const QDate &today);

// Empties RPLAIN of the report work database `work` and writes each line
// there as it is made, in one transaction, for the plain landscape report.
// False when `progress` said stop, RPLAIN then as it was. Throws DbError,
// RPLAIN then as it was.
bool FillDailyReport(db::Database &club, db::Database &work, const DailyReportRequest &request,
                     const Progress &progress = {});

// The lines as the plain report takes them: rows 1..n, columns text, bold
// and look-ahead. Empty (no rows) for no line.
GridArray PlainReportLines(const std::vector<DailyReportLine> &lines);

} // namespace zt::reports
