#pragma once
// The report and label printers chosen on this workstation and the copies of
// each report, kept in "ztprint.mem" in the program folder: seven lines
// ended by CR LF (report printer name, port, driver; label printer name,
// port, driver; copies as " 3 "). Printers come from the print system; a
// printer's port is empty and its driver "CUPS".
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zt {

// A printer as the file names it.
struct PrinterIdentity
{
    QString device;
    QString port;
    QString driver;
    bool operator==(const PrinterIdentity &) const = default;
};

// The printers installed on this computer, in the print system's order.
QList<PrinterIdentity> InstalledPrinters();

// The program's current printer (at start-up the system default printer),
// or nullopt when no printer is installed.
std::optional<PrinterIdentity> CurrentPrinter();

// Replaces where CurrentPrinter() looks (tests); an empty function restores
// the print system.
void setCurrentPrinterSource(std::function<std::optional<PrinterIdentity>()> source);

// Path of "ztprint.mem" in the program folder.
QString PrinterMemoryPath();

// Sets gRptPrinter.. gLblPrinterDriver and gRptCopies from "ztprint.mem".
// Values whose lines are missing keep what they held; copies of 0 (or no
// number) read as 1, and halves round to the even number. Without the file
// both printers become the current printer, copies 1, and the file is
// written; when no printer is installed either, both stay empty, copies 1,
// and nothing is shown or written. Errors go to the error reporter under
// "basUtil.gGetZTPrinterInfo".
void gGetZTPrinterInfo();

// Writes the seven values to "ztprint.mem", replacing it. Errors go to the
// error reporter under "basUtil.gSaveZTPrinterInfo".
void gSaveZTPrinterInfo();

} // namespace zt
