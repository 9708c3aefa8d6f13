/*
 * Holds two printer choices and a copy count in program-wide variables and carries them to and
 * from a seven-line text file. Loading reads that file when it exists; otherwise it fills both
 * choices from the current printer and saves them at once, so the next load finds a file. The
 * current printer comes from a replaceable source when one is set, else from the system default.
 * Saving and loading share one line order, which has to change in both together.
 */
#include "shell/printer_choice.h"

#include "platform/db/db_error.h"
#include "shell/error_guard.h"
#include "shell/error_reporter.h"
#include "shell/globals.h"
#include "shell/program_folder.h"

#include <QFile>
#include <QPrinterInfo>
#include <QSaveFile>

#include <cfenv>
#include <cmath>
#include <limits>

namespace zt {

namespace {

// The function lives in a local static, built on first use, and is handed out by reference so that
// setCurrentPrinterSource can replace it.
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
        throw NumberedError(484, QStringLiteral("Problem getting printer information from the system. "
                                                "Make sure the printer is set up correctly."));
    return *printer;
}

// The runtime's print form of a whole number: a blank before a positive number and one after it.
QString printNumber(qint16 n)
{
    // Zero counts as positive here: 1 gives " 1 ", 0 gives " 0 " and -2 gives "-2 ". LeadingNumber
    // skips the blank in front when the line is read back.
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
    // A source that is set has the last word: when it returns no printer, the system default is
    // not asked.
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

// Scans blanks, a sign, digits, a point with decimals and an exponent, then converts just that
// stretch: " 2 " gives 2, "12abc" gives 12 and "abc" gives 0. A number too large for a double
// fails the conversion and also gives 0.
double LeadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    auto digits = [&] {
        const qsizetype from = i;
        // isDigit also accepts the digits of other scripts; the bound keeps to 0 to 9.
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
            ++i;
        return i > from;
    };
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool any = digits();
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        // digits() stands first because it moves the position: the other way round, "1.5" would
        // skip the call and lose its decimals.
        any = digits() || any;
    }
    if (!any)
        return 0;
    // The end moves past an exponent only when digits follow it, so "3E+" still reads as 3.
    qsizetype end = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('E') || text.at(i) == QLatin1Char('e'))) {
        ++i;
        if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ++i;
        if (digits())
            end = i;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok ? value : 0;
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
            gRptPrinter.clear();
            gRptPrinterPort.clear();
            gRptPrinterDriver.clear();
            gLblPrinter.clear();
            gLblPrinterPort.clear();
            gLblPrinterDriver.clear();
            gRptCopies = 1;
            return;
        }
        // Each step asks for the printer anew, so one that vanishes in between raises error 484
        // inside the guard.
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

    QByteArray bytes;
    guard.step([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FileError(dberr::PathAccess, file.errorString(), path);
        bytes = file.readAll();
    });
    if (guard.abandoned())
        return;

    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line starts no line of its own
    // The same order as gSaveZTPrinterInfo writes; the position of a line is all that tells what
    // it holds.
    QString *texts[] = {&gRptPrinter, &gRptPrinterPort, &gRptPrinterDriver,
                        &gLblPrinter, &gLblPrinterPort, &gLblPrinterDriver};
    // A shorter file leaves the remaining variables as they were, and lines after the seventh are
    // ignored.
    for (int i = 0; i < lines.size() && i < 7; ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i < 6) {
            *texts[i] = line.trimmed();
            continue;
        }
        // Halves go to the even number, as the runtime rounds.
        const int previous = std::fegetround();
        // nearbyint follows the thread's rounding mode, so it is set for this one call and put
        // back: 2.5 becomes 2 and 3.5 becomes 4.
        std::fesetround(FE_TONEAREST);
        double copies = std::nearbyint(LeadingNumber(line));
        std::fesetround(previous);
        // Clamped before the cast, since converting a double outside the range of qint16 is
        // undefined: 40000 becomes 32767.
        copies = std::clamp(copies, double(std::numeric_limits<qint16>::min()),
                            double(std::numeric_limits<qint16>::max()));
        // Zero, which also stands for an unreadable line or 0.5 rounded down, becomes one copy.
        gRptCopies = copies == 0 ? 1 : qint16(copies);
    }
}

void gSaveZTPrinterInfo()
{
    const QString path = PrinterMemoryPath();
    ErrorGuard guard(QStringLiteral("basUtil.gSaveZTPrinterInfo"));
    guard.step([&] {
        QByteArray bytes;
        // An empty value still writes its line break, so the lines after it keep their places.
        for (const QString *value : {&gRptPrinter, &gRptPrinterPort, &gRptPrinterDriver, &gLblPrinter,
                                     &gLblPrinterPort, &gLblPrinterDriver})
            bytes += value->toUtf8() + "\r\n";
        bytes += printNumber(gRptCopies).toUtf8() + "\r\n";
        QSaveFile file(path);
        // QSaveFile replaces the file only in commit(), so a failure before that leaves the
        // earlier choices on disk.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw FileError(dberr::PathAccess, file.errorString(), path);
    });
}

} // namespace zt
