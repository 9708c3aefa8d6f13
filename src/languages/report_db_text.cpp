/*
 * Fetches one caption from the first row of a report table, giving back the caller's English text
 * whenever the database, the row or the text is lacking.
 */
#include "languages/report_db_text.h"

#include "platform/db/database.h"
#include "platform/db/db_error.h"

namespace zt::lang {

QString ReportDbText(db::Database *reportDb, const QString &table, const QString &column, const QString &english)
{
    if (!reportDb)
        return english;
    try {
        // Names of tables and columns cannot be bound as parameters, so both go in quoted.
        const QString text = reportDb
                                 ->scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                                              .arg(db::quoteIdent(column), db::quoteIdent(table)))
                                 .toString()
                                 .trimmed();
        if (!text.isEmpty())
            return text;
    } catch (const DbError &) {
        // No such table or column: the English text stands.
    }
    return english;
}

} // namespace zt::lang
