#include "setup_lists/favorites_store.h"

#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"

namespace zt {

namespace {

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
        if (!editedName.isNull() && db::sameApartFromCase(row.name, editedName))
            continue;
        if (db::sameApartFromCase(row.name.trimmed(), name))
            return FavoriteCheck::Duplicate;
    }
    return FavoriteCheck::Ok;
}

QString StoreFavorite(db::Database &dataDb, const QString &editedName, const FavoriteRow &input, bool renameDefault)
{
    const QString name = input.name.trimmed();
    const QVariantList values = {name,
                                 input.group.trimmed(),
                                 input.subgroup.trimmed(),
                                 input.sxGroup.trimmed(),
                                 input.sxSubgroup.trimmed(),
                                 input.schoolYear.trimmed()};
    db::Transaction tx(dataDb);
    if (editedName.isNull()) {
        dataDb.execute(QStringLiteral("INSERT INTO \"FAVORITES\" (\"FavName\", \"FavGroup\", \"FavSubGr\", "
                                      "\"FavSXGroup\", \"FavSXSubGr\", \"FavClass\") VALUES (?, ?, ?, ?, ?, ?)"),
                       values);
    } else {
        dataDb.execute(QStringLiteral("UPDATE \"FAVORITES\" SET \"FavName\" = ?, \"FavGroup\" = ?, \"FavSubGr\" = ?, "
                                      "\"FavSXGroup\" = ?, \"FavSXSubGr\" = ?, \"FavClass\" = ? WHERE \"FavName\" = ?"),
                       values + QVariantList{editedName});
        if (renameDefault && name != editedName)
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
    const QVariant first = dataDb.scalar(QStringLiteral("SELECT MIN(rowid) FROM \"OPTIONS\""));
    if (first.isNull())
        dataDb.execute(QStringLiteral("INSERT INTO \"OPTIONS\" (\"Language\", \"Favorite\") VALUES (?, ?)"),
                       {QStringLiteral("English"), name});
    else
        dataDb.execute(QStringLiteral("UPDATE \"OPTIONS\" SET \"Favorite\" = ? WHERE rowid = ?"), {name, first});
    tx.commit();
}

} // namespace zt
