/*
 * Walks an account's register in its fixed order, carrying a running balance from row to row, and
 * stores the last balance in the account's row. A start key saves work but relies on the stored
 * balances before that row being right.
 */
#include "checkbook/balances.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::checkbook {

void gUpdateChkRegBalances(db::Database &club, qint32 acctNo, qint32 startKey)
{
    db::Transaction tx(club);
    db::Statement rows(club,
                       QStringLiteral("SELECT splittran_ptr, debit_amount, credit_amount, check_balance "
                                      "FROM ChkTrans WHERE acct_no = ? ORDER BY ")
                           + QLatin1String(RegisterOrder));
    rows.bind(1, acctNo);
    struct Row
    {
        qint32 key;
        Money debit, credit, stored;
        bool storedNull;
    };
    std::vector<Row> all;
    // Stays 0 when the key is 0 or not found, which means a full recomputation from a zero
    // balance.
    std::size_t start = 0;
    while (rows.next()) {
        all.push_back({qint32(rows.int64(0)), rows.money(1), rows.money(2), rows.money(3), rows.isNull(3)});
        if (startKey != 0 && all.back().key == startKey)
            start = all.size() - 1;
    }
    Money balance;
    if (start > 0)
        balance = all[start - 1].stored; // an empty or zero balance starts from 0 as well
    db::Statement write(club, QStringLiteral("UPDATE ChkTrans SET check_balance = ? WHERE splittran_ptr = ?"));
    for (std::size_t i = start; i < all.size(); ++i) {
        const Row &r = all[i];
        if (r.credit > Money())
            balance += r.credit;
        if (r.debit > Money())
            balance -= r.debit;
        // Unchanged rows are not written. A NULL balance is written even when the result is 0,
        // because it reads as equal to 0. After a stored 100.00, a credit of 50.00 and then a
        // debit of 20.00 give 150.00 and 130.00.
        if (balance != r.stored || r.storedNull) {
            write.bind(1, QVariant::fromValue(balance)).bind(2, r.key);
            write.execute();
        }
    }
    // With no rows left the balance is still zero, so the account's ending balance becomes 0.
    gUpdateChkAcctEndBal(club, acctNo, balance);
    tx.commit();
}

void gUpdateChkAcctEndBal(db::Database &club, qint32 acctNo, Money endingBalance)
{
    club.execute(QStringLiteral("UPDATE ChkAccount SET cur_balance = ? WHERE acct_no = ?"),
                 {QVariant::fromValue(endingBalance), acctNo});
}

} // namespace zt::checkbook
