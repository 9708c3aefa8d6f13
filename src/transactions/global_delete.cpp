/*
 * Lists the transactions that pass a filter and deletes the ticked ones with their invoice splits,
 * then has the balances of the affected accounts recomputed. The queries take their conditions and
 * order from filterWhere and orderBy, so they agree on which rows qualify. TranDeleteList holds
 * the rows in packed form: append packs one and at unpacks it. TransactionKeysToDelete gives the
 * full order as bare keys, and TransactionsToDeleteByKey fetches the rows for some of them. The
 * delete applies the filter again, so a ticked key that no longer passes it is left alone.
 */
#include "transactions/global_delete.h"

#include "accounts/account_balances.h"
#include "core/lookups.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <vector>

namespace zt {

namespace {

// The conditions of the filter on "Transaction" t, with their bound values.
QString filterWhere(const TranDeleteFilter &filter, QVariantList &params)
{
    QString where = QStringLiteral(" WHERE t.posting_date >= ? AND t.posting_date < ?");
    // The upper bound is the day after `to`, exclusive, so a posting date with a time of day still
    // falls on the last day: to 31 March means before 1 April. The values are appended in the
    // order of their placeholders, which later conditions must keep.
    params << filter.from << filter.to.addDays(1);
    // A row outside 1 to 5 adds no condition, so every category passes.
    if (filter.categoryRow >= 1 && filter.categoryRow <= 5) {
        // A row without a category filters on a blank code, which lists nothing.
        where += QStringLiteral(" AND t.trans_abbr = ?");
        params << GetInvoiceAbbr(filter.categoryRow);
    }
    // COALESCE makes a NULL amount count as zero, so it does not pass. Negative amounts do pass,
    // and a kind other than 1 or 2 leaves the amounts untested.
    if (filter.kind == 1)
        where += QStringLiteral(" AND COALESCE(t.debit_amount, 0) <> 0");
    else if (filter.kind == 2)
        where += QStringLiteral(" AND COALESCE(t.credit_amount, 0) <> 0");
    return where;
}

// The list's order, the key last, so that every row has a place of its own.
QString orderBy(TranDeleteSort sort)
{
    QString columns;
    switch (sort) {
    case TranDeleteSort::AcctNo: columns = QStringLiteral("f.acct_no, t.trans_abbr, t.posting_date"); break;
    case TranDeleteSort::AcctName: columns = QStringLiteral("f.primary_lastname, t.trans_abbr, t.posting_date"); break;
    case TranDeleteSort::Code: columns = QStringLiteral("t.trans_abbr, t.posting_date"); break;
    case TranDeleteSort::PostingDate: columns = QStringLiteral("t.posting_date, t.trans_abbr"); break;
    case TranDeleteSort::Description:
        columns = QStringLiteral("t.trans_description, t.trans_abbr, t.posting_date");
        break;
    case TranDeleteSort::Charge: columns = QStringLiteral("t.debit_amount, t.trans_abbr, t.posting_date"); break;
    case TranDeleteSort::Credit: columns = QStringLiteral("t.credit_amount, t.trans_abbr, t.posting_date"); break;
    }
    // If ties were left open, two runs could order equal rows differently, and keys read in one
    // query would not line up with rows read in another.
    return columns + QStringLiteral(", t.invtran_ptr");
}

// The list query's columns, in their order.
const QStringList &listColumns()
{
    // rowOf reads these by position, from 0 for the key to 9 for the credit, so a change of order
    // here needs the same change there.
    static const QStringList columns = {
        "t.invtran_ptr", "t.family_no",    "f.acct_no",           "f.primary_lastname", "f.primary_firstname1",
        "t.trans_abbr",  "t.posting_date", "t.trans_description", "t.debit_amount",     "t.credit_amount"};
    return columns;
}

} // namespace

QDate DefaultDeleteDate(db::Database &dataDb)
{
    const QDate today = QDate::currentDate();
    // This picks the transaction entered last, which need not be the one with the latest posting
    // date; code and key settle ties.
    db::Statement last(dataDb,
                       QStringLiteral("SELECT posting_date FROM \"Transaction\" "
                                      "ORDER BY entered_date DESC, trans_abbr DESC, invtran_ptr DESC LIMIT 1"));
    if (!last.next())
        return today;
    const QDate date = last.date(0);
    last.reset();
    // The years 1980 and 2049 themselves are accepted; a date in 1979 or 2050 gives today instead.
    if (!date.isValid() || date.year() > 2049 || date.year() < 1980)
        return today;
    return date;
}

// Stores each distinct text once and gives its index in m_texts as the id. The list and the hash
// must grow together, or later ids would point at other texts.
quint32 TranDeleteList::textId(const QString &text)
{
    const auto found = m_textIds.constFind(text);
    if (found != m_textIds.constEnd())
        return found.value();
    // Taken before the append, so the first text gets 0 and the second 1.
    const quint32 id = quint32(m_texts.size());
    m_texts << text;
    m_textIds.insert(text, id);
    return id;
}

void TranDeleteList::append(const TranDeleteRow &row)
{
    // The values follow the field order of Row, and `at` must undo each conversion: text to id,
    // date to Julian day, amount to raw value.
    m_rows.push_back({row.invtranPtr, row.familyNo, row.acctNo, textId(row.acctName), textId(row.code),
                      textId(row.description), row.postingDate.toJulianDay(), row.charge.raw(), row.credit.raw()});
}

// The index must be that of an existing row. The row returned is built afresh, so changing it does
// not change the list.
TranDeleteRow TranDeleteList::at(qsizetype i) const
{
    const Row &r = m_rows[size_t(i)];
    TranDeleteRow row;
    row.invtranPtr = r.invtranPtr;
    row.familyNo = r.familyNo;
    row.acctNo = r.acctNo;
    row.acctName = m_texts.at(r.acctName);
    row.code = m_texts.at(r.code);
    row.description = m_texts.at(r.description);
    row.postingDate = QDate::fromJulianDay(r.postingDay);
    row.charge = Money::fromRaw(r.charge);
    row.credit = Money::fromRaw(r.credit);
    return row;
}

namespace {

TranDeleteRow rowOf(const db::Statement &q)
{
    TranDeleteRow r;
    r.invtranPtr = qint32(q.int64(0));
    r.familyNo = qint32(q.int64(1));
    r.acctNo = qint32(q.int64(2));
    // The list shows the name as one text, last name first; the comma is there even when one part
    // is empty.
    r.acctName = q.text(3) + QStringLiteral(", ") + q.text(4);
    r.code = q.text(5);
    r.postingDate = q.date(6);
    r.description = q.text(7);
    r.charge = q.money(8);
    r.credit = q.money(9);
    return r;
}

// The inner join drops a transaction whose family_no has no Family row, so it is not listed.
// filterWhere and orderBy depend on the aliases t and f.
const QString kListFrom = QStringLiteral(" FROM \"Transaction\" t INNER JOIN Family f ON t.family_no = f.family_no");

} // namespace

TranDeleteList ListTransactionsToDelete(db::Database &dataDb, const TranDeleteFilter &filter, TranDeleteSort sort,
                                        int limit)
{
    QVariantList params;
    const QString where = filterWhere(filter, params);
    // A limit of zero or less adds no LIMIT and reads every row that passes.
    db::Statement q(dataDb,
                    QStringLiteral("SELECT ") + listColumns().join(QStringLiteral(", ")) + kListFrom + where
                        + QStringLiteral(" ORDER BY ") + orderBy(sort)
                        + (limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
    q.bindAll(params);
    TranDeleteList rows;
    while (q.next())
        rows.append(rowOf(q));
    return rows;
}

// Conditions and order are those of the list, so entry n here is row n there as long as the data
// has not changed in between.
QList<qint32> TransactionKeysToDelete(db::Database &dataDb, const TranDeleteFilter &filter, TranDeleteSort sort)
{
    QVariantList params;
    const QString where = filterWhere(filter, params);
    db::Statement q(dataDb,
                    QStringLiteral("SELECT t.invtran_ptr") + kListFrom + where + QStringLiteral(" ORDER BY ")
                        + orderBy(sort));
    q.bindAll(params);
    QList<qint32> keys;
    while (q.next())
        keys << qint32(q.int64(0));
    return keys;
}

TranDeleteList TransactionsToDeleteByKey(db::Database &dataDb, const TranDeleteFilter &filter,
                                         const QList<qint32> &keys)
{
    TranDeleteList rows;
    if (keys.isEmpty())
        return rows;
    QVariantList params;
    const QString where = filterWhere(filter, params);
    QStringList texts;
    texts.reserve(keys.size());
    for (qint32 key : keys)
        texts << QString::number(key);
    // The keys travel as one JSON array in a single parameter, 7 and 12 as [7,12], which json_each
    // turns back into rows. A placeholder for each key could exceed SQLite's limit on bound
    // parameters. It is appended last because its placeholder follows those of the filter.
    params << QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
    db::Statement q(dataDb,
                    QStringLiteral("SELECT ") + listColumns().join(QStringLiteral(", ")) + kListFrom + where
                        + QStringLiteral(" AND t.invtran_ptr IN (SELECT value FROM json_each(?))"));
    q.bindAll(params);
    // The query sets no order, so its rows wait here by key until they are put in the order of
    // `keys`.
    QHash<qint32, TranDeleteRow> found;
    found.reserve(keys.size());
    while (q.next()) {
        TranDeleteRow r = rowOf(q);
        found.insert(r.invtranPtr, std::move(r));
    }
    // A key that was deleted or no longer passes the filter is skipped, so the result can be
    // shorter than `keys` and positions need not match.
    for (qint32 key : keys) {
        const auto row = found.constFind(key);
        if (row != found.cend())
            rows.append(*row);
    }
    return rows;
}

TranDeleteOutcome DeleteTickedTransactions(db::Database &dataDb, const TranDeleteFilter &filter,
                                           const QSet<qint32> &ticked)
{
    TranDeleteOutcome outcome;
    if (ticked.isEmpty())
        return outcome;
    // One transaction, its changed pages held in memory until the commit,
    // so that other workstations read until then.
    const db::PageCacheScope cache(dataDb, db::LongWritePageCacheKiB);
    // Declared after the cache scope and so destroyed before it: the transaction ends while that
    // scope is still in force.
    db::Transaction tx(dataDb);
    // The ticked keys that the filter still lists, with their accounts, in
    // the list's order by name: only the two keys of each row are read (the
    // texts of the list are the window's), and only those ticked are kept.
    struct Listed
    {
        qint32 invtranPtr;
        qint32 familyNo;
    };
    // Filled completely before the first delete. The block below ends the SELECT's statement, so
    // it is not still reading the table while rows are removed from it.
    std::vector<Listed> listed;
    {
        QVariantList params;
        const QString where = filterWhere(filter, params);
        db::Statement q(dataDb,
                        QStringLiteral("SELECT t.invtran_ptr, t.family_no FROM \"Transaction\" t "
                                       "INNER JOIN Family f ON t.family_no = f.family_no")
                            + where + QStringLiteral(" ORDER BY ") + orderBy(TranDeleteSort::AcctName)
                            + QStringLiteral(", t.invtran_ptr"));
        q.bindAll(params);
        while (q.next()) {
            const qint32 key = qint32(q.int64(0));
            if (ticked.contains(key))
                listed.push_back({key, qint32(q.int64(1))});
        }
    }
    // Both statements are prepared once and run again with a new key for each row.
    db::Statement splits(dataDb, QStringLiteral("DELETE FROM InvoiceSplitTran WHERE invtran_ptr = ?"));
    db::Statement rows(dataDb, QStringLiteral("DELETE FROM \"Transaction\" WHERE invtran_ptr = ?"));
    QSet<qint32> touched; // the accounts already in outcome.accounts
    for (const Listed &r : listed) {
        // The splits go before their transaction, so that none is left pointing at a row already
        // removed.
        splits.bind(1, r.invtranPtr);
        splits.execute();
        rows.bind(1, r.invtranPtr);
        // Only rows of "Transaction" are counted, not their splits.
        outcome.deleted += rows.execute();
        // The set only tells whether an account was seen, while outcome.accounts keeps the order
        // of first appearance: accounts 4, 9, 4 give 4, 9.
        if (!touched.contains(r.familyNo)) {
            touched.insert(r.familyNo);
            outcome.accounts << r.familyNo;
        }
    }
    // Each account's balances from its remaining rows, inside this transaction.
    RecomputeBalancesOfAccounts(dataDb, outcome.accounts);
    // The commit follows the recompute, so an exception there leaves the deletes uncommitted too.
    tx.commit();
    return outcome;
}

} // namespace zt
