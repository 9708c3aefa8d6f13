#pragma once
// Runs a named report layout: reads the layout file, reads each of its tables
// from the club database or the report work database as the layout says,
// renders it with the title and options, and shows it for printing on the
// report or label printer chosen for this job. Every failure is shown to the
// user here; the caller learns nothing of the outcome.
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/report_data.h"

#include <QString>

namespace zt::reports {

// The path of a shipped layout: "<resources>/reports/<baseName>.ztr".
QString ReportLayoutPath(const QString &baseName);

// The printer a job goes to: the label printer for a label sheet when one is
// chosen, else the report printer when one is chosen, else the printer of
// the last job (gWinCurrentPrinter), which is then updated.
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

// ReportPath: the layout file; Title: the report's title; GroupPerPage: each
// first-level group starts a page; InvoiceSort with InvoiceSortOrder 0
// (category, then posting date) or 1 (posting date, then category) orders
// the invoice lines; UseLabelPrinter: the report is a sheet of labels.
void gRunReport(const QString &ReportPath, const QString &Title, bool GroupPerPage, bool InvoiceSort,
                int InvoiceSortOrder, bool UseLabelPrinter);

} // namespace zt::reports
