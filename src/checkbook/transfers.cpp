#include "checkbook/transfers.h"

#include "checkbook/balances.h"
#include "checkbook/split_array.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <set>

namespace zt::checkbook {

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
    if (otherIsLiability)
        toCredit = !toCredit;
    (toCredit ? m.credit : m.debit) = size;
    return m;
}

void gCreateChkTransfers(db::Database &club, qint32 parentKey, const GridArray &splits, const QDate &date,
                         const QString &payee, qint32 parentAcct, Money payment, Money deposit)
{
    db::Transaction tx(club);
    std::set<qint32> touched;
    for (int r = splits.rowLower(); r <= splits.rowUpper(); ++r) {
        const qint32 cat = splitCatPtr(splits, r);
        const Money amount = splitAmount(splits, r);
        if (cat >= 0 || amount.isZero())
            continue;
        const qint32 other = -cat;
        const db::ResultSet account =
            club.select(QStringLiteral("SELECT acct_type FROM ChkAccount WHERE acct_no = ?"), {other});
        if (account.isEmpty())
            continue; // the account is gone: the split stays, without a mirror
        const bool liability = account.rows[0][0].toString() == QLatin1String("L");
        const MirrorAmounts m = MirrorSides(liability, payment, deposit, amount);
        club.execute(QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                    "debit_amount, credit_amount, check_stat) VALUES (?,?,0,?,?,?,' ')"),
                     {other, date, payee, m.debit.isZero() ? QVariant() : QVariant::fromValue(m.debit),
                      m.credit.isZero() ? QVariant() : QVariant::fromValue(m.credit)});
        const qint64 mirrorKey = club.lastInsertRowId();
        club.execute(
            QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                           "split_amount, trans_fer, trans_link) VALUES (?,?,1,?,0,?,1,?)"),
            {other, mirrorKey, -parentAcct, QVariant::fromValue(amount.isNegative() ? -amount : amount), parentKey});
        touched.insert(other);
    }
    for (const qint32 acct : touched)
        gUpdateChkRegBalances(club, acct, 0);
    tx.commit();
}

namespace {

// Removes one mirror of the parent's transfer to account `other`; false when none is left.
bool removeOneMirror(db::Database &club, qint32 parentKey, qint32 other)
{
    const db::ResultSet found =
        club.select(QStringLiteral("SELECT rowid, splittran_ptr FROM ChkSplitTran "
                                   "WHERE acct_no = ? AND trans_link = ? ORDER BY rowid LIMIT 1"),
                    {other, parentKey});
    if (found.isEmpty())
        return false;
    club.execute(QStringLiteral("DELETE FROM ChkSplitTran WHERE rowid = ?"), {found.rows[0][0]});
    club.execute(QStringLiteral("DELETE FROM ChkTrans WHERE splittran_ptr = ?"), {found.rows[0][1]});
    return true;
}

} // namespace

void DeleteTransferMirrors(db::Database &club, qint32 parentKey, qint32 catPtr)
{
    if (catPtr >= 0)
        return;
    db::Transaction tx(club);
    bool removed = false;
    for (int pass = 0; pass < 2; ++pass)
        removed = removeOneMirror(club, parentKey, -catPtr) || removed;
    if (removed)
        gUpdateChkRegBalances(club, -catPtr, 0);
    tx.commit();
}

void gDeleteChkTransfers(db::Database &club, qint32 parentKey, const GridArray &splits)
{
    db::Transaction tx(club);
    std::set<qint32> touched;
    for (int pass = 0; pass < 2; ++pass)
        for (int r = splits.rowLower(); r <= splits.rowUpper(); ++r) {
            const qint32 cat = splitCatPtr(splits, r);
            if (cat < 0 && removeOneMirror(club, parentKey, -cat))
                touched.insert(-cat);
        }
    for (const qint32 acct : touched)
        gUpdateChkRegBalances(club, acct, 0);
    tx.commit();
}

} // namespace zt::checkbook
