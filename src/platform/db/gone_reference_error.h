#pragma once
// The error a store throws itself, before or inside its transaction, when it
// finds that an item it names is no longer in the club (a code its checks
// look up, or one that a filter of a change over many rows names): the same
// error the club's reference checks raise, so that every window meets one
// kind of refusal.
#include "platform/db/gone_reference.h"

namespace zt::db {

inline DbError GoneReferenceError(const QString &table, const QString &column, const QString &value)
{
    return DbError(dberr::ReferenceGone,
                   QLatin1String(GoneReferencePrefix) + table + QLatin1Char(':') + column + QLatin1Char(':') + value);
}

} // namespace zt::db
