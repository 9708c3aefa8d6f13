/*
 * Reads, checks and writes the rows of FAVORITES, and keeps the default's name in OPTIONS in step
 * when the default is renamed. A caller runs CheckFavorite first, shows favoriteCheckMessage on a
 * refusal, and calls StoreFavorite only after Ok, since StoreFavorite itself tests neither blank
 * names nor duplicates. No state is held here: each function works on the database passed in, and
 * a rename reaches OPTIONS through WriteDefaultFavorite.
 */
#include "setup_lists/favorites_store.h"

#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/settings_fields.h"
#include "platform/db/transaction.h"

namespace zt {

namespace {

// LoadFavoriteList reads these columns by position into FavoriteRow, so their order must match the
// order of that struct's members.
const QString kSelectFavorites = QStringLiteral(
    "SELECT \"FavName\", \"FavGroup\", \"FavSubGr\", \"FavSXGroup\", \"FavSXSubGr\", \"FavClass\" FROM \"FAVORITES\" "
    "ORDER BY \"FavName\"");

} // namespace

QList<FavoriteRow> LoadFavoriteList(db::Database &dataDb)
{
    QList<FavoriteRow> list;
    for (const QVariantList &row : dataDb.select(kSelectFavorites).rows)
        list.append({row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString(), row[4].toString(),
                     row[5].toString()});
    return list;
}

QString favoriteCheckMessage(FavoriteCheck check)
{
    switch (check) {
    case FavoriteCheck::NoName: return QStringLiteral("You must enter a name for this Favorite");
    case FavoriteCheck::Quotes: return QStringLiteral("No quote marks are allowed in the Favorite Name");
    case FavoriteCheck::Duplicate: return QStringLiteral("This Filter name already exists.  Please choose another.");
    case FavoriteCheck::Ok: break;
    }
    return {};
}

FavoriteCheck CheckFavorite(db::Database &dataDb, const QString &editedName, const QString &typedName)
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return FavoriteCheck::NoName;
    if (name.contains(QLatin1Char('\'')) || name.contains(QLatin1Char('"')))
        return FavoriteCheck::Quotes;
    // The edited row itself is passed over, so that an edit keeping its name
    // (or changing only its letter case) is not refused.
    for (const FavoriteRow &row : LoadFavoriteList(dataDb)) {
        // isNull, not isEmpty, marks an add: an empty but non-null name still counts as an edited
        // row.
        if (!editedName.isNull() && db::sameApartFromCase(row.name, editedName))
            continue;
        // The stored name is trimmed here as well, so a row holding " Boys " refuses a new "boys".
        if (db::sameApartFromCase(row.name.trimmed(), name))
            return FavoriteCheck::Duplicate;
    }
    return FavoriteCheck::Ok;
}

QString StoreFavorite(db::Database &dataDb, const FavoriteRow *loaded, const FavoriteRow &input, bool renameDefault)
{
    // The fields as the row stores them.
    const auto fields = [](const FavoriteRow &f) {
        // Both the loaded and the new values pass through this trimming, so blanks around a stored
        // value do not by themselves count as a change.
        return db::FieldList{{QStringLiteral("FavName"), f.name.trimmed()},
                             {QStringLiteral("FavGroup"), f.group.trimmed()},
                             {QStringLiteral("FavSubGr"), f.subgroup.trimmed()},
                             {QStringLiteral("FavSXGroup"), f.sxGroup.trimmed()},
                             {QStringLiteral("FavSXSubGr"), f.sxSubgroup.trimmed()},
                             {QStringLiteral("FavClass"), f.schoolYear.trimmed()}};
    };
    const QString name = input.name.trimmed();
    db::Transaction tx(dataDb);
    if (!loaded) {
        QVariantList values;
        for (const auto &field : fields(input))
            values << field.second;
        dataDb.execute(QStringLiteral("INSERT INTO \"FAVORITES\" (\"FavName\", \"FavGroup\", \"FavSubGr\", "
                                      "\"FavSXGroup\", \"FavSXSubGr\", \"FavClass\") VALUES (?, ?, ?, ?, ?, ?)"),
                       values);
    } else {
        // The row is sought by the untrimmed loaded name, in exact letter case, although the field
        // lists hold trimmed names.
        db::WriteEditedRow(dataDb, QStringLiteral("FAVORITES"), QStringLiteral("\"FavName\" = ? COLLATE BINARY"),
                           {loaded->name}, fields(*loaded), fields(input));
        // This comparison minds letter case, so a rename from "boys" to "Boys" also reaches
        // OPTIONS, where the old spelling would otherwise remain.
        if (renameDefault && name != loaded->name.trimmed())
            WriteDefaultFavorite(dataDb, name);
    }
    tx.commit();
    return name;
}

void DeleteFavorite(db::Database &dataDb, const QString &name)
{
    dataDb.execute(QStringLiteral("DELETE FROM \"FAVORITES\" WHERE \"FavName\" = ?"), {name});
}

void WriteDefaultFavorite(db::Database &dataDb, const QString &name)
{
    db::Transaction tx(dataDb);
    // MIN over an empty table still gives one row holding NULL, so a null result means that
    // OPTIONS has no row yet.
    const QVariant first = dataDb.scalar(QStringLiteral("SELECT MIN(rowid) FROM \"OPTIONS\""));
    if (first.isNull())
        dataDb.execute(QStringLiteral("INSERT INTO \"OPTIONS\" (\"Language\", \"Favorite\") VALUES (?, ?)"),
                       {QStringLiteral("English"), name});
    else
        dataDb.execute(QStringLiteral("UPDATE \"OPTIONS\" SET \"Favorite\" = ? WHERE rowid = ?"), {name, first});
    tx.commit();
}

} // namespace zt
