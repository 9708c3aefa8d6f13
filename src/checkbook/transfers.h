#pragma once
// Transfers between checkbook accounts. A split whose category key is
// negative moves its amount to the account whose number is the key negated;
// that account records it as a mirror: a register row of its own (number 0,
// status " ") with one split row (trans_fer set, trans_link the parent's key)
// naming the parent's account. Mirrors are made whenever the parent's splits
// are stored and removed before they are stored again or the parent goes.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <QDate>

namespace zt::checkbook {

// Which amount field a mirror takes, and how much, by the sign table: the
// parent's payment is tested before its deposit; a liability ("L") swaps the
// sides of a bank or asset account; a negative split swaps them again.
struct MirrorAmounts
{
    Money debit;  // 0 when not set
    Money credit; // 0 when not set
};
MirrorAmounts MirrorSides(bool otherIsLiability, Money parentPayment, Money parentDeposit, Money splitAmount);

// Makes the mirrors of every transfer split of the array (negative key, an
// amount) in the accounts they name, skipping accounts that no longer exist,
// and recomputes each account touched. Payment and deposit are the parent's,
// 0 where not positive.
void gCreateChkTransfers(db::Database &club, qint32 parentKey, const GridArray &splits, const QDate &date,
                         const QString &payee, qint32 parentAcct, Money payment, Money deposit);

// Removes the mirrors of the transfer splits listed in the array (the
// parent's splits as they were before the change) and recomputes each
// account a mirror left. Up to two mirrors go per listed split, as two
// transfer splits to one account make two mirrors.
void gDeleteChkTransfers(db::Database &club, qint32 parentKey, const GridArray &splits);

// Removes the mirror(s) of one stored transfer split key (negative) of the parent.
void DeleteTransferMirrors(db::Database &club, qint32 parentKey, qint32 catPtr);

} // namespace zt::checkbook
