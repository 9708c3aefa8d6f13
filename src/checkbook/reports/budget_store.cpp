#include "checkbook/reports/budget_store.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::checkbook {

namespace {

constexpr int kJanuary = 2;
constexpr int kDecember = 13;

QString monthColumns()
{
    QString cols;
    for (int m = 1; m <= 12; ++m)
        cols += QStringLiteral(", month_%1").arg(m);
    return cols;
}

} // namespace

std::vector<BudgetRow> LoadBudgetRows(db::Database &club)
{
    std::vector<BudgetRow> out;
    db::Statement st(club,
                     QStringLiteral("SELECT cat_ptr, cat_desc, income_expense") + monthColumns()
                         + QStringLiteral(" FROM ChkCategories ORDER BY cat_desc, income_expense, cat_ptr"));
    while (st.next()) {
        BudgetRow r{qint32(st.int64(0)), st.text(1), st.text(2), {}};
        for (int m = 0; m < 12; ++m)
            r.months[std::size_t(m)] = std::max(Money(), st.money(3 + m));
        out.push_back(r);
    }
    return out;
}

std::optional<Money> ParseBudgetAmount(const QString &text)
{
    QString kept;
    for (QChar c : text.trimmed())
        if (c.isDigit() && c.unicode() < 128)
            kept += c;
        else if (c == QLatin1Char('.'))
            kept += c;
    if (kept.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    const qsizetype point = kept.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? kept : kept.left(point);
    QString cents = point < 0 ? QString() : kept.mid(point + 1, 2);
    cents = cents.leftJustified(2, QLatin1Char('0'));
    // More than five whole digits (after leading zeros) is above the range.
    QString digits = whole;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 5)
        return std::nullopt;
    const Money amount = Money::fromCents(digits.toLongLong() * 100 + cents.toLongLong());
    if (amount > kBudgetAmountMax)
        return std::nullopt;
    return amount;
}

int SaveBudgetRows(db::Database &club, const std::vector<BudgetRow> &rows, const std::vector<BudgetRow> &loaded)
{
    QString sets;
    for (int m = 1; m <= 12; ++m)
        sets += QStringLiteral("%1month_%2 = ?").arg(m > 1 ? QStringLiteral(", ") : QString()).arg(m);
    db::Transaction tx(club);
    db::Statement upd(club, QStringLiteral("UPDATE ChkCategories SET ") + sets + QStringLiteral(" WHERE cat_ptr = ?"));
    int written = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < loaded.size() && rows[i] == loaded[i])
            continue;
        QVariantList values;
        for (const Money &m : rows[i].months)
            values << QVariant::fromValue(m);
        values << rows[i].catPtr;
        upd.bindAll(values);
        written += upd.execute() > 0 ? 1 : 0;
    }
    tx.commit();
    return written;
}

BudgetCell BudgetCellAfter(BudgetMove move, BudgetCell at, int lastRow)
{
    switch (move) {
    case BudgetMove::Next:
        if (at.column < kJanuary || at.column > kDecember)
            return at;
        if (at.column < kDecember)
            return {at.row, at.column + 1};
        return at.row >= lastRow ? at : BudgetCell{at.row + 1, kJanuary};
    case BudgetMove::Previous:
        if (at.column < kJanuary || at.column > kDecember)
            return at;
        if (at.column > kJanuary)
            return {at.row, at.column - 1};
        return at.row <= 0 ? at : BudgetCell{at.row - 1, kDecember};
    case BudgetMove::Left:
        if (at.column == 1 && at.row > 0)
            return {at.row - 1, kDecember};
        return at;
    case BudgetMove::Right:
        if (at.column == 14 && at.row < lastRow)
            return {at.row + 1, kJanuary};
        return at;
    default: return at;
    }
}

} // namespace zt::checkbook
