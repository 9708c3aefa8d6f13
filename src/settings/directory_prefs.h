#pragma once
// The favourite folders of the workstation (LocalOptions of the system
// database) in which the file choosers start: Import, Export, Backup and
// Restore To.
#include <QString>
#include <QStringList>

#include <optional>

namespace zt::db {
class Database;
}

namespace zt::settings {

// The four areas in order: their button captions and LocalOptions fields.
const QStringList &DirectoryAreaCaptions();
const QStringList &DirectoryAreaFields();

// The stored folders of the four areas (Null as empty text). Adds a row of
// defaults when LocalOptions has none. Throws DbError.
QStringList LoadFavoriteDirectories(db::Database &sysDb);

// Why `folder` cannot be stored for area `area`, or nullopt: a path longer
// than the field's 60 characters, and for Restore To (area 3) a folder the
// program cannot write to.
std::optional<QString> DirectoryProblem(int area, const QString &folder);

// Stores `folder` for `area`. Throws DbError.
void SaveFavoriteDirectory(db::Database &sysDb, int area, const QString &folder);

} // namespace zt::settings
