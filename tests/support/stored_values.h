#pragma once
// Over-long stored values for the editors' load-and-OK checks: every Text
// column of a row filled to the width the column holds, a snapshot of a row,
// and the columns that differ between two snapshots. An editor that shows a
// stored value cut (a box's typing limit narrower than its column) writes
// the cut text back on OK; comparing the row before and after shows it.
#include "platform/db/database.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

namespace zt::test {

// A text of `width` characters that shows where it was cut: "ABCDEFGHIJ0123...".
inline QString FullWidthText(int width)
{
    static const QString pattern = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz");
    QString text;
    while (text.size() < width)
        text += pattern;
    return text.left(width);
}

// Every column of the row whose `keyField` is `key`.
inline QMap<QString, QVariant> RowValues(db::Database &database, const QString &table, const QString &keyField,
                                         const QVariant &key)
{
    const db::ResultSet rs = database.select(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(db::quoteIdent(table), db::quoteIdent(keyField)), {key});
    QMap<QString, QVariant> row;
    if (rs.isEmpty())
        return row;
    for (int c = 0; c < rs.columns.size(); ++c)
        row.insert(rs.columns.at(c), rs.rows.first().at(c));
    return row;
}

// Sets each Text column of the row (but those in `skip`, compared without
// regard to case) to FullWidthText of the column's width.
inline void FillTextColumnsToWidth(db::Database &database, const QString &table, const QString &keyField,
                                   const QVariant &key, const QStringList &skip = {})
{
    for (const db::FieldDef &field : database.fields(table)) {
        if (field.type != db::JetType::Text || field.size <= 0 || skip.contains(field.name, Qt::CaseInsensitive))
            continue;
        database.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                             .arg(db::quoteIdent(table), db::quoteIdent(field.name), db::quoteIdent(keyField)),
                         {FullWidthText(field.size), key});
    }
}

// "column: before -> after" for each column whose value changed.
inline QStringList ChangedColumns(const QMap<QString, QVariant> &before, const QMap<QString, QVariant> &after,
                                  const QStringList &ignore = {})
{
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (ignore.contains(it.key(), Qt::CaseInsensitive))
            continue;
        const QVariant now = after.value(it.key());
        if (now != it.value() || now.isNull() != it.value().isNull())
            changed << it.key() + QStringLiteral(": ") + it.value().toString() + QStringLiteral(" -> ")
                    + now.toString();
    }
    return changed;
}

} // namespace zt::test
