#pragma once
// The system database: one file per installation, "ZentallySys.db" in the
// program folder, holding the country, state and LSC reference lists, the
// list of recently opened club databases (DBList) and this workstation's
// settings row (LocalOptions). This file is the one home of its layout.
#include "platform/db/table_def.h"

#include <QList>
#include <QString>

#include <memory>

namespace zt::db {
class Database;
}

namespace zt {

// File name of the system database inside the program folder.
inline const QString SystemDatabaseFileName = QStringLiteral("ZentallySys.db");

// Table names as created.
namespace sys {
inline const QString Country = QStringLiteral("Country");
inline const QString States = QStringLiteral("States");
inline const QString LSC = QStringLiteral("LSC");
inline const QString DBList = QStringLiteral("DBList");
inline const QString LocalOptions = QStringLiteral("LocalOptions");
} // namespace sys

// The five system tables as their creators make them, in the order the
// start-up check looks for them (Country, States, LSC, DBList, LocalOptions).
const QList<db::TableDef> &SystemTableDefs();
// The system table of that name (case ignored); null when there is none.
const db::TableDef *FindSystemTableDef(const QString &tableName);

// The creators: each makes its one table in the system database and gives
// true. On failure (the name taken, the disk refusing) the error goes to the
// error reporter with the creator's context text ("basSetup.CreateSysCountryTable",
// ...) and the result is false. They never throw and write no rows.
bool CreateSysCountryTable(db::Database &sysDb);
bool CreateSysStateTable(db::Database &sysDb);
bool CreateSysLSCTable(db::Database &sysDb);
bool CreateSysDBListTable(db::Database &sysDb);
bool CreateSysLocalOptionsTable(db::Database &sysDb);

// The start-up check of the system database. Puts the shipped reference lists
// of `shippedLists` into `programFolder` where they are missing, then opens
// "ZentallySys.db" there (shared), creating it when it does not exist, creates
// any of the five tables it lacks, and fills the reference lists:
//  - Country: loaded when empty; emptied and loaded again when it has no row
//    with the code "GIB" and "Country.txt" is present. A failed load shows
//    "Error loading Countries." and fails the check.
//  - States: loaded when empty; a failed load shows "Error loading States."
//    and the check goes on.
//  - LSC: loaded when empty; a failed load fails the check.
// On success `sysDb` holds the open connection and the result is true. On
// failure `sysDb` is closed and cleared and the result is false; the caller
// then shows "Error Checking System Tables". Any other error is shown by its
// description and the check goes on with its next step. Never throws.
bool CheckSystemTables(const QString &programFolder, std::unique_ptr<db::Database> &sysDb, const QString &shippedLists);
// The same with the lists shipped in the program's resources.
bool CheckSystemTables(const QString &programFolder, std::unique_ptr<db::Database> &sysDb);

// The caller's message when the check fails.
inline const QString ErrorCheckingSystemTables = QStringLiteral("Error Checking System Tables");

} // namespace zt
