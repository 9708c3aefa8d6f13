#pragma once
// Checkbook account balances and the club's net worth as of a date: the
// lines of a plain text report, assets (bank and asset accounts) and then
// liabilities, each with its total, and assets less liabilities at the end.
#include "platform/array/grid_array.h"
#include "platform/db/money.h"

#include <QDate>
#include <QList>

namespace zt::db {
class Database;
}

namespace zt::checkbook {

// An amount right-aligned in its column: FormatMoney with thousands commas.
// A text wider than the column is kept whole (the caller gives up room on
// its left), never cut to its last characters.
QString AmountColumn(Money amount, int width = 12);

// The balance of an account as of the date: the running balance of its last
// row on or before that day in register order; 0 without one.
Money BalanceAsOf(db::Database &club, qint32 acctNo, const QDate &asOf);

// The report lines (rows 1..n: text, bold) for the candidate accounts in list
// order; numbers that are no checkbook account are passed over. Empty (no
// rows) when there is no candidate.
GridArray AccountBalanceLines(db::Database &club, const QList<qint32> &accounts, const QDate &asOf);

inline constexpr auto kNoAccountsWithCriteria = "No accounts with the filter criteria selected.";

} // namespace zt::checkbook
