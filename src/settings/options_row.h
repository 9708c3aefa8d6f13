#pragma once
// Reading and writing the single settings row of a table (OPTIONS of the
// club database, LocalOptions of the system database) by field name, with
// every value bound; and the reading rules the settings windows share for
// stored values (Null text as empty text, Null numbers as 0).
#include "platform/db/money.h"
#include "platform/db/settings_fields.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace zt::db {
class Database;
}

namespace zt::settings {

// Whether `table` holds at least one row. Throws DbError.
bool HasSettingsRow(db::Database &database, const QString &table);
// The first row of `table` as field name -> value (names as stored). Throws
// DbError 3021 when the table has no row.
QVariantMap ReadSettingsRow(db::Database &database, const QString &table);
// Writes `values` into the first row of `table`. Throws DbError 3021 when
// the table has no row, and what the database throws for a refused value.
void WriteSettingsRow(db::Database &database, const QString &table, const db::FieldList &values);
// Adds a row of `values` (the other fields take their defaults). Throws DbError.
void AddSettingsRow(db::Database &database, const QString &table, const db::FieldList &values);

// A stored value as the windows read it.
QString TextOf(const QVariant &value); // Null -> empty text
bool FlagOf(const QVariant &value);    // Null -> false
Money MoneyOf(const QVariant &value);  // Null -> 0
qint64 WholeOf(const QVariant &value); // Null -> 0; rounded half to even
// The value of `field` in a row read by ReadSettingsRow, matched without
// regard to case; an invalid QVariant when the row has no such field.
QVariant FieldOf(const QVariantMap &row, const QString &field);

// The number at the start of a typed text, as the settings boxes read
// them: blanks are passed over, an optional sign, digits and one point are
// read, and reading stops at the first character that cannot continue the
// number; an empty text reads as 0. Decimals beyond the fourth are rounded
// half away from zero. Val's reading, but exact: no double rounds the cents.
Money LeadingAmount(const QString &text);
// The same number as a whole number, rounded half to even; clamped to the
// range of a 64-bit integer.
qint64 LeadingWhole(const QString &text);

} // namespace zt::settings
