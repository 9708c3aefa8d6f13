#pragma once
// Runs a named report layout: reads the layout file, reads each of its tables
// from the club database or the report work database as the layout says,
// renders it with the title and options, and shows it for printing on the
// report or label printer chosen for this job. The plain reports (text
// lines, import lists, the group-code list) are kinds of the same request.
#include "platform/array/grid_array.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/report_data.h"

#include <QString>

#include <optional>

namespace zt::reports {

// The path of a shipped layout: "<resources>/reports/<baseName>.ztr".
QString ReportLayoutPath(const QString &baseName);

// The printer a job goes to: the label printer for a label sheet when one is
// chosen, else the report printer when one is chosen, else "" (the system's
// default printer), whatever the jobs before it went to. gWinCurrentPrinter
// is set to the printer chosen (the start-up default for "").
QString ChooseReportPrinter(bool useLabelPrinter);

// The program's money and date texts (those of every window) for the
// layouts, and its named formats: "ageRange" (AgeRangeText).
report::ValueFormats ProgramValueFormats();

// An event's age code (low age x 100 + high age, 99 for no upper limit) as
// "11-12", "10", "8 & Under", "13 & Over" or "Open"; empty for none.
QString AgeRangeText(const QVariant &code);

// Reads what a layout needs: its rows (main table joined with its detail
// table, in the report order of the layout and options), the parameter row
// and the language rows. When both tables lie in one database the rows are
// handed over one at a time while the pages are drawn. Throws DbError, or
// report::LayoutError when a club table is asked for while no club database is open.
report::ReportData LoadReportData(const report::Layout &layout, const report::RenderOptions &options = {});

// One report to run, its choices named. Callers fill the fields their kind
// reads, e.g.
//   RunReport({.layoutPath = ReportLayoutPath("ZTQuickBillList"), .title = title});
//   RunReport({.kind = ReportKind::PlainLines, .title = title, .lines = std::move(lines)});
enum class ReportKind {
    // A layout file filled from the work and club tables it names.
    Layout,
    // Ready-made text lines in `lines` (rows 1..: column 0 the text, at most
    // 140 characters; column 1 True for a bold line; an optional column 2 the
    // number of lines, counting this one, that must share a page) printed
    // through "ZTSimpleLand" when `landscape`, else "ZTSimple". A line whose
    // whole text is "Page Break" starts a new page.
    PlainLines,
    // An import's result list in `lines` (rows 1..n: name, action, sort key),
    // sorted on the sort key and printed as a two-column listing of names
    // and actions.
    ImportList,
    // The club's group, subgroup and school-year codes by type through
    // "ZTGroupCodes", titled with the phrase for groups and subgroups;
    // "No codes to report" when there are none.
    GroupCodes,
};

struct ReportRequest
{
    ReportKind kind = ReportKind::Layout;
    // Layout: the layout file (ReportLayoutPath gives a shipped one's).
    QString layoutPath{};
    // The report's title, also the preview window's.
    QString title{};
    // Layout: each first-level group starts a page.
    bool groupPerPage = false;
    // Layout: the invoice lines' order, when set: 0 by category, then
    // posting date; 1 by posting date, then category; any other value keeps
    // the layout's own order, as does an unset one.
    std::optional<int> invoiceLineOrder{};
    // Layout: a sheet of labels, sent to the label printer when one is chosen.
    bool labelPrinter = false;
    // PlainLines and ImportList: the rows, as their kind says.
    GridArray lines{};
    // PlainLines: the lines already stand in RPLAIN of the report work
    // database, written there as they were made; `lines` is not read.
    bool linesWritten = false;
    // PlainLines: the line under the title.
    QString teamLine = QStringLiteral(" ");
    // PlainLines: printed across the page.
    bool landscape = false;
    // PlainLines: the layout code "Payroll" in place of " ".
    bool payroll = false;
    // PlainLines: the club's headings stand in the report parameters
    // already, written by the run that made the lines; only the title and
    // the lines under it are set, and the report reads nothing of the club
    // (a list that tells what a run did shows while another workstation
    // holds the club).
    bool headingsWritten = false;
};

// Runs a report and shows it for printing on the report or label printer
// chosen for this job. Every failure is shown to the user here. False when
// the user abandoned a plain report at an error (reported as
// "basReport.gPlainReport"), so that a caller can end its own procedure too,
// and when a layout's report was not shown (its file missing or unreadable,
// its rows or pages not to be read or written, or cancelled), so that a
// caller records nothing as produced.
bool RunReport(const ReportRequest &request);

} // namespace zt::reports
