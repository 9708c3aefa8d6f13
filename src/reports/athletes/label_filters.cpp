/*
 * Narrows or marks the rows a builder has already put in RATHINFO, working directly on the table
 * in SQL. These functions must run after the builder has finished, because a new build empties the
 * table and takes their changes with it.
 */
#include "reports/athletes/label_filters.h"

#include "core/date_text.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::reports {

void FilterBirthdays(db::Database &work, int firstMonthDay, int lastMonthDay, bool includeBirthDate)
{
    db::Transaction tx(work);
    // A birthday becomes one number, so 15 March is 315 and passes a range of 301 to 331. The
    // first bound must not be above the last, or BETWEEN matches nothing and every row goes.
    work.execute(QStringLiteral("DELETE FROM \"RATHINFO\" WHERE BIRTH IS NULL OR "
                                "CAST(strftime('%m', BIRTH) AS INTEGER) * 100 + CAST(strftime('%d', BIRTH) AS INTEGER) "
                                "NOT BETWEEN ? AND ?"),
                 {firstMonthDay, lastMonthDay});
    if (includeBirthDate) {
        const db::ResultSet rows = work.select(QStringLiteral("SELECT rowid, BIRTH FROM \"RATHINFO\""));
        db::Statement update(work, QStringLiteral("UPDATE \"RATHINFO\" SET birth_label = ? WHERE rowid = ?"));
        for (const QVariantList &r : rows.rows) {
            update.bindAll(
                {QStringLiteral("Birthdate: ") + FormatShortDate(db::dateFromText(r.at(1).toString())), r.at(0)});
            update.execute();
        }
    }
    tx.commit();
}

bool HasSomeAddresses(db::Database &work)
{
    // Null and blank text count as missing, and one filled row is enough.
    return work.scalar(QStringLiteral("SELECT COUNT(*) FROM \"RATHINFO\" WHERE TRIM(COALESCE(MAILTO, '')) <> '' "
                                      "OR TRIM(COALESCE(ADDR, '')) <> '' OR TRIM(COALESCE(ADDR2, '')) <> ''"))
               .toLongLong()
        > 0;
}

void SetAllLabelsIncluded(db::Database &work, bool included)
{
    work.execute(QStringLiteral("UPDATE \"RATHINFO\" SET yes_include = ?"), {included});
}

bool KeepIncludedLabels(db::Database &work)
{
    // Counting first keeps a run with nothing ticked from emptying the table.
    if (work.scalar(QStringLiteral("SELECT COUNT(*) FROM \"RATHINFO\" WHERE yes_include")).toLongLong() == 0)
        return false;
    work.execute(QStringLiteral("DELETE FROM \"RATHINFO\" WHERE NOT yes_include"));
    return true;
}

} // namespace zt::reports
