#pragma once
// The stored balances of one account that the balances editor corrects:
// previous balances with the close-out date (mode "C") or day-one balances
// with the start date (mode "H").
#include "platform/db/money.h"

#include <QDate>

#include <array>

namespace zt::db {
class Database;
}

namespace zt {

struct StoredBalances
{
    bool found = false;             // the account exists
    std::array<Money, 5> edited{};  // prevbal_n (mode "C") or prevbaldayone_n (mode "H"); Null as 0
    std::array<Money, 5> current{}; // curbal_n (mode "C" only); Null as 0
    QDate date;                     // closeout_date or start_date; invalid when Null
};

// Reads the account's balances for mode 'C' or 'H'. Throws DbError.
StoredBalances LoadStoredBalances(db::Database &dataDb, qint32 familyNo, QChar mode);

// The current balance the editor previews: the new previous balance plus
// the account's activity since the close-out (loaded current - loaded previous).
Money PreviewCurrentBalance(Money newPrevious, Money loadedCurrent, Money loadedPrevious);

// Writes the account `familyNo` only, in one transaction, and of it only the
// balances and the date that differ from `loaded` (what the editor showed),
// so that what another workstation stored meanwhile into the others (a
// close-out moving every previous balance) stays. Mode 'C': prevbal_n and
// closeout_date, and, while the account has no History rows, the same into
// prevbaldayone_n and start_date. Mode 'H': prevbaldayone_n and start_date.
// An invalid date stores Null as the close-out date and leaves start_date as
// stored. The current balances follow the previous ones: mode 'C' stores
// them recomputed from the account's rows (RecomputeAccountBalances) in the
// same transaction. Returns false (nothing written) when the account no
// longer exists. Throws DbError.
bool SaveStoredBalances(db::Database &dataDb, qint32 familyNo, QChar mode, const StoredBalances &loaded,
                        const std::array<Money, 5> &amounts, const QDate &date);

} // namespace zt
