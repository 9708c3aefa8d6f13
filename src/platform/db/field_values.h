#pragma once
// The columns an INSERT or UPDATE writes, with their values, and the SQL of
// those statements. Column names are keyed without regard to case, as the
// engine keys them: "facility_abbr" and "FACILITY_ABBR" are one column.
#include "platform/db/database.h"

#include <initializer_list>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace zt::db {

// Whether two column names name one column: equal apart from the case of the
// letters A-Z, the engine's own rule for identifiers.
bool sameColumn(QStringView a, QStringView b);

// Columns with their values, in the order each column was first set.
// Setting a column again, in any spelling, replaces its value and keeps its
// place and first spelling: the later value wins, as in a map keyed without
// regard to case.
class FieldValues
{
public:
    FieldValues() = default;
    FieldValues(std::initializer_list<std::pair<QString, QVariant>> values);

    void set(const QString &column, const QVariant &value);
    bool contains(QStringView column) const { return indexOf(column) >= 0; }
    // The value set for the column; an invalid QVariant when it is not set.
    QVariant value(QStringView column) const;

    const QStringList &columns() const { return m_columns; }
    const QVariantList &values() const { return m_values; }
    qsizetype size() const { return m_columns.size(); }
    bool isEmpty() const { return m_columns.isEmpty(); }

private:
    qsizetype indexOf(QStringView column) const;

    QStringList m_columns;
    QVariantList m_values;
};

// "INSERT INTO "table" ("a", "b") VALUES (?, ?)", or "... DEFAULT VALUES"
// without columns. Throws DbError 3075 when a column is named twice (in any
// case): the engine would keep one of the two values without a word.
QString insertSql(const QString &table, const QStringList &columns);
// "UPDATE "table" SET "a" = ?, "b" = ?" followed by " WHERE " and `where`
// when it is not empty. Throws 3075 for an empty column list or a column
// named twice.
QString updateSql(const QString &table, const QStringList &columns, const QString &where = {});

// Adds a row with the values; gives its rowid.
qint64 insertRow(Database &db, const QString &table, const FieldValues &values);
// Writes the values into the rows that `where` (with its own bound values
// after the columns' ones) selects; gives the count of rows changed. Nothing
// is run, and 0 given, when there are no values.
int updateRows(Database &db, const QString &table, const FieldValues &values, const QString &where,
               const QVariantList &whereValues = {});

} // namespace zt::db
