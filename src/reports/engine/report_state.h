#pragma once
// Program-wide state of the report engine. The chosen report and label printers (gRptPrinter,
// gLblPrinter) and the club and workstation settings that the
// report-parameter row carries (gShowClass, gInvInclMsg, gInvMsgPtr,
// gInvEmailMsgPtr, gAthPunct1) are the shell's program-wide variables.
#include "platform/report/page_model.h"
#include "shell/connection.h"
#include "shell/globals.h"

#include <QString>
#include <functional>

namespace zt::reports {

// The open club database as the engine reads it: the shell points it at its
// connection when a club database opens and empties it when it closes.
inline db::Database *gDataDB = nullptr;

// The printer the last report job went to; a report with no printer of its
// own prints there. The system default printer itself is never changed.
inline QString gWinCurrentPrinter;
// Set when a report has run without error; never cleared while the program runs.
inline bool gReportEngineUsed = false;

// Blanks put before the invoice return address and phone (the invoice
// producers set it, and put it back to 0 when done).
inline int gInvAddressIndent = 0;

// Shows a rendered report to the user for printing on `printerName` ("" =
// the system default). The default opens the preview window modally; tests
// put their own in its place.
using ReportPresenter = std::function<void(const report::RenderedReport &report, const QString &printerName)>;
inline ReportPresenter gReportPresenter;

// Puts the engine's own variables above back to their start-up values.
void resetReportState();

} // namespace zt::reports
