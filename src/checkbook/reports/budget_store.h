#pragma once
// The monthly budget amounts of the checkbook categories as the budget
// editor shows and saves them: reading, the check of a typed amount, the
// move after an accepted cell, and the save of the rows the user changed.
#include "platform/db/money.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace zt::db {
class Database;
}

namespace zt::checkbook {

struct BudgetRow
{
    qint32 catPtr = 0;
    QString name;
    QString incomeExpense;
    std::array<Money, 12> months{}; // January to December as shown; never below 0
    // Each month as it was stored when read (none for a missing amount), and
    // whether the user has typed or set it since: only those are written.
    std::array<std::optional<Money>, 12> stored{};
    std::array<bool, 12> typed{};
    bool operator==(const BudgetRow &) const = default;
};

// Every category in the order of its description, then its type letter;
// a negative or missing month shows as 0.00.
std::vector<BudgetRow> LoadBudgetRows(db::Database &club);
// Month m (0..11) of the row takes a typed or set amount.
void SetBudgetMonth(BudgetRow &row, int month, Money amount);

// A typed amount: the digits and points of the text, in order; an empty
// result, or a lone ".", reads as 0.00. Nothing when it holds more than
// one point or lies above 99,999.00. Further decimals are cut off.
std::optional<Money> ParseBudgetAmount(const QString &text);
inline constexpr Money kBudgetAmountMax = Money::fromUnits(99999);
inline constexpr auto kBudgetAmountRange = "Amounts must be between 0.00 and 99,999.00";

// Writes the months the user typed or set, and only those, each into its
// category's field, in one transaction: a month passed over keeps what is
// stored (a missing or negative amount too), and another workstation's
// amounts in other months stand. A category deleted meanwhile is passed
// over. Gives how many categories were written.
int SaveBudgetRows(db::Database &club, const std::vector<BudgetRow> &rows);

// Where the current cell goes after an accepted amount. Columns: 0 the
// category, 1 its type, 2..13 January to December, 14 the empty end column;
// rows from 0 to lastRow.
enum class BudgetMove {
    None,
    Next,     // Tab or Enter
    Previous, // Shift+Tab
    Up,
    Down,
    Left,  // the grid has already moved one column left
    Right, // the grid has already moved one column right
};
struct BudgetCell
{
    int row = 0;
    int column = 0;
    bool operator==(const BudgetCell &) const = default;
};
BudgetCell BudgetCellAfter(BudgetMove move, BudgetCell current, int lastRow);

} // namespace zt::checkbook
