#pragma once
// The club's own count of the changes to each checkbook account's rows: a
// table of the program's own (account -> count) moved by triggers on the
// checkbook transaction and split tables, in the same transaction as every
// insert, update or delete of a row, whichever workstation writes it. A row
// moved from one account to another moves the counts of both; a split
// written moves the count of its own account and of its row's account. A
// window that shows
// an account's rows asks that count whether they changed since it read them,
// at a cost that does not grow with the account or with the club's other
// writes.
#include <QtGlobal>

namespace zt::db {
class Database;
}

namespace zt {

// The name of the table of counts (an account without a row has count 0).
inline constexpr const char *ChkChangeCountsTable = "_zt_chk_changes";

// Makes the table and the triggers of those of the two tables the club has
// where they are missing; the counts start at 0. Nothing changes on a club
// that has them. Throws DbError.
void AddChkChangeCounts(db::Database &club);

// Whether the club keeps the counts: the table and every trigger (not a
// club opened read-only before they were all added). Throws DbError.
bool HasChkChangeCounts(db::Database &club);

// The count of changes to the account's rows as the club holds it, read in
// the caller's read (0 for an account no row was ever written to). Throws
// DbError (also where the club keeps no counts).
qint64 ChkChangeCount(db::Database &club, qint32 acctNo);

} // namespace zt
