#pragma once
// The prompt for the name of the club database a conversion makes.
#include <QString>

namespace zt {

// Asks "Change Database Name before Conversion" with `defaultName` until the
// answer is a usable name whose database does not exist in `dataFolder`
// yet. Gives the full path of the new database, or empty text when the user
// cancelled or answered nothing.
QString AskNewDatabasePath(const QString &defaultName, const QString &dataFolder);

} // namespace zt
