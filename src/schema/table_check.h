#pragma once
// The table check that ends every open of a club database: each of the 28
// club tables and TEAM that is missing is created, and a code table created
// here gets its default rows.
#include <QString>

namespace zt::db {
class Database;
}

namespace zt {

// Walks the fixed list of club tables; creates each missing one with its
// creator and, for the code tables, writes its default rows (their result is
// not looked at). Existing tables are left alone, whatever their layout.
// True when every table of the list exists at the end. When a creator fails
// (it has reported its own error) the rest of the list is not looked at, the
// message "Didn't create Database" is shown and the result is false; the
// tables created before stay. An error reading the table list (no database)
// is thrown to the caller.
bool CheckDataTables(db::Database &clubDb);

// True when the database has a table of that name, compared without regard
// to case. Throws DbError when the table list cannot be read.
bool DataTableExists(db::Database &clubDb, const QString &tableName);
bool SystemTableExists(db::Database &sysDb, const QString &tableName);

} // namespace zt
