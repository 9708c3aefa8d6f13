#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include <QString>

namespace zt {

// The report and label printers chosen on this workstation (ztprint.mem) and
// the copies of each report; an empty name means the system's default printer.
struct PrinterState
{
    QString rptPrinter;
    QString rptPrinterPort;
    QString rptPrinterDriver;
    QString lblPrinter;
    QString lblPrinterPort;
    QString lblPrinterDriver;
    qint16 rptCopies = 1;
    // The default printer at start-up and the one currently made default.
    QString winDefaultPrinter;
    // The printer the last report job went to. A report with no printer of
    // its own chosen goes to the system default printer, never to the last
    // job's; the system default printer itself is never changed.
    QString winCurrentPrinter;
};

inline PrinterState gPrinterState;

// Empties the report and label printer choices (the system default) and sets one copy.
void resetPrinterChoices();

// The names the program reads and writes it by.
inline QString &gRptPrinter = gPrinterState.rptPrinter;
inline QString &gRptPrinterPort = gPrinterState.rptPrinterPort;
inline QString &gRptPrinterDriver = gPrinterState.rptPrinterDriver;
inline QString &gLblPrinter = gPrinterState.lblPrinter;
inline QString &gLblPrinterPort = gPrinterState.lblPrinterPort;
inline QString &gLblPrinterDriver = gPrinterState.lblPrinterDriver;
inline qint16 &gRptCopies = gPrinterState.rptCopies;
inline QString &gWinDefaultPrinter = gPrinterState.winDefaultPrinter;
inline QString &gWinCurrentPrinter = gPrinterState.winCurrentPrinter;

} // namespace zt
