#pragma once
// Group codes are referred to by their text from the athletes, the favourite
// filters and the standard fee schedule. These keep those references and the
// GroupCodes table in step.
#include <QString>

namespace zt::db {
class Database;
}

namespace zt {

// Carries a changed group code into every table that holds it, by group type
// (0 group, 1 subgroup, 2 roster-program group, 3 roster-program subgroup,
// 4 school year): AthleteZT always, FAVORITES for types 0, 1 and 4,
// GroupPayCodes for types 0 and 1. An empty newCode clears the references
// (to empty text). Rows match the old code without regard to case. All
// changes land in one transaction or none; GroupCodes itself is not
// touched. A failure goes to the error reporter ("basUtil.UpdateCodes"),
// whose answer may retry the whole change. Returns whether it landed.
bool UpdateCodes(db::Database &dataDb, int groupType, const QString &oldCode, const QString &newCode);

// The statements of UpdateCodes without its transaction and reporter, for a
// caller that writes the code's own row in the same transaction. Throws
// DbError on failure; an unknown type changes nothing.
void CarryGroupCode(db::Database &dataDb, int groupType, const QString &oldCode, const QString &newCode);

// Adds the group code of that type when the in-memory group list does not
// know it (or knows it with a blank description), with `description`, and
// reloads the group list. An empty code does nothing. Throws DbError on
// failure (a code too long, a duplicate key); the list is then not reloaded.
void EnsureGroupCode(db::Database &dataDb, const QString &code, const QString &description, int groupType);

// Writes one new GroupCodes row unconditionally. Throws DbError on failure.
void AddGroupCode(db::Database &dataDb, const QString &code, const QString &description, int groupType);

} // namespace zt
