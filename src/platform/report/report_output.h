#pragma once
// Puts rendered pages on paper: painting one page with a QPainter, writing
// every page into a PDF file, printing on a printer chosen for this job, and
// the preview window with zoom and page moves.
#include "platform/report/page_model.h"
#include "platform/report/renderer.h"

#include <QString>

class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace zt::report {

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
// Prints every page on the printer as it is set up (its name, copies, range).
void printReport(const RenderedReport &report, QPrinter &printer);
// Sets up a printer for one job: the named printer when it exists, else the
// system's default printer; the system default itself is never changed.
void choosePrinter(QPrinter &printer, const QString &printerName);

// The preview window of a report: pages shown as they will print, with zoom,
// page moves and a print button that prints on `printer`.
QPrintPreviewDialog *createPreview(const RenderedReport &report, QPrinter *printer, QWidget *parent = nullptr);

} // namespace zt::report
