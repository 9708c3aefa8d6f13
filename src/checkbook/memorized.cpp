#include "checkbook/memorized.h"

#include "checkbook/trans_save.h"
#include "core/money_text.h"

namespace zt::checkbook {

qint32 SaveMemorized(db::Database &club, const MemorizedInput &in)
{
    QStringList names{QStringLiteral("check_desc"), QStringLiteral("check_note"), QStringLiteral("debit_amount"),
                      QStringLiteral("credit_amount")};
    QVariantList values{in.payee.trimmed(), in.note.trimmed(), QVariant::fromValue(StoredAmount(in.paymentText)),
                        QVariant::fromValue(StoredAmount(in.depositText))};
    // Every slot is written as it stands, amount or not: the splits are positional.
    for (int n = 1; n <= SplitRows; ++n) {
        names << QStringLiteral("cat_ptr%1").arg(n) << QStringLiteral("sub_ptr%1").arg(n)
              << QStringLiteral("split_amt%1").arg(n);
        Money amount;
        try {
            amount = splitAmount(in.splits, n);
        } catch (const std::exception &) {
        }
        values << splitCatPtr(in.splits, n) << splitSubPtr(in.splits, n) << QVariant::fromValue(amount);
    }
    if (in.memPtr != 0) {
        QStringList sets;
        for (const QString &n : names)
            sets << n + QStringLiteral(" = ?");
        club.execute(QStringLiteral("UPDATE ChkMemorizedTran SET ") + sets.join(QStringLiteral(", "))
                         + QStringLiteral(" WHERE mem_ptr = ?"),
                     values + QVariantList{in.memPtr});
        return in.memPtr;
    }
    names << QStringLiteral("acct_no");
    values << in.acctNo;
    club.execute(QStringLiteral("INSERT INTO ChkMemorizedTran (") + names.join(',') + QStringLiteral(") VALUES (")
                     + QStringList(names.size(), QStringLiteral("?")).join(',') + QLatin1Char(')'),
                 values);
    return qint32(club.lastInsertRowId());
}

} // namespace zt::checkbook
