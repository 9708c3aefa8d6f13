#pragma once
// Compacting and repairing a database file. Neither ever deletes the only
// copy: the new file is written beside the original under a temporary name,
// checked, and only then renamed over it. On any failure the original stays
// as it was and the temporary file is removed.
#include <QString>
#include <QStringList>

namespace zt::db {

// Rebuilds the file without free pages (VACUUM INTO), checks the copy and
// puts it in place. Needs the file to itself: throws DbError 3045/3356 when
// another connection has it open, FileError 53 when it is missing, 61 when
// the disk is full, DbError 3049 when the file is damaged (repair it instead).
void compact(const QString &path);

struct RepairResult
{
    bool wasDamaged = false;   // the integrity check of the original failed
    qint64 rowsCopied = 0;     // rows carried into the fresh file
    QStringList damagedTables; // tables of which some rows could not be read
};

// Checks the file; when the check passes it is only compacted. When it fails,
// the schema and every readable row of every table are copied into a fresh
// file, which then replaces the original. Throws as compact(), and DbError
// 3049 when not even the schema can be read.
RepairResult repair(const QString &path);

// True when PRAGMA integrity_check of the file reports "ok" (opened shared).
bool integrityOk(const QString &path);

} // namespace zt::db
