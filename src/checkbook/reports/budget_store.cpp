/*
 * Loads, changes and saves the twelve monthly amounts of each category, and works out the next
 * cell of the budget grid. A BudgetRow keeps each amount as stored beside the amount as shown,
 * because loading raises what is shown to at least zero. SetBudgetMonth changes the shown amount
 * and marks the month, without a range check of its own; SaveBudgetRows then passes the stored
 * value as the old one and the shown value as the new one for marked months.
 */
#include "checkbook/reports/budget_store.h"

#include "platform/db/database.h"
#include "platform/db/row_image.h"
#include "platform/db/settings_fields.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::checkbook {

namespace {

// Grid columns, not month indexes: month index m sits in column m + 2, so January (0) is in 2 and
// December (11) in 13.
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
        BudgetRow r{qint32(st.int64(0)), st.text(1), st.text(2), {}, {}, {}};
        for (int m = 0; m < 12; ++m) {
            const auto i = std::size_t(m);
            // The query's columns 3 to 14 are the months. A NULL leaves `stored` without a value;
            // a stored -25.00 stays -25.00 there while `months` shows 0.00.
            if (!st.isNull(3 + m))
                r.stored[i] = st.money(3 + m);
            r.months[i] = std::max(Money(), r.stored[i].value_or(Money()));
        }
        out.push_back(r);
    }
    return out;
}

// Other characters are dropped, not refused: "$1,234.567" gives 1,234.56, and "-5" gives 5.00.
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
    // Padding on the right makes ".5" fifty cents, not five, and gives "00" to a text without a
    // point.
    cents = cents.leftJustified(2, QLatin1Char('0'));
    // More than five whole digits (after leading zeros) is above the range.
    QString digits = whole;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Tested before the conversion, so a very long text cannot overflow it. 99999.01 passes here
    // and is refused by the comparison with the maximum.
    if (digits.size() > 5)
        return std::nullopt;
    const Money amount = Money::fromCents(digits.toLongLong() * 100 + cents.toLongLong());
    if (amount > kBudgetAmountMax)
        return std::nullopt;
    return amount;
}

void SetBudgetMonth(BudgetRow &row, int month, Money amount)
{
    row.months[std::size_t(month)] = amount;
    row.typed[std::size_t(month)] = true;
}

int SaveBudgetRows(db::Database &club, const std::vector<BudgetRow> &rows)
{
    // A month without a stored amount travels as a null QVariant, which keeps it distinct from a
    // stored 0.00.
    const auto value = [](const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); };
    db::Transaction tx(club);
    int written = 0;
    for (const BudgetRow &row : rows) {
        db::FieldList loaded, now;
        for (std::size_t m = 0; m < 12; ++m) {
            if (!row.typed[m])
                continue;
            const QString field = QStringLiteral("month_%1").arg(m + 1);
            loaded.append({field, value(row.stored[m])});
            now.append({field, QVariant::fromValue(row.months[m])});
        }
        // Caught for each row separately, so that one deleted category does not stop the others
        // from being saved.
        try {
            if (!db::WriteEditedRow(club, QStringLiteral("ChkCategories"), QStringLiteral("cat_ptr = ?"), {row.catPtr},
                                    loaded, now)
                     .isEmpty())
                ++written;
        } catch (const db::RowChangedError &) {
            // Deleted at another workstation: nothing to write into.
        }
    }
    tx.commit();
    return written;
}

BudgetCell BudgetCellAfter(BudgetMove move, BudgetCell at, int lastRow)
{
    switch (move) {
    // From December of row 3 this goes to {4, 2}; from December of the last row it stays put.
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
    // Column 1 is where the grid lands when it moves left out of January, so the cell wraps to
    // December of the row above. Right does the reverse from column 14.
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
