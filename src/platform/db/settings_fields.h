#pragma once
// The one-row settings tables (the club's OPTIONS, a workstation's
// LocalOptions) are shared: while a settings window is open on one
// workstation another may store into the same row (the next invoice number
// moves on with every invoice run). A window therefore keeps the values it
// showed when it loaded, as the fields its save writes, and its save writes
// only the fields whose values the user changed since, in one statement.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace zt::db {

class Database;
class FieldValues;

// Field name -> value, in the order they are written.
using FieldList = QList<QPair<QString, QVariant>>;

// The fields of `now` whose values differ from those of the same fields in
// `loaded` (names matched without regard to case, as SQLite matches them);
// a field that `loaded` lacks counts as changed.
FieldList EditedFields(const FieldList &loaded, const FieldList &now);

// The condition that picks the first row (the lowest rowid) of `table`.
QString FirstRowCondition(const QString &table);

// `values` by column, a field named twice (in any case) taking its later value.
FieldValues ColumnsOf(const FieldList &values);

// Writes `values` into the first row (the lowest rowid) of `table` in one
// statement; a field named twice, in any case, takes its later value. Nothing is written when `values` is empty.
// Returns the number of rows changed: 0 when the table has no row. Throws DbError.
int WriteFirstRow(Database &database, const QString &table, const FieldList &values);

// Writes the fields that EditedFields(loaded, now) gives into the first row
// of `table` and returns them. Throws DbError.
FieldList WriteEditedFields(Database &database, const QString &table, const FieldList &loaded, const FieldList &now);

// A window may show a value of its own in place of an empty stored one (a
// date a year back, the usual mail port): it keeps the stored (empty) value
// as loaded, so that its save stores the value shown as if it were typed.
// Of `edited` (what EditedFields(loaded, now) gave), drops each such
// proposal that the user left as `shown` (the values the window showed as
// it loaded) when the first row of `table` no longer holds an empty value
// there: another workstation has stored one meanwhile, and it stays.
// Throws DbError.
FieldList KeepStoredOverProposals(Database &database, const QString &table, const FieldList &edited,
                                  const FieldList &loaded, const FieldList &shown);

// The loaded copy of a window that shows `shown` for the first row of
// `table`: `shown` itself, but for a field that the row leaves empty (Null or
// blank) while the window shows a value of its own there, which the copy
// holds as empty, and for a date field whose stored date the window showed
// as another date of its own (a stored date it does not take), which the
// copy holds as stored: either way the window's save stores the value shown.
// A stored date the window shows as it is stays as it is unless edited.
// Throws DbError.
FieldList LoadedCopy(Database &database, const QString &table, const FieldList &shown);

// WriteEditedFields for a window that proposes values (see
// KeepStoredOverProposals): `loaded` holds the values stored as it loaded,
// `shown` those it showed. Throws DbError.
FieldList WriteEditedFields(Database &database, const QString &table, const FieldList &loaded, const FieldList &now,
                            const FieldList &shown);

// A record of a list (a facility, a category, a message, a code, a budget
// row...) is shared the same way: another workstation may save other fields
// of it while an editor shows it. Writes the fields that
// EditedFields(loaded, now) gives into the one row that `where` (with its own
// bound values) selects, in one statement, and returns them; writes nothing
// when nothing was edited. Throws RowChangedError (gone) when there was
// something to write and no row matches `where`: the row was deleted, or its
// key changed, at another workstation. Throws DbError.
FieldList WriteEditedRow(Database &database, const QString &table, const QString &where,
                         const QVariantList &whereValues, const FieldList &loaded, const FieldList &now);

} // namespace zt::db
