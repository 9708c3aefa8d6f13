#pragma once
// Transfers between checkbook accounts. A split whose category key is
// negative moves its amount to the account whose number is the key negated;
// that account records it as a mirror: a register row of its own (number 0,
// status " " when made) with one split row (trans_fer set, trans_link the
// parent's key) naming the parent's account. Mirrors are derived rows: they
// are made anew whenever the parent changes and go when the parent goes.
#include "checkbook/gone_references.h"
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <QDate>
#include <QStringList>

#include <stdexcept>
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

// Makes the mirrors of every transfer split (negative key, an amount) of
// the parent in the accounts they name, skipping accounts that no longer
// exist, with new keys and the status " ", and recomputes each account
// touched. Payment and deposit are the parent's, 0 where not positive.
void gCreateChkTransfers(db::Database &club, qint32 parentKey, const GridArray &splits, const QDate &date,
                         const QString &payee, qint32 parentAcct, Money payment, Money deposit);

// The first account that a transfer split of `splits` (a negative key with
// an amount) names and the club no longer holds, deleted at another
// workstation since it was chosen; 0 when every one stands. Throws DbError.
qint32 GoneTransferAccount(db::Database &club, const GridArray &splits);

// What a save throws, writing nothing, when a transfer split names an
// account the club no longer holds; `shown` is the account as the split
// showed it when it was chosen ("[Savings]").
class TransferAccountGone : public SplitReferenceGone
{
public:
    explicit TransferAccountGone(qint32 acctNo, const QString &shown = {})
        : SplitReferenceGone(QStringLiteral("account"), shown, acctNo)
    { }
    qint32 acctNo() const { return key(); }
    QString message() const override;
};
// What the user is told then: `shown` is the account as the split shows it
// ("[Savings]"), or empty.
QString TransferAccountGoneMessage(const QString &shown);
// The account's text as a split of `splits` shows it; empty when none does.
QString ShownTransferAccount(const GridArray &splits, qint32 acctNo);

// Removes the mirrors of the transfer splits of `previous` (the parent's
// splits as they were before a change), as many as two for each split, and
// recomputes each account a mirror left. No account's beginning balance for
// its next reconciliation moves, whatever the mirror's mark was.
void gDeleteChkTransfers(db::Database &club, qint32 parentKey, const GridArray &previous);

// A save of a stored parent that changes it: the mirrors of `previous` go
// and those of `splits` are made anew (gDeleteChkTransfers, then
// gCreateChkTransfers). A mirror the other account had ticked or cleared
// comes back uncleared, so a window asks before such a save
// (ClearedMirrorAccounts).
void gReplaceChkTransfers(db::Database &club, qint32 parentKey, const GridArray &previous, const GridArray &splits,
                          const QDate &date, const QString &payee, qint32 parentAcct, Money payment, Money deposit);

// True when the two split arrays hold the same splits, row by row
// (category, subcategory and amount).
bool SameSplits(const GridArray &a, const GridArray &b);

// The names of the accounts in which a mirror of the parent that
// gDeleteChkTransfers(previous) would remove is cleared ("C") by that
// account's reconciliation, in account order, each once. Reads only.
// Throws DbError.
QStringList ClearedMirrorAccounts(db::Database &club, qint32 parentKey, const GridArray &previous);

// The question asked before a save that replaces or removes the cleared
// mirrors in `accounts`, naming them; empty when there are none.
QString ClearedMirrorQuestion(const QStringList &accounts);
// The question asked before a deletion of the parent that removes the
// cleared mirrors in `accounts`, naming them; empty when there are none.
QString ClearedMirrorDeleteQuestion(const QStringList &accounts);

// Removes the mirror(s) of one stored transfer split key (negative) of the parent.
void DeleteTransferMirrors(db::Database &club, qint32 parentKey, qint32 catPtr);

} // namespace zt::checkbook
