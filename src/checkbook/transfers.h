#pragma once
// Transfers between checkbook accounts. A split whose category key is
// negative moves its amount to the account whose number is the key negated;
// that account records it as a mirror: a register row of its own (number 0,
// status " " when made) with one split row (trans_fer set, trans_link the
// parent's key) naming the parent's account. Mirrors follow the parent's
// splits whenever they are stored and go when the parent goes.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <QDate>

#include <vector>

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

// Makes the mirrors of every transfer split of a new parent row (negative
// key, an amount) in the accounts they name, skipping accounts that no
// longer exist, and recomputes each account touched. Payment and deposit are
// the parent's, 0 where not positive.
void gCreateChkTransfers(db::Database &club, qint32 parentKey, const GridArray &splits, const QDate &date,
                         const QString &payee, qint32 parentAcct, Money payment, Money deposit);

// Brings the mirrors of a stored parent in line with its splits as now
// saved; `previous` holds its splits as they were before (which accounts
// hold its mirrors). A mirror is the other account's own row for as long as
// a transfer of the parent goes to that account: it keeps its key and its
// reconciliation mark and takes the parent's date, payee and amount. When a
// cleared ("C") mirror's amount changes, that account's reconciliation base
// (begin_balance) moves by the change, as it does for a cleared row changed
// in the editor and kept cleared. A mirror whose transfer no longer goes to
// its account is removed as with the parent's deletion, its account's base
// left as it stands; a transfer to a new account gets a new mirror.
// Recomputes each account whose mirrors changed. A window asks the user
// before a save that moves another account's base (ClearedMirrorChanges).
void gUpdateChkTransfers(db::Database &club, qint32 parentKey, const GridArray &previous, const GridArray &splits,
                         const QDate &date, const QString &payee, qint32 parentAcct, Money payment, Money deposit);

// A cleared mirror whose amount a save of its parent would change, and the
// change that brings to its account's reconciliation base.
struct MirrorBaseChange
{
    qint32 account = 0;
    Money change;
};

// What gUpdateChkTransfers with the same arguments would do to cleared
// mirrors: one entry for each one it would give another amount. Reads only;
// empty for a new parent (key 0). Throws DbError.
std::vector<MirrorBaseChange> ClearedMirrorChanges(db::Database &club, qint32 parentKey, const GridArray &previous,
                                                   const GridArray &splits, const QDate &date, Money payment,
                                                   Money deposit);

// Removes the mirror(s) of one stored transfer split key (negative) of the parent.
void DeleteTransferMirrors(db::Database &club, qint32 parentKey, qint32 catPtr);

} // namespace zt::checkbook
