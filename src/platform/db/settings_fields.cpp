#include "platform/db/settings_fields.h"

#include "platform/db/database.h"
#include "platform/db/field_values.h"
#include "platform/db/row_image.h"

#include <QStringList>

#include <algorithm>

namespace zt::db {

FieldList EditedFields(const FieldList &loaded, const FieldList &now)
{
    FieldList edited;
    for (const auto &[field, value] : now) {
        const auto was = std::find_if(loaded.cbegin(), loaded.cend(),
                                      [&](const QPair<QString, QVariant> &f) { return sameColumn(f.first, field); });
        if (was == loaded.cend() || was->second.isNull() != value.isNull() || was->second != value)
            edited.append({field, value});
    }
    return edited;
}

QString FirstRowCondition(const QString &table)
{
    return QStringLiteral("rowid = (SELECT MIN(rowid) FROM %1)").arg(quoteIdent(table));
}

FieldValues ColumnsOf(const FieldList &values)
{
    FieldValues columns;
    for (const auto &[field, value] : values)
        columns.set(field, value);
    return columns;
}

int WriteFirstRow(Database &database, const QString &table, const FieldList &values)
{
    return updateRows(database, table, ColumnsOf(values), FirstRowCondition(table));
}

FieldList WriteEditedFields(Database &database, const QString &table, const FieldList &loaded, const FieldList &now)
{
    const FieldList edited = EditedFields(loaded, now);
    WriteFirstRow(database, table, edited);
    return edited;
}

FieldList WriteEditedRow(Database &database, const QString &table, const QString &where,
                         const QVariantList &whereValues, const FieldList &loaded, const FieldList &now)
{
    const FieldList edited = EditedFields(loaded, now);
    if (!edited.isEmpty() && updateRows(database, table, ColumnsOf(edited), where, whereValues) == 0)
        throw RowChangedError(true);
    return edited;
}

} // namespace zt::db
