#include "platform/db/settings_fields.h"

#include "platform/db/database.h"

#include <QStringList>

#include <algorithm>

namespace zt::db {

FieldValues EditedFields(const FieldValues &loaded, const FieldValues &now)
{
    FieldValues edited;
    for (const auto &[field, value] : now) {
        const auto was = std::find_if(loaded.cbegin(), loaded.cend(), [&](const QPair<QString, QVariant> &f) {
            return f.first.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (was == loaded.cend() || was->second.isNull() != value.isNull() || was->second != value)
            edited.append({field, value});
    }
    return edited;
}

int WriteFirstRow(Database &database, const QString &table, const FieldValues &values)
{
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (const auto &[field, value] : values) {
        sets << quoteIdent(field) + QStringLiteral(" = ?");
        params << value;
    }
    const QString quoted = quoteIdent(table);
    return database.execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT MIN(rowid) FROM %1)")
                                .arg(quoted, sets.join(QStringLiteral(", "))),
                            params);
}

FieldValues WriteEditedFields(Database &database, const QString &table, const FieldValues &loaded,
                              const FieldValues &now)
{
    const FieldValues edited = EditedFields(loaded, now);
    WriteFirstRow(database, table, edited);
    return edited;
}

} // namespace zt::db
