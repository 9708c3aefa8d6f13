/*
 * Keeps column names and values as two parallel lists and turns the names into INSERT and UPDATE
 * text with one ? per column. insertRow() and updateRows() pass the values to Database::execute()
 * in that same order, so position alone ties a value to its column. Names are quoted here, but the
 * where text enters the statement as given.
 */
#include "platform/db/field_values.h"

namespace zt::db {

namespace {

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The quoted columns, refusing a column named twice.
QStringList quotedColumns(const QString &table, const QStringList &columns)
{
    QStringList quoted;
    quoted.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Looks only at earlier columns, so each pair is compared once. FieldValues holds no
        // duplicates, but insertSql() and updateSql() also take plain lists.
        for (qsizetype j = 0; j < i; ++j)
            if (sameColumn(columns[i], columns[j]))
                throw DbError(
                    dberr::SyntaxError,
                    QStringLiteral("The field '%1' is named twice in a write to '%2'.").arg(columns[i], table));
        quoted << quoteIdent(columns[i]);
    }
    return quoted;
}

} // namespace

bool sameColumn(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    return true;
}

FieldValues::FieldValues(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[column, value] : values)
        set(column, value);
}

qsizetype FieldValues::indexOf(QStringView column) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (sameColumn(m_columns[i], column))
            return i;
    return -1;
}

void FieldValues::set(const QString &column, const QVariant &value)
{
    // Both lists must change together. Setting a to 1, b to 2, then A to 3 leaves columns a, b
    // with values 3, 2.
    const qsizetype at = indexOf(column);
    if (at >= 0) {
        m_values[at] = value;
        return;
    }
    m_columns.append(column);
    m_values.append(value);
}

QVariant FieldValues::value(QStringView column) const
{
    // An invalid result may also be a stored invalid QVariant (Null); contains() tells the two
    // apart.
    const qsizetype at = indexOf(column);
    return at < 0 ? QVariant() : m_values.at(at);
}

QString insertSql(const QString &table, const QStringList &columns)
{
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(table));
    // One arg() call fills all three markers in a single pass, so a %2 inside a table or column
    // name stays as it is.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoteIdent(table), quotedColumns(table, columns).join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

QString updateSql(const QString &table, const QStringList &columns, const QString &where)
{
    if (columns.isEmpty())
        throw DbError(dberr::SyntaxError, QStringLiteral("An update of '%1' names no field.").arg(table));
    QStringList sets = quotedColumns(table, columns);
    for (QString &s : sets)
        s += QStringLiteral(" = ?");
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteIdent(table), sets.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

qint64 insertRow(Database &db, const QString &table, const FieldValues &values)
{
    db.execute(insertSql(table, values.columns()), values.values());
    return db.lastInsertRowId();
}

int updateRows(Database &db, const QString &table, const FieldValues &values, const QString &where,
               const QVariantList &whereValues)
{
    if (values.isEmpty())
        return 0;
    // Plain ? marks are numbered from left to right: after two set columns, the first mark in the
    // where text takes parameter 3.
    return db.execute(updateSql(table, values.columns(), where), values.values() + whereValues);
}

} // namespace zt::db
