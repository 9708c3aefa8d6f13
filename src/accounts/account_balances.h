#pragma once
// The five current balances of one account, recomputed from its previous
// balances and its open transactions, and the balance line the account
// browser shows under its lower toolbar.
#include "platform/db/money.h"

#include <QList>
#include <QString>

#include <array>

namespace zt::db {
class Database;
}

namespace zt {

// The five category balances, element 0 for invoice-category row 1.
using CategoryBalances = std::array<Money, 5>;

struct BalanceRecomputation
{
    bool found = false;          // the account exists
    CategoryBalances balances{}; // the recomputed current balances
    int columnsWritten = 0;      // curbal_ columns that were Null or differed and were written
    bool storedDiffers = false;  // ReadAccountBalances: a stored curbal_ column is Null or differs
};

// The balances of the account `familyNo` by the rule below, read in one
// state of the file and without the write lock; nothing is written. An
// account that does not exist gives found = false. Throws DbError.
BalanceRecomputation ReadAccountBalances(db::Database &dataDb, qint32 familyNo);

// Recomputes the account `familyNo`: for each category row n (1 to 5),
// prevbal_n plus the charges less the credits of the account's rows in
// Transaction whose code is the code of category row n in the loaded list
// (the invoice categories in memory). Codes of no loaded category (an empty code, "B") count
// toward no balance; an empty amount counts as 0. Writes only the curbal_
// columns that are Null or hold another value, in one transaction; an
// account whose stored balances are right is only read (no write lock is
// taken). An account that does not exist gives found = false and writes
// nothing. Throws DbError.
BalanceRecomputation RecomputeAccountBalances(db::Database &dataDb, qint32 familyNo);

// RecomputeAccountBalances for many accounts at once: one read of their
// account rows, one of their transactions, and a write of each account whose
// stored balances are Null or differ, all in one transaction. Returns the
// number of accounts written. Throws DbError.
int RecomputeBalancesOfAccounts(db::Database &dataDb, const QList<qint32> &accounts);

// The balance line: for each category row, " |  " before the first and
// "  |  " before each later one, the category's report caption, ":  " and
// the balance as FormatBalance writes it with " CR" after a credit.
QString BalanceLine(const CategoryBalances &balances);

} // namespace zt
