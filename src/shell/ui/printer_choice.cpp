#include "shell/ui/printer_choice.h"

#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/printer_state.h"
#include "core/program_folder.h"
#include "platform/db/db_error.h"
#include "platform/text/line_file.h"
#include "platform/text/val.h"

#include <QFile>
#include <QPrinterInfo>

#include <cfenv>
#include <cmath>
#include <limits>

namespace zt {

namespace {

std::function<std::optional<PrinterIdentity>()> &printerSource()
{
    static std::function<std::optional<PrinterIdentity>()> source;
    return source;
}

PrinterIdentity identityOf(const QPrinterInfo &info)
{
    return {info.printerName(), QString(), QStringLiteral("CUPS")};
}

// The current printer, or error 484 as the runtime raises it when there is none.
PrinterIdentity currentPrinterOrThrow()
{
    const auto printer = CurrentPrinter();
    if (!printer)
        throw NumberedError(484,
                            QStringLiteral("Problem getting printer information from the system. "
                                           "Make sure the printer is set up correctly."));
    return *printer;
}

// The runtime's print form of a whole number: a blank before a positive number and one after it.
QString printNumber(qint16 n)
{
    return (n >= 0 ? QStringLiteral(" ") : QString()) + QString::number(n) + QStringLiteral(" ");
}

} // namespace

QList<PrinterIdentity> InstalledPrinters()
{
    QList<PrinterIdentity> list;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        list.append(identityOf(info));
    return list;
}

std::optional<PrinterIdentity> CurrentPrinter()
{
    if (printerSource())
        return printerSource()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return std::nullopt;
    return identityOf(info);
}

void setCurrentPrinterSource(std::function<std::optional<PrinterIdentity>()> source)
{
    printerSource() = std::move(source);
}

QString PrinterMemoryPath()
{
    return programFile(QStringLiteral("ztprint.mem"));
}

void gGetZTPrinterInfo()
{
    const QString path = PrinterMemoryPath();
    ErrorGuard guard(QStringLiteral("basUtil.gGetZTPrinterInfo"));

    if (!QFile::exists(path)) {
        // A workstation without any printer has nothing to choose from: the
        // choices stay empty (the system default, once one is installed),
        // nobody is troubled with a printer problem, and no file is written
        // so that the first printer installed is taken up then.
        if (!CurrentPrinter()) {
            resetPrinterChoices();
            return;
        }
        guard.step([] { gRptPrinter = currentPrinterOrThrow().device; });
        guard.step([] { gRptPrinterPort = currentPrinterOrThrow().port; });
        guard.step([] { gRptPrinterDriver = currentPrinterOrThrow().driver; });
        guard.step([] { gLblPrinter = currentPrinterOrThrow().device; });
        guard.step([] { gLblPrinterPort = currentPrinterOrThrow().port; });
        guard.step([] { gLblPrinterDriver = currentPrinterOrThrow().driver; });
        if (guard.abandoned())
            return;
        gRptCopies = 1;
        gSaveZTPrinterInfo();
        return;
    }

    QStringList lines;
    guard.step([&] {
        RequireOwnFileOrMissing(path);
        QString error;
        auto read = readLines(path, LineEncoding::Utf8, &error);
        if (!read)
            throw FileError(dberr::PathAccess, error, path);
        lines = std::move(*read);
    });
    if (guard.abandoned())
        return;

    QString *texts[] = {&gRptPrinter, &gRptPrinterPort, &gRptPrinterDriver,
                        &gLblPrinter, &gLblPrinterPort, &gLblPrinterDriver};
    for (int i = 0; i < lines.size() && i < 7; ++i) {
        const QString &line = lines.at(i);
        if (i < 6) {
            *texts[i] = line.trimmed();
            continue;
        }
        // Halves go to the even number, as the runtime rounds.
        const int previous = std::fegetround();
        std::fesetround(FE_TONEAREST);
        double copies = std::nearbyint(Val(line));
        std::fesetround(previous);
        copies =
            std::clamp(copies, double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max()));
        gRptCopies = copies == 0 ? 1 : qint16(copies);
    }
}

void gSaveZTPrinterInfo()
{
    const QString path = PrinterMemoryPath();
    ErrorGuard guard(QStringLiteral("basUtil.gSaveZTPrinterInfo"));
    guard.step([&] {
        const QStringList lines{gRptPrinter,     gRptPrinterPort,   gRptPrinterDriver,      gLblPrinter,
                                gLblPrinterPort, gLblPrinterDriver, printNumber(gRptCopies)};
        RequireOwnFileOrMissing(path);
        QString error;
        if (!saveLines(path, lines, LineEncoding::Utf8, &error))
            throw FileError(dberr::PathAccess, error, path);
    });
}

} // namespace zt
