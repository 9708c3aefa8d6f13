#pragma once
// A large club written into a real club database: the file and every table
// come from the program's own new-database routine, then accounts, athletes,
// open postings with their subcategory splits, closed-out history, and
// balances that agree with the postings are added in one transaction.
#include "platform/db/database.h"

#include <QString>

namespace zt::bench {

struct RealClubSize
{
    int accounts = 5000;
    int athletes = 12000;
    int postings = 250000;   // open and closed-out together
    int historyPercent = 40; // share of the postings already closed out into History
};

struct RealClubCounts
{
    qint64 accounts = 0;
    qint64 athletes = 0;
    qint64 transactions = 0;
    qint64 history = 0;
    qint64 splits = 0;
    qint64 total() const { return accounts + athletes + transactions + history + splits; }
};

// Creates the club database `path` (which must not exist) through the
// program's new-database routine and fills it; the same seed writes the same
// club. For every account and invoice-category row n, prevbal_n is the sum of
// its closed-out postings of that category and curbal_n is prevbal_n plus its
// open charges less its open credits. Throws DbError (or std::runtime_error
// when the creation fails).
RealClubCounts makeRealClub(const QString &path, const RealClubSize &size, quint32 seed = 1);

} // namespace zt::bench
