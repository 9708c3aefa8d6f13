#include "accounts/account_balances.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt {

namespace {

QString balanceColumn(const char *stem, int row)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(row);
}

} // namespace

BalanceRecomputation RecomputeAccountBalances(db::Database &dataDb, qint32 familyNo)
{
    BalanceRecomputation result;
    db::Transaction tx(dataDb);

    db::Statement account(dataDb,
                          QStringLiteral("SELECT prevbal_1, prevbal_2, prevbal_3, prevbal_4, prevbal_5, "
                                         "curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 "
                                         "FROM Family WHERE family_no = ?"));
    account.bind(1, familyNo);
    if (!account.next())
        return result;
    result.found = true;

    std::array<bool, 5> storedNull{};
    CategoryBalances stored{};
    for (int n = 0; n < 5; ++n) {
        result.balances[size_t(n)] = account.money(n);
        storedNull[size_t(n)] = account.isNull(5 + n);
        stored[size_t(n)] = account.money(5 + n);
    }
    account.reset();

    db::Statement open(dataDb,
                       QStringLiteral("SELECT trans_abbr, debit_amount, credit_amount "
                                      "FROM \"Transaction\" WHERE family_no = ?"));
    open.bind(1, familyNo);
    while (open.next()) {
        const int row = GetInvoiceRow(open.text(0));
        if (row < 1 || row > 5)
            continue; // no category: counts toward no balance
        result.balances[size_t(row - 1)] += open.money(1) - open.money(2);
    }

    QStringList sets;
    QVariantList values;
    for (int n = 0; n < 5; ++n) {
        if (storedNull[size_t(n)] || stored[size_t(n)] != result.balances[size_t(n)]) {
            sets << balanceColumn("curbal", n + 1) + QStringLiteral(" = ?");
            values << QVariant::fromValue(result.balances[size_t(n)]);
        }
    }
    if (!sets.isEmpty()) {
        values << familyNo;
        dataDb.execute(QStringLiteral("UPDATE Family SET %1 WHERE family_no = ?").arg(sets.join(QStringLiteral(", "))),
                       values);
        result.columnsWritten = int(sets.size());
    }
    tx.commit();
    return result;
}

QString BalanceLine(const CategoryBalances &balances)
{
    QString line;
    for (int n = 1; n <= 5; ++n) {
        const QString caption = n < gInvCodeArray.size() ? gInvCodeArray[n].invoice_reportname.trimmed() : QString();
        line += (n == 1 ? QStringLiteral(" |  ") : QStringLiteral("  |  ")) + caption + QStringLiteral(":  ")
            + FormatBalance(balances[size_t(n - 1)], true);
    }
    return line;
}

} // namespace zt
