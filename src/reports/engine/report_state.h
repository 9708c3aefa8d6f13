#pragma once
// Program-wide state the report engine reads: the open club database, the
// printers chosen in the report preferences, and the invoice and display
// settings that the report-parameter row carries. The shell sets them when
// a club database opens and when the preferences change.
#include "platform/db/database.h"
#include "platform/report/page_model.h"

#include <QString>
#include <functional>

namespace zt::reports {

// The open club database (null while none is open).
inline db::Database *gDataDB = nullptr;

// Device names of the chosen report and label printers ("" = none chosen:
// the system's default printer).
inline QString gRptPrinter;
inline QString gLblPrinter;
// The printer the last report job went to; a report with no printer of its
// own prints there. The system default printer itself is never changed.
inline QString gWinCurrentPrinter;
// Set when a report has run without error; never cleared while the program runs.
inline bool gReportEngineUsed = false;

// Blanks put before the invoice return address and phone (the invoice
// producers set it, and put it back to 0 when done).
inline int gInvAddressIndent = 0;
inline bool gInvInclMsg = false;    // print the current invoice message
inline qint32 gInvMsgPtr = 0;       // msg_ptr of the current invoice message; <= 0: none
inline qint32 gInvEmailMsgPtr = 0;  // msg_ptr of the current invoice e-mail message
inline bool gShowClass = false;     // club preference: show the athletes' school year
inline int gNameCase = 0;           // OPTIONS.ath_punctuation: 1 names in upper case

// Shows a rendered report to the user for printing on `printerName` ("" =
// the system default). The default opens the preview window modally; tests
// put their own in its place.
using ReportPresenter = std::function<void(const report::RenderedReport &report, const QString &printerName)>;
inline ReportPresenter gReportPresenter;

// Puts every variable above back to its start-up value.
void resetReportState();

} // namespace zt::reports
