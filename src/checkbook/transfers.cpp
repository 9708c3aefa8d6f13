#include "checkbook/transfers.h"

#include "checkbook/balances.h"
#include "checkbook/split_array.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <set>
#include <vector>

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

namespace {

// A mirror the parent's splits call for.
struct WantedMirror
{
    qint32 account = 0;
    MirrorAmounts amounts;
    Money size; // the split amount without its sign
    bool placed = false;
};

// A mirror of the parent as stored in one account.
struct StoredMirror
{
    qint64 splitRow = 0;
    qint32 key = 0; // 0 when its register row is missing
    QDate date;
    QString payee, status;
    MirrorAmounts amounts;
    Money size;
    bool kept = false;
};

// What a row adds to its account, as the reconciliation counts it.
Money netOf(const MirrorAmounts &m)
{
    return positivePart(m.credit) - positivePart(m.debit);
}

std::vector<WantedMirror> wantedMirrors(db::Database &club, const GridArray &splits, Money payment, Money deposit)
{
    std::vector<WantedMirror> wanted;
    for (int r = splits.rowLower(); r <= splits.rowUpper(); ++r) {
        const qint32 cat = splitCatPtr(splits, r);
        const Money amount = splitAmount(splits, r);
        if (cat >= 0 || amount.isZero())
            continue;
        const db::ResultSet account =
            club.select(QStringLiteral("SELECT acct_type FROM ChkAccount WHERE acct_no = ?"), {-cat});
        if (account.isEmpty())
            continue; // the account is gone: the split stays, without a mirror
        const bool liability = account.rows[0][0].toString() == QLatin1String("L");
        wanted.push_back(
            {-cat, MirrorSides(liability, payment, deposit, amount), amount.isNegative() ? -amount : amount});
    }
    return wanted;
}

std::vector<StoredMirror> storedMirrors(db::Database &club, qint32 parentKey, qint32 account)
{
    std::vector<StoredMirror> stored;
    db::Statement st(club,
                     QStringLiteral("SELECT s.rowid, t.splittran_ptr, t.check_date, t.check_desc, t.check_stat, "
                                    "t.debit_amount, t.credit_amount, s.split_amount FROM ChkSplitTran s "
                                    "LEFT JOIN ChkTrans t ON t.splittran_ptr = s.splittran_ptr "
                                    "WHERE s.acct_no = ? AND s.trans_link = ? ORDER BY s.rowid"));
    st.bind(1, account);
    st.bind(2, parentKey);
    while (st.next())
        stored.push_back({st.int64(0),
                          qint32(st.int64(1)),
                          st.date(2),
                          st.text(3),
                          st.text(4),
                          {st.money(5), st.money(6)},
                          st.money(7)});
    return stored;
}

// What a save of the parent does to its mirrors in one account: the
// mirrors its splits call for there, those stored there, and which of the
// stored ones each wanted one takes over (indexes into both).
struct AccountMirrors
{
    qint32 account = 0;
    std::vector<WantedMirror> wanted;
    std::vector<StoredMirror> stored;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
};

// Pairs each wanted mirror of one account with a stored one: first one that
// already says the same, then the rest in order.
void pairMirrors(AccountMirrors &a, const QDate &date)
{
    const auto take = [&](bool sameOnly) {
        for (std::size_t wi = 0; wi < a.wanted.size(); ++wi) {
            WantedMirror &w = a.wanted[wi];
            if (w.placed)
                continue;
            for (std::size_t si = 0; si < a.stored.size(); ++si) {
                StoredMirror &s = a.stored[si];
                if (s.kept || s.key == 0)
                    continue;
                if (sameOnly
                    && !(s.date == date && s.size == w.size && s.amounts.debit == w.amounts.debit
                         && s.amounts.credit == w.amounts.credit))
                    continue;
                w.placed = s.kept = true;
                a.pairs.emplace_back(wi, si);
                break;
            }
        }
    };
    take(true);
    take(false);
}

// Every account that holds or gets a mirror of the parent, with what the
// save does there. Reads only.
std::vector<AccountMirrors> planMirrors(db::Database &club, qint32 parentKey, const GridArray &previous,
                                        const GridArray &splits, const QDate &date, Money payment, Money deposit)
{
    const std::vector<WantedMirror> wanted = wantedMirrors(club, splits, payment, deposit);
    std::set<qint32> accounts; // every account that holds or gets a mirror
    std::set<qint32> before;   // the accounts the parent's transfers went to
    for (int r = previous.rowLower(); r <= previous.rowUpper(); ++r)
        if (const qint32 cat = splitCatPtr(previous, r); cat < 0)
            before.insert(-cat);
    accounts.insert(before.begin(), before.end());
    for (const WantedMirror &w : wanted)
        accounts.insert(w.account);

    std::vector<AccountMirrors> plan;
    for (const qint32 account : accounts) {
        AccountMirrors a;
        a.account = account;
        if (before.count(account))
            a.stored = storedMirrors(club, parentKey, account);
        for (const WantedMirror &w : wanted)
            if (w.account == account)
                a.wanted.push_back(w);
        pairMirrors(a, date);
        plan.push_back(std::move(a));
    }
    return plan;
}

// How much a kept mirror moves its account's reconciliation base: the change
// of what it adds to the account when it is cleared, else nothing.
Money baseChange(const WantedMirror &w, const StoredMirror &s)
{
    if (s.status != QLatin1String("C"))
        return Money();
    return netOf(w.amounts) - netOf(s.amounts);
}

// Removes a mirror: its split row and, when it has one, its register row.
void deleteMirror(db::Database &club, const QVariant &splitRow, const QVariant &key)
{
    club.execute(QStringLiteral("DELETE FROM ChkSplitTran WHERE rowid = ?"), {splitRow});
    if (key.toLongLong() != 0)
        club.execute(QStringLiteral("DELETE FROM ChkTrans WHERE splittran_ptr = ?"), {key});
}

// Removes one mirror of the parent's transfer to account `other`; false when none is left.
bool removeOneMirror(db::Database &club, qint32 parentKey, qint32 other)
{
    const db::ResultSet found =
        club.select(QStringLiteral("SELECT rowid, splittran_ptr FROM ChkSplitTran "
                                   "WHERE acct_no = ? AND trans_link = ? ORDER BY rowid LIMIT 1"),
                    {other, parentKey});
    if (found.isEmpty())
        return false;
    deleteMirror(club, found.rows[0][0], found.rows[0][1]);
    return true;
}

void insertMirror(db::Database &club, qint32 parentKey, const WantedMirror &w, const QDate &date, const QString &payee,
                  qint32 parentAcct)
{
    // The side a mirror does not take holds 0.00, as every register row's does.
    club.execute(QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                "debit_amount, credit_amount, check_stat) VALUES (?,?,0,?,?,?,' ')"),
                 {w.account, date, payee, QVariant::fromValue(w.amounts.debit), QVariant::fromValue(w.amounts.credit)});
    const qint64 mirrorKey = club.lastInsertRowId();
    club.execute(QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                                "split_amount, trans_fer, trans_link) VALUES (?,?,1,?,0,?,1,?)"),
                 {w.account, mirrorKey, -parentAcct, QVariant::fromValue(w.size), parentKey});
}

} // namespace

void gCreateChkTransfers(db::Database &club, qint32 parentKey, const GridArray &splits, const QDate &date,
                         const QString &payee, qint32 parentAcct, Money payment, Money deposit)
{
    gUpdateChkTransfers(club, parentKey, GridArray(), splits, date, payee, parentAcct, payment, deposit);
}

std::vector<MirrorBaseChange> ClearedMirrorChanges(db::Database &club, qint32 parentKey, const GridArray &previous,
                                                   const GridArray &splits, const QDate &date, Money payment,
                                                   Money deposit)
{
    std::vector<MirrorBaseChange> changes;
    if (parentKey == 0)
        return changes; // a new row has no mirrors yet
    db::ReadTransaction read(club);
    for (const AccountMirrors &a : planMirrors(club, parentKey, previous, splits, date, payment, deposit))
        for (const auto &[wi, si] : a.pairs)
            if (const Money change = baseChange(a.wanted[wi], a.stored[si]); !change.isZero())
                changes.push_back({a.account, change});
    return changes;
}

void gUpdateChkTransfers(db::Database &club, qint32 parentKey, const GridArray &previous, const GridArray &splits,
                         const QDate &date, const QString &payee, qint32 parentAcct, Money payment, Money deposit)
{
    db::Transaction tx(club);
    std::set<qint32> touched;
    for (const AccountMirrors &a : planMirrors(club, parentKey, previous, splits, date, payment, deposit)) {
        for (const auto &[wi, si] : a.pairs) {
            const WantedMirror &w = a.wanted[wi];
            const StoredMirror &s = a.stored[si];
            const bool changed = s.date != date || s.payee != payee || s.size != w.size
                || s.amounts.debit != w.amounts.debit || s.amounts.credit != w.amounts.credit;
            if (!changed)
                continue;
            club.execute(
                QStringLiteral("UPDATE ChkTrans SET check_date = ?, check_desc = ?, debit_amount = ?, "
                               "credit_amount = ? WHERE splittran_ptr = ?"),
                {date, payee, QVariant::fromValue(w.amounts.debit), QVariant::fromValue(w.amounts.credit), s.key});
            club.execute(QStringLiteral("UPDATE ChkSplitTran SET split_amount = ? WHERE rowid = ?"),
                         {QVariant::fromValue(w.size), s.splitRow});
            if (const Money change = baseChange(w, s); !change.isZero())
                club.execute(QStringLiteral("UPDATE ChkAccount SET begin_balance = COALESCE(begin_balance,0) + ? "
                                            "WHERE acct_no = ?"),
                             {QVariant::fromValue(change), a.account});
            touched.insert(a.account);
        }
        for (const StoredMirror &s : a.stored) {
            if (s.kept)
                continue;
            deleteMirror(club, s.splitRow, s.key);
            touched.insert(a.account);
        }
        for (const WantedMirror &w : a.wanted) {
            if (w.placed)
                continue;
            insertMirror(club, parentKey, w, date, payee, parentAcct);
            touched.insert(a.account);
        }
    }
    for (const qint32 account : touched)
        gUpdateChkRegBalances(club, account, 0);
    tx.commit();
}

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

} // namespace zt::checkbook
