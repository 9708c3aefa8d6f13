#pragma once
// Running and ending balances of a checkbook account. Each register row keeps
// the balance after it (ChkTrans.check_balance) and the account keeps the
// balance after its last row (ChkAccount.cur_balance). The register's order
// is check_date, check_number, check_desc, then the row's key, so rows equal
// in all three keep one order here and in the register window.
#include "platform/db/database.h"
#include "platform/db/money.h"

namespace zt::checkbook {

// The register order as an ORDER BY clause.
inline constexpr const char *RegisterOrder = "check_date, check_number, check_desc, splittran_ptr";

// Recomputes the running balances of the account's rows, from the first row
// (startKey 0, or a key that is not the account's) or from row startKey on,
// taking the stored balance of the row before it, and stores the ending
// balance in the account's row when it exists. A credit counts when above 0,
// a debit likewise. Runs in one transaction; throws DbError.
void gUpdateChkRegBalances(db::Database &club, qint32 acctNo, qint32 startKey = 0);

// Stores the ending balance of an account; nothing when it does not exist.
void gUpdateChkAcctEndBal(db::Database &club, qint32 acctNo, Money endingBalance);

} // namespace zt::checkbook
