/*
 * Keeps a list of texts free of duplicates, with the text itself as the key by which renames and
 * deletes find their row. Names are trimmed before they are compared or written. The duplicate
 * test folds case through foldcase, while the statements that look up, rename or delete a row use
 * NOCASE, which folds only A-Z.
 */
#include "transactions/description_store.h"

#include "platform/db/case_fold.h"
#include "platform/db/database.h"

#include <algorithm>

namespace zt {

namespace {

// Whether a description equal to `name` apart from letter case is stored;
// the table's index folds only A-Z, so the test folds by itself.
bool stored(db::Database &dataDb, const QString &name)
{
    return dataDb
        .scalar(QStringLiteral("SELECT 1 FROM Descriptions WHERE foldcase(desc_name) = foldcase(?) LIMIT 1"), {name})
        .isValid();
}

} // namespace

QStringList DescriptionList(db::Database &dataDb)
{
    QStringList names;
    // The query sets no order; the sort below does, and being stable it keeps names with equal
    // keys as the rows arrived.
    const db::ResultSet rs = dataDb.select(QStringLiteral("SELECT desc_name FROM Descriptions"));
    for (const QVariantList &row : rs.rows)
        names << row[0].toString();
    // By the capitalised key, as the list has always been read.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return db::upperCase(a) < db::upperCase(b); });
    return names;
}

QString DescriptionSaveMessage(DescriptionSave result)
{
    switch (result) {
    case DescriptionSave::Blank: return QStringLiteral("Descriptions cannot be blank.");
    case DescriptionSave::Duplicate: return QStringLiteral("This description already exists.");
    default: return {};
    }
}

DescriptionSave SaveDescription(db::Database &dataDb, bool adding, const QString &oldName, const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return DescriptionSave::Blank;
    if (adding) {
        if (stored(dataDb, text))
            return DescriptionSave::Duplicate;
        dataDb.execute(QStringLiteral("INSERT INTO Descriptions (desc_name) VALUES (?)"), {text});
        return DescriptionSave::Saved;
    }
    const QString old = oldName.trimmed();
    // This must come before the duplicate test, which would find the very row being renamed and
    // refuse it. Renaming "Dues" to "DUES" ends here, and the stored spelling stays.
    if (db::sameApartFromCase(text, old))
        return DescriptionSave::Unchanged;
    if (stored(dataDb, text))
        return DescriptionSave::Duplicate;
    const int changed = dataDb.execute(
        QStringLiteral("UPDATE Descriptions SET desc_name = ? WHERE desc_name = ? COLLATE NOCASE"), {text, old});
    // The UPDATE's own row count shows whether the old name was still there, so no separate lookup
    // is needed before it.
    return changed > 0 ? DescriptionSave::Saved : DescriptionSave::Gone;
}

std::optional<qint64> DescriptionRow(db::Database &dataDb, const QString &name)
{
    const QVariant row = dataDb.scalar(
        QStringLiteral("SELECT rowid FROM Descriptions WHERE desc_name = ? COLLATE NOCASE LIMIT 1"), {name.trimmed()});
    // Without this test a missing row would pass as row 0, which is what toLongLong gives for an
    // empty variant.
    if (!row.isValid() || row.isNull())
        return std::nullopt;
    return row.toLongLong();
}

std::optional<QString> DescriptionAt(db::Database &dataDb, qint64 row)
{
    const db::ResultSet rs = dataDb.select(QStringLiteral("SELECT desc_name FROM Descriptions WHERE rowid = ?"), {row});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.rows.first().value(0).toString();
}

bool DeleteDescription(db::Database &dataDb, const QString &name)
{
    const QString text = name.trimmed();
    // A blank name stops here, so it cannot match a row stored with an empty text.
    if (text.isEmpty())
        return false;
    return dataDb.execute(QStringLiteral("DELETE FROM Descriptions WHERE desc_name = ? COLLATE NOCASE"), {text}) > 0;
}

} // namespace zt
