#pragma once
// The conversion of a DOS data folder: the DOS tables are copied into a
// staging database, then the conversion steps write the club database.
//
// A full conversion builds the new club database under a temporary name
// beside its target and gives it its name only when every step succeeded; a
// checkbook-only conversion replaces the checkbook of the open club database
// inside one transaction. Either way a failure or a cancel leaves no trace:
// no new file, the open club's checkbook as it was.
#include "dos_conversion/conversion_steps.h"
#include "platform/progress/progress.h"

#include <functional>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zt::dos {

// What the window shows while a conversion runs; every member may be empty.
struct ConversionObserver
{
    // The status text as the stage (with "  Please wait..." while a step
    // runs) and what it is about as the detail; the steps done of the total;
    // asked at fixed points whether to go on (a stop cancels the run).
    Progress progress;
    // A table of the list imported or converted (true), or all marks cleared (empty name, false).
    std::function<void(const QString &table, bool done)> markTable;
    // A DOS table could not be imported: `message` says why, that the table
    // is damaged and that the conversion cannot be completed. The import goes
    // on with the next table unless `vital` (the run then ends at once).
    std::function<void(const QString &table, const QString &message, bool vital)> importFailed;
};

struct ConversionRequest
{
    QString sourceFolder;       // the DOS data folder
    QStringList tables;         // the DOS tables to import, as listed (DosTablesIn)
    bool checkbookOnly = false; // only the checkbook tables and steps
    // The club database to make (must not exist yet); always set for a full
    // conversion, and for a checkbook-only one from a DOS backup.
    QString newDatabasePath;
    // Whose permissions and group the new club database takes (see
    // db::modeReferenceFor); empty keeps what its creation gave it.
    QString modeReference;
    // Otherwise, the open club database whose checkbook is replaced.
    db::Database *openClub = nullptr;
    QString stagingFolder; // private temporary folder of the staging database
    // Called on a new club database before the steps: gives it the rows that
    // the program's set-up adds to a new club (its OPTIONS row).
    std::function<void(db::Database &)> prepareNewClub;
    QDateTime now = QDateTime::currentDateTime();
};

struct ConversionResult
{
    bool ok = false;
    bool cancelled = false;
    QString failedStep;       // the table or step that failed
    QString message;          // what went wrong, for the user
    QStringList failedTables; // DOS tables that could not be read
    QStringList notes;        // data converted otherwise than it stood
    QString usaFlag;          // the DOS club's USA setting (full conversion)
};

// The staging database's file name.
inline constexpr char kStagingFileName[] = "OBCONVERTME.db";

// What the user is told when the DOS table `table` cannot be imported.
QString ImportFailureText(const QString &table, const QString &error);

// Runs the conversion. Never throws; the result says how it ended.
ConversionResult ConvertDatabase(const ConversionRequest &request, const ConversionObserver &observer = {});

} // namespace zt::dos
