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

std::vector<MemorizedListRow> ListMemorized(db::Database &club, qint32 acctNo)
{
    const db::ResultSet rs = club.select(QStringLiteral("SELECT mem_ptr, check_desc, cat_ptr1, sub_ptr1, debit_amount, "
                                                        "credit_amount, check_note FROM ChkMemorizedTran WHERE "
                                                        "acct_no = ? ORDER BY check_desc, mem_ptr"),
                                         {acctNo});
    const auto amount = [](const QVariant &v) {
        return v.isNull() ? std::nullopt : std::optional<Money>(Money::fromRaw(v.toLongLong()));
    };
    std::vector<MemorizedListRow> rows;
    rows.reserve(rs.size());
    for (const QVariantList &row : rs.rows) {
        MemorizedListRow r;
        r.memPtr = row[0].toInt();
        r.payee = row[1].toString();
        r.catPtr = row[2].toInt();
        r.subPtr = row[3].toInt();
        r.payment = amount(row[4]);
        r.deposit = amount(row[5]);
        r.note = row[6].toString();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<MemorizedAmounts> ReadMemorizedAmounts(db::Database &club, qint32 memPtr)
{
    const db::ResultSet rs = club.select(
        QStringLiteral("SELECT debit_amount, credit_amount FROM ChkMemorizedTran WHERE mem_ptr = ?"), {memPtr});
    if (rs.isEmpty())
        return std::nullopt;
    return MemorizedAmounts{Money::fromRaw(rs.rows[0][0].toLongLong()), Money::fromRaw(rs.rows[0][1].toLongLong())};
}

void DeleteMemorized(db::Database &club, qint32 memPtr)
{
    club.execute(QStringLiteral("DELETE FROM ChkMemorizedTran WHERE mem_ptr = ?"), {memPtr});
}

void SaveMemorizedSplits(db::Database &club, qint32 memPtr, const MemorizedSplits &mem)
{
    QStringList sets;
    QVariantList values;
    for (int n = 1; n <= SplitRows; ++n) {
        sets << QStringLiteral("cat_ptr%1 = ?, sub_ptr%1 = ?, split_amt%1 = ?").arg(n);
        values << mem.cat[n - 1] << mem.sub[n - 1] << QVariant::fromValue(mem.amount[n - 1]);
    }
    values << memPtr;
    club.execute(QStringLiteral("UPDATE ChkMemorizedTran SET ") + sets.join(QStringLiteral(", "))
                     + QStringLiteral(" WHERE mem_ptr = ?"),
                 values);
}

} // namespace zt::checkbook
