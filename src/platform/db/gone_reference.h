#pragma once
// A write refused because a row names something the club no longer holds: a
// category, subcategory, account, facility, group, subgroup or invoice code
// deleted, perhaps at another workstation, after the window offered it. The
// club's reference checks (triggers on the referring columns) refuse such a
// write with the message "zt-gone:<table>:<column>:<value>", where the
// value is empty (or "-" for a negative key) since the engine's refusal
// carries only a fixed text. The layer throws it as a DbError of number
// dberr::ReferenceGone with that message as its description; the
// statement's writes (and, as the caller's transaction unwinds, all of its
// writes) are undone as for any other refusal.
#include "platform/db/db_error.h"

#include <QString>

#include <optional>

namespace zt::db {

// The start of the message of a refused reference.
inline constexpr const char *GoneReferencePrefix = "zt-gone:";

struct GoneReference
{
    QString table;  // the table written
    QString column; // its column that names the missing item
    QString value;  // the value written as the refusal gives it (often empty)
};

// The reference an error names, or nothing for any other error.
std::optional<GoneReference> goneReferenceOf(const DbError &error);

} // namespace zt::db

namespace zt {
using db::GoneReference;
using db::goneReferenceOf;
} // namespace zt
