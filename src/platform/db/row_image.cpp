/*
 * Keeps query results and later compares them with a fresh run of the same queries. take() adds a
 * part, and check() goes through the parts in order and throws at the first difference. Rows are
 * compared by position, so a query that gives several rows needs a fixed order.
 */
#include "platform/db/row_image.h"

namespace zt::db {

namespace {

// Values compare by kind and content: an integer and a text that read the
// same are still different stored values.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // The type is tested too because == alone calls the integer 1 and the real 1.0 equal.
    return a.typeId() == b.typeId() && a == b;
}

bool sameRows(const QList<QVariantList> &a, const QList<QVariantList> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (qsizetype c = 0; c < a[r].size(); ++c)
            if (!sameValue(a[r][c], b[r][c]))
                return false;
    }
    return true;
}

} // namespace

RowChangedError::RowChangedError(bool gone)
    : DbError(dberr::DataChanged,
              gone ? QStringLiteral("The record was deleted by another user since it was read.")
                   : QStringLiteral("The record was changed by another user since it was read.")),
      m_gone(gone)
{ }

RowImage &RowImage::take(Database &db, const QString &sql, const QVariantList &params)
{
    m_parts.append(Part{sql, params, db.select(sql, params).rows});
    return *this;
}

void RowImage::check(Database &db) const
{
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts[i];
        const QList<QVariantList> now = db.select(part.sql, part.params).rows;
        if (sameRows(part.rows, now))
            continue;
        // Only the first part can report a deleted row: one row then and none now. A later part
        // that lost its rows counts as changed.
        throw RowChangedError(i == 0 && !part.rows.isEmpty() && now.isEmpty());
    }
}

} // namespace zt::db
