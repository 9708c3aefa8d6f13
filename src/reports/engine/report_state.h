#pragma once
// Program-wide state of the report engine. The chosen report and label printers (gRptPrinter,
// gLblPrinter) and the club and workstation settings that the
// report-parameter row carries (gShowClass, gInvInclMsg, gInvMsgPtr,
// gInvEmailMsgPtr, gAthPunct1) are the shell's program-wide variables.
#include "core/state_reset.h"
#include "platform/report/page_model.h"

#include <functional>
#include <QString>

namespace zt::reports {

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

// Puts the engine's own variables above back to their start-up values,
// the presenter included.
void resetReportState();
// The same but keeping the presenter, which is wiring (the program's or a
// test's) rather than state; every resetGlobals() runs it.
void resetReportEngineState();
inline const bool kReportStateResets = registerStateReset(&resetReportEngineState);

} // namespace zt::reports
