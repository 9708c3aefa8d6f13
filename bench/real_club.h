#pragma once
// A large club written into a real club database: the file and every table
// come from the program's own new-database routine, then accounts, athletes,
// open postings with their subcategory splits, closed-out history, and
// balances that agree with the postings are added in one transaction.
#include "platform/db/database.h"

#include <QString>

namespace zt::bench {

// Where the postings sit in the file. ByAccount: each account's open lines
// and history together, account after account. Posting: in the order of
// posting across every account (by date, the accounts of one date in
// account order), as years of monthly billing runs leave a club, each run
// appending a line to every account; keys follow that order too.
enum class ClubLayout {
    ByAccount,
    Posting,
};

struct RealClubSize
{
    int accounts = 5000;
    int athletes = 12000;
    int postings = 250000;   // open and closed-out together
    int historyPercent = 40; // share of the postings already closed out into History
    ClubLayout layout = ClubLayout::ByAccount;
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
// when the creation fails). Both layouts hold the same accounts, athletes,
// postings, splits and balances for the same seed.
RealClubCounts makeRealClub(const QString &path, const RealClubSize &size, quint32 seed = 1);

// What a club's rows add up to, the same for both layouts of one seed and
// size: the counts, the sums of the open lines and of History, and the
// accounts whose stored balances disagree with their rows (prevbal_n
// against History, curbal_n less prevbal_n against the open lines, summed
// over n; 0 for a club as makeRealClub writes it). Throws DbError.
struct RealClubSums
{
    qint64 accounts = 0;
    qint64 athletes = 0;
    qint64 openLines = 0;
    qint64 historyLines = 0;
    qint64 splits = 0;
    qint64 openNet = 0; // raw money units: debits less credits
    qint64 historyNet = 0;
    qint64 splitTotal = 0;
    qint64 accountsOff = 0;
    bool operator==(const RealClubSums &) const = default;
};
RealClubSums realClubSums(db::Database &club);

} // namespace zt::bench
