/*
 * Finds which fields of a shared row were edited and writes just those in one UPDATE. A window
 * that proposes values calls LoadedCopy as it loads and later passes that copy as loaded, with the
 * untouched values as shown. The save then runs EditedFields, lets KeepStoredOverProposals drop
 * what another workstation has filled, and hands the rest to WriteFirstRow. List records take the
 * shorter path through WriteEditedRow.
 */
#include "platform/db/settings_fields.h"

#include "platform/db/database.h"
#include "platform/db/field_values.h"
#include "platform/db/row_image.h"
#include "platform/db/statement.h"

#include <QStringList>

#include <algorithm>

namespace zt::db {

FieldList EditedFields(const FieldList &loaded, const FieldList &now)
{
    FieldList edited;
    for (const auto &[field, value] : now) {
        const auto was = std::find_if(loaded.cbegin(), loaded.cend(),
                                      [&](const QPair<QString, QVariant> &f) { return sameColumn(f.first, field); });
        // Nullness is compared apart from the value, so a field that becomes Null, or stops being
        // Null, counts as edited whatever == makes of the two.
        if (was == loaded.cend() || was->second.isNull() != value.isNull() || was->second != value)
            edited.append({field, value});
    }
    return edited;
}

QString FirstRowCondition(const QString &table)
{
    // With rowids 3 and 7 this picks 3. In an empty table MIN gives Null, which equals no rowid,
    // so no row matches.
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

namespace {

// The pointer leads into the list passed in and holds only while that list lives unchanged.
const QVariant *valueOf(const FieldList &fields, const QString &field)
{
    for (const auto &f : fields)
        if (sameColumn(f.first, field))
            return &f.second;
    return nullptr;
}

// The stored values of `fields` in the table's first row.
ResultSet storedFirstRow(Database &database, const QString &table, const QStringList &fields)
{
    QStringList columns;
    for (const QString &field : fields)
        columns << quoteIdent(field);
    // The result columns stand in the order of the fields asked for, and both callers read them by
    // that position.
    return database.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                               .arg(columns.join(QStringLiteral(", ")), quoteIdent(table), FirstRowCondition(table)));
}

// Null, blank text or no date.
bool isEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    // A number 0 or a false is a real value, not an empty one.
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString().trimmed().isEmpty();
    case QMetaType::QDate: return !value.toDate().isValid();
    case QMetaType::QDateTime: return !value.toDateTime().isValid();
    default: return false;
    }
}

} // namespace

FieldList KeepStoredOverProposals(Database &database, const QString &table, const FieldList &edited,
                                  const FieldList &loaded, const FieldList &shown)
{
    FieldList kept;
    QStringList proposals;
    for (const auto &[field, value] : edited) {
        const QVariant *was = valueOf(loaded, field);
        const QVariant *showed = valueOf(shown, field);
        // A proposal was empty when loaded, is filled now and still equals what was shown. With
        // nothing stored and 25 shown, an untouched 25 is a proposal, while a typed 26 is the
        // user's own and gets written in any case.
        if (was && showed && isEmptyValue(*was) && !isEmptyValue(value) && *showed == value)
            proposals << field;
    }
    if (proposals.isEmpty())
        return edited;
    const ResultSet rs = storedFirstRow(database, table, proposals);
    for (const auto &[field, value] : edited) {
        const qsizetype at = proposals.indexOf(field);
        // The position in proposals is also the column in the result. When the table has no row
        // there is nothing to protect, and the field is kept.
        if (at >= 0 && !rs.isEmpty() && !isEmptyValue(rs.rows.first().at(at)))
            continue; // stored meanwhile at another workstation
        kept.append({field, value});
    }
    return kept;
}

FieldList LoadedCopy(Database &database, const QString &table, const FieldList &shown)
{
    FieldList loaded = shown;
    QStringList fields;
    for (const auto &field : shown)
        fields << field.first;
    if (fields.isEmpty())
        return loaded;
    const ResultSet rs = storedFirstRow(database, table, fields);
    if (rs.isEmpty())
        return loaded;
    // Column i belongs to loaded[i], because the names were gathered from the same list in the
    // same order.
    for (int i = 0; i < loaded.size(); ++i) {
        const QVariant &stored = rs.rows.first().at(i);
        if (isEmptyValue(stored)) {
            // When both sides are empty the shown value stays, so that blank text against a stored
            // Null does not look like an edit.
            if (!isEmptyValue(loaded[i].second))
                loaded[i].second = QVariant();
        } else if (loaded[i].second.typeId() == QMetaType::QDate) {
            // A date the window does not take (one before the range its box
            // offers) shows as another of its own: the copy holds the stored
            // date, so that the save stores the one shown.
            const QDate was = dateFromText(stored.toString());
            // If the stored text gives no valid date while the window shows one, the copy holds
            // the raw value. That differs from the date shown, so the save replaces it.
            if (was != loaded[i].second.toDate())
                loaded[i].second = was.isValid() ? QVariant(was) : stored;
        }
    }
    return loaded;
}

FieldList WriteEditedFields(Database &database, const QString &table, const FieldList &loaded, const FieldList &now,
                            const FieldList &shown)
{
    // The returned list is what was written, without the dropped proposals.
    const FieldList edited = KeepStoredOverProposals(database, table, EditedFields(loaded, now), loaded, shown);
    WriteFirstRow(database, table, edited);
    return edited;
}

FieldList WriteEditedRow(Database &database, const QString &table, const QString &where,
                         const QVariantList &whereValues, const FieldList &loaded, const FieldList &now)
{
    const FieldList edited = EditedFields(loaded, now);
    // The empty test comes first so that a save without edits is not mistaken for a deleted row.
    if (!edited.isEmpty() && updateRows(database, table, ColumnsOf(edited), where, whereValues) == 0)
        throw RowChangedError(true);
    return edited;
}

} // namespace zt::db
