#pragma once
// The rows of a SELECT held in memory for a grid: each row keeps the key of
// its row in the table it came from, so a changed cell or a deleted row is
// written back by key. Finds run over the held rows with a predicate.
#include "platform/db/database.h"

#include <functional>
#include <QVariant>

namespace zt::db {

class QueryRows
{
public:
    // Runs sql (a SELECT over table, with params bound) at once. keyColumn is
    // the result column that holds each row's key: the table's AutoNumber
    // field or "rowid" (which the SELECT must then name). Empty: the table's
    // AutoNumber field when it has one, else "rowid". Throws DbError, and
    // 3265 when the key column is not among the results.
    QueryRows(Database &db, const QString &table, const QString &sql, const QVariantList &params = {},
              const QString &keyColumn = {});

    QString table() const { return m_table; }
    QStringList columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // case-blind, -1 when absent
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const; // 3265 for an unknown column
    qint64 key(int row) const;
    // The row holding that key, or -1.
    int rowOfKey(qint64 key) const;

    // Writes one field of a row back to its table by key, then keeps the new
    // value in memory. Throws DbError on refusal (3163, 3022...), memory unchanged.
    void setValue(int row, const QString &column, const QVariant &value);
    // Deletes the row from its table by key and from memory.
    void removeRow(int row);

    // The first row at or after from for which pred holds, or -1.
    using Predicate = std::function<bool(const QueryRows &rows, int row)>;
    int findFirst(const Predicate &pred, int from = 0) const;
    // The first row whose column equals value (text compared case-blind,
    // as the old engine's criteria did), or -1.
    int findFirst(const QString &column, const QVariant &value, int from = 0) const;

    // Runs the SELECT again.
    void requery();

private:
    Database &m_db;
    QString m_table;
    QString m_sql;
    QVariantList m_params;
    QString m_keyColumn;
    int m_keyIndex = -1;
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace zt::db
