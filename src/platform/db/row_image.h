#pragma once
// What an editor loaded, kept so that its save can tell whether another
// connection (another workstation) has changed the stored rows meanwhile.
// The image is the result of one or more queries as they ran when the
// editor loaded; check() runs them again, inside the save's own
// transaction, and compares every value. A save that finds the rows changed
// writes nothing: writing would silently put back what the other
// workstation saved.
#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace zt::db {

// Thrown by RowImage::check. gone() tells a row that no longer exists from
// one that holds other values.
class RowChangedError : public DbError
{
public:
    explicit RowChangedError(bool gone);
    bool gone() const { return m_gone; }

private:
    bool m_gone;
};

class RowImage
{
public:
    // Runs `sql` with `params` and keeps its rows as one part of the image.
    // The first part should read the edited row itself: when it then finds
    // no row at check time, the row is gone. Throws DbError.
    RowImage &take(Database &db, const QString &sql, const QVariantList &params = {});

    bool isEmpty() const { return m_parts.isEmpty(); }
    void clear() { m_parts.clear(); }

    // Runs every part again and throws RowChangedError when any gives other
    // rows or other values than it gave when taken. An empty image passes.
    // Call it after the save's transaction has begun, so that nothing can
    // change between the check and the write. Throws DbError when a part
    // cannot be read.
    void check(Database &db) const;

private:
    struct Part
    {
        QString sql;
        QVariantList params;
        QList<QVariantList> rows;
    };
    QList<Part> m_parts;
};

} // namespace zt::db
