#pragma once
// The group, subgroup and school-year codes (GroupCodes): the list's query,
// saving one code with the carry of a changed code into the rows that use
// it, and deleting a code after clearing it everywhere.
#include "platform/db/database.h"

#include <QString>

#include <optional>

namespace zt {

// The captions of the five types in the list's filter and in its Type column.
QString groupTypeFilterCaption(int type); // "Groups", "Subgroups ", " SX Groups", ...; 5 "All"
QString groupTypeName(int type);          // "Group", "Subgroup", "SX Group", "SX Subgroup", "School Year"

// The list's rows (every field of GroupCodes): every code, or those of
// `typeFilter` (0 to 4; 5 all), in `sortOrder` (a field list of our own sort
// choices, never outside text). Throws DbError when the table cannot be read.
db::ResultSet ReadGroupCodeList(db::Database &dataDb, int typeFilter, const QString &sortOrder);

// One code as the editor hands it over.
struct GroupCodeInput
{
    QString code;        // as typed; stored trimmed
    QString description; // as typed; stored trimmed
    int type = -1;       // 0 to 4; -1 when no type is chosen
};

// What SaveGroupCode needs from the user.
struct GroupCodeEdit
{
    bool forEdit = false;
    qint32 key = 0;         // GroupCodes.CODE of the row edited
    QString oldCode;        // its code as loaded
    int oldType = 0;        // its type as loaded
    QString oldDescription; // its description as loaded
};

enum class GroupCodeCheck {
    Ok,
    NoType,        // "You must enter a Code Type"
    NoCode,        // "You must enter a Code"
    NoDescription, // "You must enter a Description"
    Duplicate,     // "That Code/Type combination already exists."
};

// The refusal text of a check, empty for Ok.
QString groupCodeCheckMessage(GroupCodeCheck check);

// Whether an edit changes the code (other than in letter case).
bool isGroupCodeChange(const GroupCodeEdit &edit, const GroupCodeInput &input);

// Checks an add or edit: a type, a code and a description, and for an add or
// any edit that changes the code or the type, that no other row holds the
// (code, type) pair (compared without regard to case). Throws DbError.
GroupCodeCheck CheckGroupCode(db::Database &dataDb, const GroupCodeEdit &edit, const GroupCodeInput &input);

// Writes a new row, or into the edited row (by its key) the code,
// description and type where they differ from those loaded, so that what
// another workstation stored meanwhile into the others stays; when the code
// changes, carries the old code to the new one within the columns of the
// type chosen for the row, which an edit may change together with the code
// (athletes; favourite filters and fee schedules where the type has them),
// all in one transaction. A change of the type alone carries nothing.
// Returns the row's key. Throws db::RowChangedError when the edited row is
// gone (deleted at another workstation), or when its code or type was
// changed both here and at another workstation since it was loaded (the
// carry would start from a code that no longer stands in the row); throws
// DbError. On a throw nothing has changed.
qint32 SaveGroupCode(db::Database &dataDb, const GroupCodeEdit &edit, const GroupCodeInput &input);

// The stored row of that key as the editor loads it (its code, type and
// description); nullopt when there is none. Throws DbError.
std::optional<GroupCodeEdit> ReadGroupCode(db::Database &dataDb, qint32 key);

// Clears the code wherever its type is used and deletes the row, in one
// transaction; also empties the in-memory favourite code of that type when it
// equals the code in capitals. Throws DbError; then nothing has changed.
void DeleteGroupCode(db::Database &dataDb, qint32 key, const QString &code, int type);

} // namespace zt
