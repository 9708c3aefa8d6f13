#pragma once
// Rows of a staging table read by field name: a field the DOS table lacks
// reads as Null, like a field the DOS program left blank.
#include "platform/db/statement.h"

#include <QHash>

#include <cstring>

namespace zt::dos {

class StagingRows
{
public:
    StagingRows(db::Database &db, const QString &sql) : m_stmt(db, sql) { }
    StagingRows &bind(int position, const QVariant &v)
    {
        m_stmt.bind(position, v);
        return *this;
    }
    bool next() { return m_stmt.next(); }
    void reset() { m_stmt.reset(); }
    QVariant operator[](const char *field) { return value(column(field)); }

    // The position of a field in the rows; -1 when the table lacks it.
    int column(const char *field)
    {
        // Looked up through a view of the name: a copy of it is made only
        // the first time.
        auto it = m_columns.constFind(QByteArray::fromRawData(field, qsizetype(std::strlen(field))));
        if (it == m_columns.constEnd())
            it = m_columns.insert(QByteArray(field), m_stmt.columnIndex(QString::fromLatin1(field)));
        return *it;
    }
    // The field at a position of column(); Null for -1.
    QVariant value(int column) const { return column < 0 ? QVariant() : m_stmt.value(column); }
    // The current row as the engine holds it, for reads without a QVariant.
    sqlite3_stmt *handle() const { return m_stmt.handle(); }

private:
    db::Statement m_stmt;
    QHash<QByteArray, int> m_columns;
};

} // namespace zt::dos
