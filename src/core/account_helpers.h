#pragma once
// Helpers on single accounts (rows of Family): the current-balance buckets,
// the highest account number, and the registration address check.
#include "platform/db/money.h"

#include <QtGlobal>

namespace zt::db {
class Database;
}

namespace zt {

// Adds `amount` (a charge positive, a credit negative) to the current-balance
// bucket curbal_<bucket> of the account `familyNo`, a Null bucket counting
// as 0, with one atomic UPDATE. Call it inside the transaction that writes
// the posting, so that the two land together. An account that does not
// exist changes nothing. A bucket outside 1 to 5 (0 is an unknown invoice
// category) is refused with NumberedError 3265 before anything is written; a
// balance that would leave the range of an amount with NumberedError 6
// (overflow), the bucket unchanged.
void gUpdateBalances(db::Database &dataDb, qint32 familyNo, int bucket, Money amount);

// The highest account number (Family.acct_no) in use; 0 when there are no
// accounts. Throws DbError on failure.
qint32 GetLastAccountNumber(db::Database &dataDb);

// Whether the account `familyNo` may go on to registration: always when the
// registration body is not "USS"; otherwise only when its primary address,
// city, state, zip and home phone are all filled in. When one is missing and
// not `quiet`, says so in a message box. An unknown account gives false
// without a message. Throws DbError on failure.
bool CheckRegistrationAddress(db::Database &dataDb, qint32 familyNo, bool quiet);

// The message shown when the primary contact's address is incomplete.
QString RegistrationAddressMessage();

} // namespace zt
