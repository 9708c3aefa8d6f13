#pragma once
// Tables from their definitions (TableDef): creation, comparison with a
// file's table and completion, and the single-step field and index
// additions of the upgrade.
//
// How a definition lands in the file:
//   Text(n)   "TEXT(n)" COLLATE NOCASE, with CHECK(length <= n) (error 3163 on
//             every write path) and, when zero length is refused,
//             CHECK(<> '') (error 3315)
//   Memo      "MEMO TEXT" COLLATE NOCASE
//   Byte/Integer/Long  BYTE / SHORT / LONG
//   AutoNumber "INTEGER PRIMARY KEY AUTOINCREMENT" (keys never reused)
//   Currency  CURRENCY (integer count of 1/10,000)
//   Single/Double  FLOAT / REAL
//   Date      DATETIME (text "YYYY-MM-DD HH:MM:SS")
//   Yes/No    BOOLEAN NOT NULL DEFAULT 0 (a Null written becomes the default)
// Fields of a primary index are NOT NULL (3058). A primary index on the
// AutoNumber field is the table's key itself; its name and flags are kept
// in the layer's own table "_zt_indexes", as is the primary flag of every
// other primary index.
#include "platform/db/database.h"
#include "platform/db/table_def.h"

namespace zt::db {

// Creates the table with its fields and indexes. Throws DbError 3010 when a
// table of that name exists (compared case-blind); nothing is left behind on failure.
void createTable(Database &db, const TableDef &def);

// The SQL of a field's column definition, as createTable and addField write it.
QString columnSql(const FieldDef &field, bool inPrimaryIndex = false);

// The column's definition as it stands in the file's CREATE TABLE text
// (what createTable or addField wrote for it, NOT NULL of a primary index
// included). Throws DbError 3078 for a missing table, 3265 for a missing field.
QString storedColumnSql(Database &db, const QString &table, const QString &field);

// Removes the table with its indexes and the layer's record of their names
// and flags, in one transaction, so that a table of that name can be made
// again. Throws DbError 3078 when there is no such table.
void dropTable(Database &db, const QString &table);

// What a file's table lacks against a definition; names compared case-blind.
struct TableDiff
{
    bool tableMissing = false;
    QList<FieldDef> missingFields;
    QList<IndexDef> missingIndexes;
    bool isEmpty() const { return !tableMissing && missingFields.isEmpty() && missingIndexes.isEmpty(); }
};

TableDiff compareTable(Database &db, const TableDef &def);

// Adds what compareTable finds missing (the whole table when it is absent)
// in one transaction, and gives what was added. Never removes or renames.
TableDiff completeTable(Database &db, const TableDef &def);

// Appends one field to an existing table. Existing rows get no value (Null;
// Yes/No reads 0). An AutoNumber field is added by rebuilding the table,
// numbering the rows in their stored order. Throws DbError 3078 for a missing
// table, 3010 (duplicate name) or the engine's refusal.
void addField(Database &db, const QString &table, const FieldDef &field);
// Adds one index. Throws DbError 3078 for a missing table, 3265 for a
// missing field, 3022 when a unique index meets duplicate rows.
void addIndex(Database &db, const QString &table, const IndexDef &index);

// The upgrade's primitives. addFieldIfMissing: true only when the field was
// added by this call; false when a field of that name (case-blind) exists.
// A Text field allows the zero-length string; size is used for Text only and
// autoIncrement for non-Text types only. addIndexIfMissing: true when the
// index (by name, case-blind) is present at the end; blank field names after
// the first are passed over; the index is plain and ascending. Both throw
// DbError when the addition fails (missing table, refusal), so the caller
// can show its message and give False.
bool addFieldIfMissing(Database &db, const QString &table, JetType type, const QString &fieldName, int size = 0,
                       bool autoIncrement = false);
bool addIndexIfMissing(Database &db, const QString &table, const QString &indexName, const QStringList &indexFields);

} // namespace zt::db
