#pragma once
// The codes an account or athlete row names from the club's lists: its
// facility and, for an athlete, its group, subgroup, SX group and SX
// subgroup. The account and athlete editors store a row only while the club
// still holds each code it names: inside the store's own transaction, a code
// that the row changes to (or that a new row names) and that the club no
// longer holds, deleted at another workstation after the editor offered it,
// refuses the store as the club's reference checks refuse a row
// (DbError of number dberr::ReferenceGone, naming the table and column).
// A code unchanged since the row was stored saves as it stands. One indexed
// read for each code that changes. Global Change checks the codes its
// filter names the same way.
#include <QString>

#include <array>
#include <optional>

namespace zt::db {
class Database;
}

namespace zt {

// Refuses a Family row whose facility `facility` the club does not hold;
// `stored` is the row's facility as stored (none when the row is new).
void RequireAccountCodes(db::Database &dataDb, const QString &facility, const std::optional<QString> &stored);

// The athlete's codes: facility, then group, subgroup, SX group and SX
// subgroup; `stored` the row's as stored (none when the row is new).
using AthleteCodes = std::array<QString, 5>;
void RequireAthleteCodes(db::Database &dataDb, const AthleteCodes &codes, const std::optional<AthleteCodes> &stored);

// The athlete's codes as stored. Throws DbError.
std::optional<AthleteCodes> StoredAthleteCodes(db::Database &dataDb, qint32 athNo);

} // namespace zt
