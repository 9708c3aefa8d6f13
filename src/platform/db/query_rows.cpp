/*
 * Runs a SELECT, keeps its columns and rows in memory, and sends changes back to the table one row
 * at a time by key. The constructor settles the key column and ends in requery(), which fills the
 * rows and the key's position that the other methods depend on. Edits run their SQL first and
 * touch the held rows afterwards, so an exception from the database leaves the memory as it was.
 * Row numbers are positions in the held list: they shift after a removal and may mean other rows
 * after a requery.
 */
#include "platform/db/query_rows.h"

#include "platform/db/statement.h"

namespace zt::db {

// Only a reference to the database is kept, so it must outlive this object.
QueryRows::QueryRows(Database &db, const QString &table, const QString &sql, const QVariantList &params,
                     const QString &keyColumn)
    : m_db(db), m_table(table), m_sql(sql), m_params(params), m_keyColumn(keyColumn)
{
    if (m_keyColumn.isEmpty()) {
        m_keyColumn = QStringLiteral("rowid");
        for (const FieldDef &f : m_db.fields(table))
            if (f.autoIncrement)
                m_keyColumn = f.name;
    }
    requery();
}

void QueryRows::requery()
{
    // The result stays in a local until the key column is found, so a failed requery keeps the
    // earlier rows. The lookup must come before the moves, which empty the result.
    ResultSet rs = m_db.select(m_sql, m_params);
    const int key = rs.columnIndex(m_keyColumn);
    if (key < 0)
        throw DbError(
            dberr::NoSuchItem,
            QStringLiteral("Item not found in this collection: the key column '%1' is not selected.").arg(m_keyColumn));
    m_keyIndex = key;
    m_columns = std::move(rs.columns);
    m_rows = std::move(rs.rows);
}

int QueryRows::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryRows::value(int row, int column) const
{
    // Neither number is checked here: the caller passes a row and a column within the held result.
    return m_rows.at(row).at(column);
}

QVariant QueryRows::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(dberr::NoSuchItem, QStringLiteral("Item not found in this collection: %1").arg(column));
    return m_rows.at(row).at(c);
}

qint64 QueryRows::key(int row) const
{
    // A key that is Null or not a number reads as 0.
    return m_rows.at(row).at(m_keyIndex).toLongLong();
}

int QueryRows::rowOfKey(qint64 k) const
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (key(r) == k)
            return r;
    return -1;
}

void QueryRows::setValue(int row, const QString &column, const QVariant &value)
{
    // Names cannot be bound in SQL, so they are pasted in quoted, while the value and the key are
    // bound in the order of the two question marks.
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(dberr::NoSuchItem, QStringLiteral("Item not found in this collection: %1").arg(column));
    // The result column's own name is the table's field (an alias would not be).
    m_db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                     .arg(quoteIdent(m_table), quoteIdent(m_columns[c]),
                          m_keyColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("rowid")
                              : quoteIdent(m_keyColumn)),
                 {value, key(row)});
    // Keep what the table now holds (a Yes/No Null reads as its default, say).
    m_rows[row][c] = m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(quoteIdent(m_columns[c]), quoteIdent(m_table),
                                          m_keyColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0
                                              ? QStringLiteral("rowid")
                                              : quoteIdent(m_keyColumn)),
                                 {key(row)});
}

void QueryRows::removeRow(int row)
{
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                     .arg(quoteIdent(m_table),
                          m_keyColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("rowid")
                              : quoteIdent(m_keyColumn)),
                 {key(row)});
    // Later rows move up by one: after removing row 2, the old row 3 is row 2. Remove several from
    // the highest number down.
    m_rows.removeAt(row);
}

int QueryRows::findFirst(const Predicate &pred, int from) const
{
    // A negative start counts as 0 and one past the end gives -1. To go on after a hit at row 4,
    // pass 5.
    for (int r = std::max(0, from); r < m_rows.size(); ++r)
        if (pred(*this, r))
            return r;
    return -1;
}

int QueryRows::findFirst(const QString &column, const QVariant &value, int from) const
{
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(dberr::NoSuchItem, QStringLiteral("Item not found in this collection: %1").arg(column));
    const bool wantNull = !value.isValid() || value.isNull();
    return findFirst(
        [&](const QueryRows &rows, int r) {
            const QVariant &v = rows.m_rows[r][c];
            const bool isNull = !v.isValid() || v.isNull();
            // Null matches Null and nothing else, so a search for an empty text passes over Null
            // cells.
            if (wantNull || isNull)
                return wantNull && isNull;
            // One text side is enough for a text comparison: a stored integer 12 is found by the
            // text "12".
            if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
                return v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
            // Values that cannot be ordered against one another count as no match.
            return QVariant::compare(v, value) == QPartialOrdering::Equivalent;
        },
        from);
}

} // namespace zt::db
