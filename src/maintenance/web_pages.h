#pragma once
// The web database "ZentallyWeb.db" of the program folder: the favourite
// sites of the built-in web browser in its one table tblWebPages (URL, the
// key, Text 100; Comment, the site's name, Text 50). Every value is bound.
#include <QList>
#include <QString>

namespace zt::maintenance {

inline constexpr char kWebDatabaseName[] = "ZentallyWeb.db";

// "<programFolder>/ZentallyWeb.db".
QString WebDatabasePath(const QString &programFolder);

// True when the web database holds tblWebPages (in any letter case), found
// as it is or just made (the file too when missing); false on any failure.
// Shows nothing; keeps no connection open.
bool CheckWebPagesDatabase(const QString &programFolder);

struct FavoriteSite
{
    QString url;
    QString comment;
};

// The favourites in the table's order.
QList<FavoriteSite> LoadFavorites(const QString &programFolder);
// Whether a favourite of that address exists (addresses compared as the table compares them).
bool IsFavorite(const QString &programFolder, const QString &url);
// Adds a favourite: the address cut to 100 characters, the name to 50.
// False when a favourite of that (cut) address exists already. Throws DbError.
bool AddFavorite(const QString &programFolder, const QString &url, const QString &comment);
// Deletes the favourite of that address; false when there was none. Throws DbError.
bool DeleteFavorite(const QString &programFolder, const QString &url);

} // namespace zt::maintenance
