#pragma once
// Puts rendered pages on paper: painting one page with a QPainter, writing
// every page into a PDF file, and printing on a printer chosen for this job.
#include "platform/report/page_model.h"
#include "platform/report/renderer.h"

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace zt::report {

class PageSpool;

// Paints a page on a painter whose device's top-left corner is the paper's.
void paintPage(QPainter &painter, const Page &page);
// The page layout that output devices are set to: the whole sheet with no
// margins of its own, because the pages carry the layout's margins already
// in their positions (measured from the sheet's top-left corner).
QPageLayout paperLayout(const QPageLayout &layout);
// Writes the report as a PDF file (written whole or not at all). Returns false
// with a reason in *error when the file cannot be written.
bool writePdf(const RenderedReport &report, const QString &path, QString *error = nullptr);
// Renders a report straight into a PDF file, one page at a time, so that
// the rows and pages of a long report are never all held in memory.
// Returns false with a reason when the file cannot be written; passes on
// what the rendering throws (LayoutError, RenderCancelled, a database error)
// and then leaves no file behind.
// *pages, when given, receives the number of pages written.
bool writeReportPdf(const Layout &layout, const ReportData &data, const RenderOptions &options, const QString &path,
                    QString *error = nullptr, int *pages = nullptr);
// Prints the pages kept in a spool on the printer as it is set up (its
// name or output file, and the range, order and copies chosen in the print
// dialog; copies only where the printer does not make them), reading
// them back one at a time; tells `progress` of every page. A PDF file is
// written whole or not at all. Returns false when the printer cannot be
// started or the file cannot be written (then *error says why) or
// `progress` said stop (the job is then abandoned); passes on the spool's
// SpoolError, leaving no file behind.
bool printPages(const PageSpool &pages, QPrinter &printer, const Progress &progress = {}, QString *error = nullptr);
// Sets up a printer for one job: the named printer when it exists, else the
// system's default printer; the system default itself is never changed.
void choosePrinter(QPrinter &printer, const QString &printerName);
// The report's title as its print job's name. The print dialog proposes
// that name as the file to print to, so the folder separators a title's date
// may hold ("as of 12/15/2026") become dashes.
QString printJobName(const QString &title);

} // namespace zt::report
