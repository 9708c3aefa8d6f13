/*
 * Keeps the mirror rows that a transfer split produces in the other account's register. Creation
 * writes a ChkTrans row and a ChkSplitTran row for each transfer split with an amount, and stores
 * the parent's key in trans_link; removal finds the rows again by that link and the account
 * number. Replacing runs removal and then creation inside one outer transaction, so
 * db::Transaction has to nest. The remaining functions only read or build text: they let a caller
 * find vanished accounts, unchanged splits and cleared mirrors before it writes.
 */
#include "checkbook/transfers.h"

#include "checkbook/balances.h"
#include "checkbook/split_array.h"
#include "core/gone_reference_message.h"
#include "platform/db/transaction.h"

#include <set>

namespace zt::checkbook {

// The size is always positive; direction lies only in the side chosen. With a payment of 100 and a
// split of 40, a bank account gets credit 40 and a liability debit 40. A split of -40 under the
// same payment turns both round: debit 40 for the bank, credit 40 for the liability.
MirrorAmounts MirrorSides(bool otherIsLiability, Money parentPayment, Money parentDeposit, Money splitAmount)
{
    MirrorAmounts m;
    const Money size = splitAmount.isNegative() ? -splitAmount : splitAmount;
    bool toCredit = false;
    if (parentPayment > Money())
        toCredit = !splitAmount.isNegative();
    else if (parentDeposit > Money())
        toCredit = splitAmount.isNegative();
    else
        return m; // neither side set
    // Comes after the sign test, so a negative split to a liability is swapped twice and lands
    // where a positive split to a bank would.
    if (otherIsLiability)
        toCredit = !toCredit;
    (toCredit ? m.credit : m.debit) = size;
    return m;
}

namespace {

// The amount of a split row as a number; a text that does not read counts 0.
Money amountOf(const GridArray &splits, int row)
{
    // An unreadable amount must not stop a save or a comparison halfway; as 0 it makes the split
    // count as one without an amount.
    try {
        return splitAmount(splits, row);
    } catch (const std::exception &) {
        return Money();
    }
}

// The accounts that the transfer splits of `splits` name, each once.
std::set<qint32> transferAccounts(const GridArray &splits)
{
    // The set sorts by account number, which gives ClearedMirrorAccounts its order. Splits without
    // an amount are included.
    std::set<qint32> accounts;
    for (int r = splits.rowLower(); splits.hasRows() && r <= splits.rowUpper(); ++r)
        if (const qint32 cat = splitCatPtr(splits, r); cat < 0)
            accounts.insert(-cat);
    return accounts;
}

// Removes one mirror of the parent's transfer to account `other`: its split
// row and, when it has one, its register row; false when none is left.
bool removeOneMirror(db::Database &club, qint32 parentKey, qint32 other)
{
    // The lowest rowid goes first, and just one row per call, so callers repeat the call to remove
    // more.
    const db::ResultSet found =
        club.select(QStringLiteral("SELECT rowid, splittran_ptr FROM ChkSplitTran "
                                   "WHERE acct_no = ? AND trans_link = ? ORDER BY rowid LIMIT 1"),
                    {other, parentKey});
    if (found.isEmpty())
        return false;
    club.execute(QStringLiteral("DELETE FROM ChkSplitTran WHERE rowid = ?"), {found.rows[0][0]});
    // A split row with pointer 0 has no register row. Without this test the delete would match
    // every ChkTrans row whose splittran_ptr is 0.
    if (found.rows[0][1].toLongLong() != 0)
        club.execute(QStringLiteral("DELETE FROM ChkTrans WHERE splittran_ptr = ?"), {found.rows[0][1]});
    return true;
}

} // namespace

void gCreateChkTransfers(db::Database &club, qint32 parentKey, const GridArray &splits, const QDate &date,
                         const QString &payee, qint32 parentAcct, Money payment, Money deposit)
{
    db::Transaction tx(club);
    for (int r = splits.rowLower(); splits.hasRows() && r <= splits.rowUpper(); ++r) {
        const qint32 cat = splitCatPtr(splits, r);
        const Money amount = amountOf(splits, r);
        // Keys of 0 and above are no transfers, and a zero amount moves nothing, so neither gets a
        // mirror.
        if (cat >= 0 || amount.isZero())
            continue;
        const db::ResultSet account =
            club.select(QStringLiteral("SELECT acct_type FROM ChkAccount WHERE acct_no = ?"), {-cat});
        if (account.isEmpty())
            continue; // the account is gone: the split stays, without a mirror
        const bool liability = account.rows[0][0].toString() == QLatin1String("L");
        const MirrorAmounts sides = MirrorSides(liability, payment, deposit, amount);
        // The side a mirror does not take holds 0.00, as every register row's does.
        club.execute(QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                    "debit_amount, credit_amount, check_stat) VALUES (?,?,0,?,?,?,' ')"),
                     {-cat, date, payee, QVariant::fromValue(sides.debit), QVariant::fromValue(sides.credit)});
        // Read straight after the insert, since a later insert on the connection would replace it.
        // It ties the split row below to its register row.
        const qint64 mirrorKey = club.lastInsertRowId();
        gUpdateChkRegBalances(club, -cat, 0);
        // The mirror points back with the parent's account negated. A split of -25 from account 1
        // to account 3 is stored under account 3 with cat_ptr -1 and split_amount 25; the sign
        // survives only in the debit or credit above.
        club.execute(
            QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                           "split_amount, trans_fer, trans_link) VALUES (?,?,1,?,0,?,1,?)"),
            {-cat, mirrorKey, -parentAcct, QVariant::fromValue(amount.isNegative() ? -amount : amount), parentKey});
    }
    tx.commit();
}

qint32 GoneTransferAccount(db::Database &club, const GridArray &splits)
{
    // Applies the same filter as gCreateChkTransfers, which passes over a missing account
    // silently. A caller that wants to refuse the save has to ask here first.
    for (int r = splits.rowLower(); splits.hasRows() && r <= splits.rowUpper(); ++r) {
        const qint32 cat = splitCatPtr(splits, r);
        if (cat >= 0 || amountOf(splits, r).isZero())
            continue;
        if (!club.scalar(QStringLiteral("SELECT 1 FROM ChkAccount WHERE acct_no = ?"), {-cat}).isValid())
            return -cat;
    }
    return 0;
}

QString TransferAccountGoneMessage(const QString &shown)
{
    return GoneReferenceMessage(QStringLiteral("account"), shown, QStringLiteral(" for the transfer"));
}

QString TransferAccountGone::message() const
{
    return TransferAccountGoneMessage(shown());
}

QString ShownTransferAccount(const GridArray &splits, qint32 acctNo)
{
    // The first matching row wins, with or without an amount. The number must be positive, as 0
    // would match a split whose key is 0.
    for (int r = splits.rowLower(); splits.hasRows() && r <= splits.rowUpper(); ++r)
        if (splitCatPtr(splits, r) == -acctNo)
            return splits.value(r, ColCategory).toString();
    return {};
}

// The array must hold the splits as stored, not as edited: a mirror in an account it does not name
// is left behind.
void gDeleteChkTransfers(db::Database &club, qint32 parentKey, const GridArray &previous)
{
    db::Transaction tx(club);
    std::set<qint32> touched;
    // Two passes over the array: one seek removes one mirror.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = previous.rowLower(); previous.hasRows() && r <= previous.rowUpper(); ++r)
            if (const qint32 cat = splitCatPtr(previous, r); cat < 0 && removeOneMirror(club, parentKey, -cat))
                touched.insert(-cat);
    // Runs after all removals, so an account named by several splits is recomputed once.
    for (const qint32 account : touched)
        gUpdateChkRegBalances(club, account, 0);
    tx.commit();
}

void gReplaceChkTransfers(db::Database &club, qint32 parentKey, const GridArray &previous, const GridArray &splits,
                          const QDate &date, const QString &payee, qint32 parentAcct, Money payment, Money deposit)
{
    db::Transaction tx(club);
    // Removal has to come first: the new mirrors carry the same parent key, so a later removal
    // could take them too.
    gDeleteChkTransfers(club, parentKey, previous);
    gCreateChkTransfers(club, parentKey, splits, date, payee, parentAcct, payment, deposit);
    tx.commit();
}

bool SameSplits(const GridArray &a, const GridArray &b)
{
    // Rows compare by position, so the same splits in another order count as different. A row
    // outside an array's bounds counts as amount 0, which lets arrays of different length be
    // equal.
    for (int r = 1; r <= SplitRows; ++r) {
        const bool inA = a.hasRows() && r >= a.rowLower() && r <= a.rowUpper();
        const bool inB = b.hasRows() && r >= b.rowLower() && r <= b.rowUpper();
        const Money amountA = inA ? amountOf(a, r) : Money();
        const Money amountB = inB ? amountOf(b, r) : Money();
        if (amountA != amountB)
            return false;
        if (amountA.isZero())
            continue; // a row without an amount is not stored, whatever its category
        // Both amounts are equal and not zero here, so the row lies within both arrays and can be
        // read from each.
        if (splitCatPtr(a, r) != splitCatPtr(b, r) || splitSubPtr(a, r) != splitSubPtr(b, r))
            return false;
    }
    return true;
}

QStringList ClearedMirrorAccounts(db::Database &club, qint32 parentKey, const GridArray &previous)
{
    QStringList names;
    // A new parent has no key yet and so no mirrors.
    if (parentKey == 0)
        return names;
    for (const qint32 account : transferAccounts(previous)) {
        // The mark sits on the register row, hence the join through splittran_ptr. One cleared
        // mirror is enough to name the account.
        const db::ResultSet cleared = club.select(
            QStringLiteral("SELECT a.acct_name FROM ChkSplitTran s JOIN ChkTrans t ON t.splittran_ptr = "
                           "s.splittran_ptr JOIN ChkAccount a ON a.acct_no = s.acct_no WHERE s.acct_no = ? AND "
                           "s.trans_link = ? AND t.check_stat = 'C' LIMIT 1"),
            {account, parentKey});
        if (!cleared.isEmpty())
            names << cleared.rows[0][0].toString().trimmed();
    }
    return names;
}

namespace {

// "the account Savings", "the accounts Savings, Card".
QString NamedAccounts(const QStringList &accounts)
{
    // Expects at least one name; both callers return before this when the list is empty.
    return accounts.size() == 1 ? QStringLiteral("the account ") + accounts.first()
                                : QStringLiteral("the accounts ") + accounts.join(QStringLiteral(", "));
}

} // namespace

QString ClearedMirrorQuestion(const QStringList &accounts)
{
    if (accounts.isEmpty())
        return {};
    return QStringLiteral("Warning!\r\rThis transfer has been cleared in the bank reconciliation of %1.\r"
                          "Saving replaces it there with an uncleared transaction (or removes it); "
                          "the beginning balance of the next reconciliation there does not change.\r\r"
                          "Proceed with changes (Y/N) ?")
        .arg(NamedAccounts(accounts));
}

QString ClearedMirrorDeleteQuestion(const QStringList &accounts)
{
    if (accounts.isEmpty())
        return {};
    return QStringLiteral("Warning!\r\rThis transfer has been cleared in the bank reconciliation of %1.\r"
                          "Deleting it removes it there too; "
                          "the beginning balance of the next reconciliation there does not change.\r\r"
                          "Proceed with deletion ?")
        .arg(NamedAccounts(accounts));
}

void DeleteTransferMirrors(db::Database &club, qint32 parentKey, qint32 catPtr)
{
    if (catPtr >= 0)
        return;
    db::Transaction tx(club);
    bool removed = false;
    // The call stands left of the || on purpose: the other way round, a first success would skip
    // the second removal.
    for (int pass = 0; pass < 2; ++pass)
        removed = removeOneMirror(club, parentKey, -catPtr) || removed;
    if (removed)
        gUpdateChkRegBalances(club, -catPtr, 0);
    tx.commit();
}

} // namespace zt::checkbook
