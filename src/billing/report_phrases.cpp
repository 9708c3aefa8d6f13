/*
 * Looks up one caption at a time and falls back to the English text. The empty catch is
 * deliberate: a failed query costs the translation, not the caller's work.
 */
#include "billing/report_phrases.h"

#include "platform/db/database.h"
#include "platform/db/db_error.h"

namespace zt::billing {

QString ReportPhrase(db::Database *rpt, const QString &column, const QString &english)
{
    if (!rpt)
        return english;
    try {
        const QString text =
            rpt->scalar(QStringLiteral("SELECT %1 FROM \"Phrases\" LIMIT 1").arg(db::quoteIdent(column)))
                .toString()
                .trimmed();
        if (!text.isEmpty())
            return text;
    } catch (const DbError &) {
    }
    return english;
}

} // namespace zt::billing
