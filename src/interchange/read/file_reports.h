#pragma once
// The interchange file reports: what an OB3 file, or a DX2 or SDIF file,
// holds, walked line by line into the report rows and then printed through
// the chosen layouts. The walk tells an observer of its counts and a
// Progress of its status texts and how far it is, and stops when told to.
#include "interchange/read/file_report_rows.h"
#include "interchange/read/sdif_check.h"

#include <functional>

namespace zt {

// The file report screen as the reports see it.
class FileReportObserver : public CertificationObserver
{
public:
    // Count `index` of the reported records (0 meets, 1 teams, 2 individual
    // swims, 3 relays, 4 splits) changed to `count`.
    virtual void processedCount(int index, int count)
    {
        Q_UNUSED(index);
        Q_UNUSED(count);
    }
};

// How a report prints: `layoutExists` tells whether a layout of that base
// name is installed; `run` prints one layout with its title, the report
// code as the sort text and the file's path as the miscellaneous line.
struct FileReportPrinter
{
    std::function<bool(const QString &layout)> layoutExists;
    std::function<void(const QString &layout, const QString &title, const QString &code, const QString &path)> run;
};

// The report of an OB3 file whose lines have passed the header gate
// (ctx.entriesFile and ctx.importPurpose set). True when the layouts ran;
// false after a processing error, a stop by the user or an abandoned error,
// each shown to the user. `progress` gets the lines done in percent while
// the walk runs and the outcome (" Report Successful ", " Report Incomplete ")
// as its last stage; a stop there ends the walk.
bool OB3Report(InterchangeContext &ctx, FileReportRows &rows, const QString &path, const QStringList &lines,
               const FileReportPrinter &printer, FileReportObserver *observer = nullptr, const Progress &progress = {});

// The report of a DX2 or SDIF file that has passed the certification pass.
bool SDIFReport(InterchangeContext &ctx, FileReportRows &rows, const QString &path, const QStringList &lines,
                const FileReportPrinter &printer, FileReportObserver *observer = nullptr,
                const Progress &progress = {});

// The index of the first D1 line whose columns 4-8 are `athleteNumber` and
// whose columns 9-13 are `namePart` without regard to case; 0 when none.
qsizetype FindSwimmerD1Line(const QStringList &lines, const QString &athleteNumber, const QString &namePart);

} // namespace zt
