#pragma once
// The canned transaction descriptions of the table Descriptions: the list
// the description window shows, and the add, edit and delete rules.
#include <QString>
#include <QStringList>

#include <optional>

namespace zt::db {
class Database;
}

namespace zt {

// The stored descriptions in alphabetical order, letter case ignored.
// Throws DbError.
QStringList DescriptionList(db::Database &dataDb);

enum class DescriptionSave {
    Saved,     // a row was added or changed
    Unchanged, // nothing to write (same text but for case or blanks)
    Blank,     // "Descriptions cannot be blank."
    Duplicate, // "This description already exists."
    Gone,      // the row renamed is no longer stored (deleted or renamed at another workstation): nothing written
};

// The message of a refused save; empty for Saved, Unchanged and Gone (whose
// message is the row-gone message of the window).
QString DescriptionSaveMessage(DescriptionSave result);

// Adds `typed` (adding) or renames `oldName` to it, trimmed. A text that
// differs from a stored one only in letter case is a duplicate. Throws DbError.
DescriptionSave SaveDescription(db::Database &dataDb, bool adding, const QString &oldName, const QString &typed);

// The row that holds the description `name` (trimmed, letter case ignored),
// kept by an editor as it opens so that a save that no longer finds the
// name can tell a description renamed at another workstation from one
// deleted there; nullopt when none holds it. Throws DbError.
std::optional<qint64> DescriptionRow(db::Database &dataDb, const QString &name);

// The description the row `row` holds now; nullopt when the row is gone.
// Throws DbError.
std::optional<QString> DescriptionAt(db::Database &dataDb, qint64 row);

// Deletes the description `name` (trimmed); false when it is not stored.
// Throws DbError.
bool DeleteDescription(db::Database &dataDb, const QString &name);

} // namespace zt
