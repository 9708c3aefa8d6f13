#include "platform/db/rows_after.h"

namespace zt::db {

QString RowsAfter(const QStringList &columns, const QVariantList &last, QVariantList &params)
{
    if (last.isEmpty() || last.size() != columns.size())
        return {};
    bool anyNull = false;
    for (const QVariant &v : last)
        anyNull = anyNull || !v.isValid() || v.isNull();
    if (!anyNull) {
        // A row value: SQLite walks an index on these columns from there.
        // A row with a Null among them sorts before every value and is
        // rightly left out by the comparison.
        params << last;
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QStringLiteral(") > (")
            + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // Spelled out, column by column: after a Null comes every value.
    QString condition;
    QVariantList values;
    const qsizetype n = columns.size();
    condition = columns[n - 1] + QStringLiteral(" > ?");
    values << last[n - 1];
    for (qsizetype i = n - 2; i >= 0; --i) {
        const bool null = !last[i].isValid() || last[i].isNull();
        QVariantList here;
        QString greater = null ? columns[i] + QStringLiteral(" IS NOT NULL") : columns[i] + QStringLiteral(" > ?");
        QString equal = null ? columns[i] + QStringLiteral(" IS NULL") : columns[i] + QStringLiteral(" = ?");
        if (!null)
            here << last[i] << last[i];
        condition = QLatin1Char('(') + greater + QStringLiteral(" OR (") + equal + QStringLiteral(" AND ") + condition
            + QStringLiteral("))");
        values = here + values;
    }
    params << values;
    return condition;
}

} // namespace zt::db
