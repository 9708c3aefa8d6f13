/*
 * Holds the split lines of a checkbook transaction as a grid of texts, from which keys and amounts
 * are parsed back when needed. A blank grid is filled from the register's split table or from a
 * memorized transaction, in both cases through setSplitRow. Saving takes two steps:
 * gSaveChkSplitArray stores the rows that have an amount and returns their count, and
 * gBalanceChkSplits uses that count to number the row that makes up the difference. Neither opens
 * a transaction itself, so the caller holds one around both.
 */
#include "checkbook/split_array.h"

#include "core/amount_text.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/statement.h"

#include <vector>

namespace zt::checkbook {

namespace {

// Parses in 64 bits and tests the range before narrowing, so that a number too large for a key
// cannot wrap: "2147483648" gives 0, not a negative key, which would read as a transfer. Blank and
// non-numeric text also give 0, the key of an uncategorised split.
qint32 keyFromText(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok && n >= INT32_MIN && n <= INT32_MAX ? qint32(n) : 0;
}

} // namespace

void gNewChkSplitArray(GridArray &splits)
{
    splits = GridArray(1, SplitRows, 0, 6);
    for (int r = 1; r <= SplitRows; ++r) {
        splits.setValue(r, ColRow, QString::number(r));
        splits.setValue(r, ColCategory, QStringLiteral(" "));
        splits.setValue(r, ColSubcat, QStringLiteral(" "));
        splits.setValue(r, ColAmount, QStringLiteral("0.00"));
        splits.setValue(r, ColUnused, QStringLiteral(" "));
        splits.setValue(r, ColCatPtr, QStringLiteral("0"));
        splits.setValue(r, ColSubPtr, QStringLiteral("0"));
    }
}

// The sign picks the list: key -12 looks up 12 among the accounts, key 12 among the categories.
QString SplitCategoryText(qint32 catPtr)
{
    if (catPtr < 0)
        return GetCategoryDesc(-catPtr, false, QStringLiteral("A"), false);
    return GetCategoryDesc(catPtr, false, QStringLiteral("C"), true);
}

QString SplitSubcategoryText(qint32 subPtr)
{
    return GetCategoryDesc(subPtr, false, QStringLiteral("S"), false);
}

Money splitAmount(const GridArray &splits, int row)
{
    return AmountFromText(splits.value(row, ColAmount).toString());
}

qint32 splitCatPtr(const GridArray &splits, int row)
{
    return keyFromText(splits.value(row, ColCatPtr));
}
qint32 splitSubPtr(const GridArray &splits, int row)
{
    return keyFromText(splits.value(row, ColSubPtr));
}

// Both texts are derived from the keys here, so that they agree. The row number and the unused
// column are left alone.
void setSplitRow(GridArray &splits, int row, qint32 catPtr, qint32 subPtr, Money amount)
{
    splits.setValue(row, ColCatPtr, QString::number(catPtr));
    splits.setValue(row, ColCategory, SplitCategoryText(catPtr));
    splits.setValue(row, ColSubPtr, QString::number(subPtr));
    splits.setValue(row, ColSubcat, SplitSubcategoryText(subPtr));
    // Every decimal of a stored amount is kept, so that it is saved back as stored.
    splits.setValue(row, ColAmount, ExactAmountBoxText(amount));
}

void gLoadChkSplitArray(db::Database &club, GridArray &splits, qint32 acctNo, qint32 key)
{
    db::Statement st(club,
                     QStringLiteral("SELECT split_order, cat_ptr, sub_ptr, split_amount FROM ChkSplitTran "
                                    "WHERE acct_no = ? AND splittran_ptr = ? ORDER BY split_order, rowid"));
    st.bind(1, acctNo).bind(2, key);
    while (st.next()) {
        // Tested as a 64-bit value before it becomes a row index. Two stored rows with the same
        // order land on one grid row, where the higher rowid stays.
        const qint64 order = st.int64(0);
        if (order < 1 || order > SplitRows || order > splits.rowUpper())
            continue;
        setSplitRow(splits, int(order), qint32(st.int64(1)), qint32(st.int64(2)), st.money(3));
    }
}

MemorizedSplits ReadMemorizedSplits(db::Database &club, qint32 memPtr)
{
    MemorizedSplits mem;
    QStringList columns;
    // Each slot adds three columns in a fixed order, which the reading loop relies on: its slot n
    // = 2 is columns 6 to 8.
    for (int n = 1; n <= SplitRows; ++n)
        columns << QStringLiteral("cat_ptr%1, sub_ptr%1, split_amt%1").arg(n);
    db::Statement st(club,
                     QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                         + QStringLiteral(" FROM ChkMemorizedTran WHERE mem_ptr = ?"));
    st.bind(1, memPtr);
    if (st.next()) {
        for (int n = 0; n < SplitRows; ++n) {
            mem.cat[n] = qint32(st.int64(3 * n));
            mem.sub[n] = qint32(st.int64(3 * n + 1));
            mem.amount[n] = st.money(3 * n + 2);
        }
        st.reset();
    }
    return mem;
}

void gLoadMemSplitArray(GridArray &splits, const MemorizedSplits &mem)
{
    for (int n = 1; n <= SplitRows && n <= splits.rowUpper(); ++n)
        setSplitRow(splits, n, mem.cat[n - 1], mem.sub[n - 1], mem.amount[n - 1]);
}

// Slots keep their grid position, so a gap stays a gap, unlike in gSaveChkSplitArray, which closes
// it. A row with a zero amount loses its category too.
MemorizedSplits MemorizedSplitsFromArray(const GridArray &splits)
{
    MemorizedSplits mem;
    for (int n = 1; n <= SplitRows && n <= splits.rowUpper(); ++n) {
        const Money amount = splitAmount(splits, n);
        if (amount.isZero())
            continue;
        mem.amount[n - 1] = amount;
        mem.cat[n - 1] = splitCatPtr(splits, n);
        mem.sub[n - 1] = splitSubPtr(splits, n);
    }
    return mem;
}

void SetSplitCategory(GridArray &splits, qint32 catPtr, Money payment, Money deposit, const QString &shown)
{
    // Counted before row 1 changes, so its old category is included: rows 1 and 2 categorised give
    // 2 and the amounts stay, row 1 alone gives 1 and its amount is set again.
    int categorised = 0;
    for (int r = 1; r <= SplitRows && r <= splits.rowUpper(); ++r)
        if (splitCatPtr(splits, r) != 0)
            ++categorised;
    splits.setValue(1, ColCatPtr, QString::number(catPtr));
    splits.setValue(1, ColCategory,
                    catPtr == 0 ? QStringLiteral(" ") : (shown.isEmpty() ? SplitCategoryText(catPtr) : shown));
    if (categorised > 1)
        return; // a split transaction keeps its amounts; the save adds the remainder
    // A positive deposit wins over a positive payment; with neither, the row gets a zero amount,
    // which a save skips.
    Money amount;
    if (payment > Money())
        amount = payment;
    if (deposit > Money())
        amount = deposit;
    splits.setValue(1, ColAmount, ExactAmountBoxText(amount));
}

void SetSplitSubCategory(GridArray &splits, qint32 subPtr, const QString &shown)
{
    splits.setValue(1, ColSubPtr, QString::number(subPtr));
    splits.setValue(1, ColSubcat,
                    subPtr == 0 ? QStringLiteral(" ") : (shown.isEmpty() ? SplitSubcategoryText(subPtr) : shown));
}

int gSaveChkSplitArray(db::Database &club, qint32 key, const GridArray &splits, qint32 acctNo)
{
    // The stored rows are written over in place, each new split taking a
    // stored row that names the same category and subcategory where there is
    // one: a split that keeps what it named is not a new reference, so a row
    // naming a category deleted since it was written saves unchanged, while
    // every category, subcategory or account a split newly names is checked
    // by the club as it is written.
    struct Stored
    {
        qint64 rowid;
        qint32 cat, sub;
        bool used = false;
    };
    // Filled completely before the first write and not grown afterwards, so the pointers that
    // take() returns stay valid.
    std::vector<Stored> stored;
    {
        db::Statement st(club,
                         QStringLiteral("SELECT rowid, cat_ptr, sub_ptr FROM ChkSplitTran "
                                        "WHERE splittran_ptr = ? ORDER BY split_order, rowid"));
        st.bind(1, key);
        while (st.next())
            stored.push_back({st.int64(0), qint32(st.int64(1)), qint32(st.int64(2))});
    }
    db::Statement add(club,
                      QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, "
                                     "sub_ptr, split_amount, trans_link, trans_fer) VALUES (?,?,?,?,?,?,0,0)"));
    db::Statement rewrite(club,
                          QStringLiteral("UPDATE ChkSplitTran SET acct_no = ?, splittran_ptr = ?, "
                                         "split_order = ?, cat_ptr = ?, sub_ptr = ?, split_amount = ?, "
                                         "trans_link = 0, trans_fer = 0 WHERE rowid = ?"));
    // Prefers an unused row with the same category and subcategory, then one with the same
    // category, then the first one left; null means a new row is inserted. With (5,1) and (7,0)
    // stored, a split (7,0) takes the second row, and a split (5,2) after it takes the first.
    const auto take = [&stored](qint32 cat, qint32 sub) -> Stored * {
        Stored *sameCat = nullptr;
        Stored *any = nullptr;
        for (Stored &s : stored) {
            if (s.used)
                continue;
            if (s.cat == cat && s.sub == sub)
                return &s;
            if (!sameCat && s.cat == cat)
                sameCat = &s;
            if (!any)
                any = &s;
        }
        return sameCat ? sameCat : any;
    };
    int count = 0;
    for (int r = 1; r <= splits.rowUpper(); ++r) {
        const Money amount = splitAmount(splits, r);
        if (amount.isZero())
            continue;
        // Only rows with an amount are numbered, so grid rows 2 and 5 become orders 1 and 2. A row
        // with an amount but no category counts as well.
        ++count;
        const qint32 cat = splitCatPtr(splits, r);
        const qint32 sub = splitSubPtr(splits, r);
        const QVariantList values{acctNo, key, count, cat, sub, QVariant::fromValue(amount)};
        if (Stored *s = take(cat, sub)) {
            s->used = true;
            rewrite.bindAll(values + QVariantList{s->rowid});
            rewrite.execute();
        } else {
            add.bindAll(values);
            add.execute();
        }
    }
    for (const Stored &s : stored)
        if (!s.used)
            club.execute(QStringLiteral("DELETE FROM ChkSplitTran WHERE rowid = ?"), {s.rowid});
    return count;
}

void gBalanceChkSplits(db::Database &club, qint32 key, qint32 acctNo, int count, Money payment, Money deposit)
{
    Money total;
    db::Statement st(club,
                     QStringLiteral("SELECT rowid, split_order, cat_ptr, split_amount FROM ChkSplitTran "
                                    "WHERE acct_no = ? AND splittran_ptr = ? ORDER BY split_order, rowid"));
    st.bind(1, acctNo).bind(2, key);
    // Deletion waits until the read is done, so that the table does not change under the open
    // query.
    QList<qint64> uncategorised;
    while (st.next()) {
        // Uncategorised rows stay out of the total. With count 3, dropping row 3 frees its number
        // and the remainder becomes 3; dropping only row 2 leaves count at 3, and the remainder
        // takes 4, clear of row 3.
        if (st.int64(2) == 0) {
            if (st.int64(1) == count)
                --count;
            uncategorised << st.int64(0);
        } else {
            total += st.money(3);
        }
    }
    for (const qint64 rowid : uncategorised)
        club.execute(QStringLiteral("DELETE FROM ChkSplitTran WHERE rowid = ?"), {rowid});
    const Money amount = payment.isZero() ? deposit : payment;
    // With a payment of 100.00, 60.00 categorised and 15.00 not, the new row holds 40.00. Splits
    // above the amount give a negative remainder, which is stored too.
    const Money remainder = amount - total;
    if (remainder.isZero())
        return;
    club.execute(QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                                "split_amount, trans_fer) VALUES (?,?,?,0,0,?,0)"),
                 {acctNo, key, count + 1, QVariant::fromValue(remainder)});
}

} // namespace zt::checkbook
