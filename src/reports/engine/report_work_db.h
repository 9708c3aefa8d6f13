#pragma once
// The report work database "Reports/ZTReports.db" under the program folder:
// a disposable SQLite file with the scratch tables that report layouts read,
// the report-parameter row and the report language's words and phrases
// rows. Checked (and created or rebuilt) once per start, held open
// exclusively for the whole run. What reports write there is member data:
// the file and its journal are private to the user (mode 0600) and so is
// its folder (0700), whatever the umask and whatever an older run left.
#include "core/state_reset.h"
#include "languages/translation_db.h"
#include "platform/db/database.h"

#include <functional>
#include <memory>
#include <QString>

namespace zt::reports {

// Marks a file whose build was completed. A file without it (a build cut
// short) or with another number is deleted and built anew at the next check;
// the tables of a kept file are compared with their definitions one by one.
inline constexpr int kReportSchemaVersion = 1;

// The open report work database, its path, and the column list of its Words
// table (name, size, value in its row, mark) as the last check left them.
inline std::unique_ptr<db::Database> gRptDB;
inline QString gRptDBPath;
inline lang::MasterColumnList gWordArray;
// Closes the report work database and forgets its path and word columns (a test's fresh start).
inline void resetReportWorkState()
{
    gRptDB.reset();
    gRptDBPath.clear();
    gWordArray = {};
}
inline const bool kReportWorkStateResets = registerStateReset(&resetReportWorkState);

// "<programFolder>/Reports/ZTReports.db".
QString reportDbPath(const QString &programFolder);
// The shipped import-reason list "sximprul.txt" of the resources folder.
QString importRulesPath();

// Whether the open report work database has a table of that name (case-blind).
// Throws DbError when no report work database is open.
bool ReportTableExists(const QString &name);

// Opens the report work database, creating it when missing and rebuilding it
// when its schema version is not this program's; compares each table with
// the program's definition of it (fields in order with types, sizes and
// defaults, and indexes), drops a table that differs, creates each missing
// table (a new IMPRULES is loaded from importRules), adds the English words
// and phrases rows to a new Words or Phrases table and builds gWordArray. Shows "Problem
// Creating the <description> Table" and the reason, and returns false, when
// a table cannot be made; the tables after it are then left for the next check.
bool CheckReportTables(const QString &programFolder, const QString &importRules = importRulesPath(),
                       const std::function<void(const QString &)> &status = {});

// Closes the report work database, deletes the file and builds it anew.
void RebuildReportDatabase(const QString &programFolder, const QString &importRules = importRulesPath());

// Replaces the rows of IMPRULES with the code and text pairs of the file.
// False after "Required sximprul.txt file not found." when the file is
// missing; a pair the table refuses is shown and skipped.
bool LoadImpRulesFile(const QString &path);

// Closes the report work database (shut-down).
void CloseReportDatabase();

} // namespace zt::reports
