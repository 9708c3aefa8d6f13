#pragma once
// The upgrade of an older club database and of the workstation's system
// database to the current layouts. It keeps no version number: a fixed list
// of steps, each of which adds a field or index only when the table has none
// of that name (case ignored), so the whole list runs at every open through
// the start-up strip and changes nothing on a current database. Each step
// looks with a read first and takes the write lock only for what is missing,
// so a current database's open writes nothing and waits for no other
// workstation's write; what another workstation made meanwhile (found under
// the lock, or after a failed write) is no failure and shows nothing. A look
// that another workstation's lock keeps out is never taken for "missing": it
// waits and asks as every read does (Retry looks again); given up, the run
// ends there, having changed and said nothing more. A write that the lock
// keeps out (its beginning, or its commit kept from landing) waits as every
// write does and is then asked about in the same way: Retry writes again,
// and given up it leaves the rest of the upgrade to the next open, with no
// addition said to have failed. Nothing is
// ever removed, renamed or retyped; the one-off fix-ups that fill a new field
// run only on the run that added it.
#include "platform/db/table_def.h"

#include <QString>

namespace zt::db {
class Database;
}

namespace zt {

// Runs every step of the upgrade on the two databases. A step that fails has
// shown its message and the upgrade goes on with the next one; an error of a
// fix-up statement is thrown (DbError) and ends the upgrade there, as the
// start-up strip expects.
void UpgradeDatabases(db::Database &clubDb, db::Database &sysDb);

// Brings the Text field FieldName of TableName to NewSize characters, keeping
// its values. True when the field has, or has been given, that size; false
// after a failure that has been shown in a message box (a missing table or
// field, a field that is not Text, the engine refusing the change) or after
// a look kept out by another workstation's lock was asked about and given up.
bool WidenDataTextField(db::Database &clubDb, const QString &tableName, const QString &fieldName, int newSize);
bool WidenSystemTextField(db::Database &sysDb, const QString &tableName, const QString &fieldName, int newSize);

// Adds the field as the table's last field unless the table has a field of
// that name (case ignored). Text fields get `size` and accept empty strings;
// other types get no size and, when asked, the AutoNumber attribute; no
// default value. True only when the field was added by this call; false when
// it existed (nothing changed), when the look or the write was kept out by another
// workstation's lock and given up (asked about; nothing changed), or when
// the addition failed, which shows "Problem adding Field: <field> to Table:
// <table>." first.
bool AddFieldIfMissing(db::Database &db, const QString &tableName, db::JetType fieldType, const QString &fieldName,
                       int size = 0, bool autoIncrement = false);

// Adds a plain ascending index (not primary, not unique) on indexField1 and
// each further field whose trimmed name is not empty, unless the table has
// an index of that name. True when the index is there at the end; false when
// the addition failed, after "Problem adding Index: <index> to Table: <table>.",
// or when a look or the write kept out by another workstation's lock was given up (asked
// about; nothing changed).
bool AddIndexIfMissing(db::Database &db, const QString &tableName, const QString &indexName, const QString &indexField1,
                       const QString &indexField2 = {}, const QString &indexField3 = {},
                       const QString &indexField4 = {}, const QString &indexField5 = {});

} // namespace zt
