#pragma once
// The favourite filters (FAVORITES): named sets of up to five athlete codes,
// one of which OPTIONS.Favorite names as the default. Reading the list,
// checking and storing one favourite, deleting one, and writing the default's
// name.
#include <QList>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt {

// One row of FAVORITES; an empty code does not filter.
struct FavoriteRow
{
    QString name;       // FavName
    QString group;      // FavGroup, GroupCodes type 0
    QString subgroup;   // FavSubGr, type 1
    QString sxGroup;    // FavSXGroup, type 2
    QString sxSubgroup; // FavSXSubGr, type 3
    QString schoolYear; // FavClass, type 4
    bool operator==(const FavoriteRow &) const = default;
};

// Every favourite in name order. Throws DbError.
QList<FavoriteRow> LoadFavoriteList(db::Database &dataDb);

enum class FavoriteCheck {
    Ok,
    NoName,    // "You must enter a name for this Favorite"
    Quotes,    // "No quote marks are allowed in the Favorite Name"
    Duplicate, // "This Filter name already exists.  Please choose another."
};

// The refusal text of a check, empty for Ok.
QString favoriteCheckMessage(FavoriteCheck check);

// Checks a favourite about to be stored: a name that is not blank, holds no
// apostrophe or double quote, and that no other favourite has (compared
// trimmed and without regard to case). `editedName` is the stored name of the
// row being edited, which the test passes over; null for an add. Throws DbError.
FavoriteCheck CheckFavorite(db::Database &dataDb, const QString &editedName, const QString &typedName);

// Stores the favourite with its name and codes trimmed: a new row when
// `loaded` is null; else, into the row named exactly loaded->name, only the
// name and codes that differ from `loaded` (the favourite as the window
// showed it when its edit began), so that what another workstation stored
// meanwhile into the others stays. When `renameDefault` is set and the name
// changes, OPTIONS.Favorite takes the new name in the same transaction.
// Returns the stored name. Throws db::RowChangedError (gone) when there was
// something to store and no row has that name (deleted or renamed at another
// workstation), and DbError; then nothing has changed.
QString StoreFavorite(db::Database &dataDb, const FavoriteRow *loaded, const FavoriteRow &input, bool renameDefault);

// Deletes the favourite of that name. Throws DbError.
void DeleteFavorite(db::Database &dataDb, const QString &name);

// Writes `name` into Favorite of the first OPTIONS row, adding the row first
// when the table has none. Throws DbError.
void WriteDefaultFavorite(db::Database &dataDb, const QString &name);

} // namespace zt
