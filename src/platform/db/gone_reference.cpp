/*
 * Splits the message of a refused reference back into its three parts, the reverse of
 * GoneReferenceError().
 */
#include "platform/db/gone_reference.h"

namespace zt::db {

std::optional<GoneReference> goneReferenceOf(const DbError &error)
{
    if (error.number() != dberr::ReferenceGone)
        return std::nullopt;
    const QString text = error.description();
    const QLatin1String prefix(GoneReferencePrefix);
    // The prefix may stand anywhere; text before it is skipped.
    const qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return std::nullopt;
    // Table and column names hold no colon; the value may.
    const QString rest = text.mid(at + prefix.size());
    const qsizetype first = rest.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : rest.indexOf(QLatin1Char(':'), first + 1);
    // An empty value still counts: "zt-gone:t:c:" gives t, c and an empty value, while
    // "zt-gone:t:c" gives nothing.
    if (second < 0)
        return std::nullopt;
    return GoneReference{rest.left(first), rest.mid(first + 1, second - first - 1), rest.mid(second + 1)};
}

} // namespace zt::db
