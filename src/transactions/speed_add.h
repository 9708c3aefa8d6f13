#pragma once
// Speed Add: one transaction (code, posting date, description, charge or
// credit) given to many accounts, each with its own amount typed into the
// logged-on user's own column speedaddamount_<slot> of Family, and the
// posting list and posting of those amounts.
#include "platform/array/grid_array.h"
#include "platform/db/money.h"
#include "platform/progress/progress.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace zt::db {
class Database;
}

namespace zt {

// Which accounts a list shows by their inactive flag.
enum class StatusFilter {
    ActiveOnly = 0,
    InactiveOnly = 1,
    Both = 2
};

struct SpeedAddFilter
{
    StatusFilter status = StatusFilter::ActiveOnly;
    QString facility; // empty for every facility
};

// "speedaddamount_" and the slot number of `userRow` (0 to 8) plus one.
QString SpeedAddColumn(int userRow);

// Sets the user's Speed Add amount of every account to 0. Throws DbError.
void ClearSpeedAddAmounts(db::Database &dataDb, int userRow);

struct SpeedAddAccount
{
    qint32 familyNo = 0;
    qint32 acctNo = 0;
    QString lastName;
    QString firstName1;
    QString firstName2;
    QString lastName2;
    bool inactive = false;
    QString facility;
    Money amount;
    // The account's athletes' first names, each proper-cased when typed in
    // capitals, in the order they were entered, joined by ", "; empty
    // without athletes.
    QString athletes;
};

// The accounts the filter passes, and those of `alsoListed` whatever the
// filter, by last name and first first name (letter case ignored), with the
// user's amounts and their athletes' names; with `limit`, only the first
// that many of them; with `after`, only those that come after that account
// in the list's order (the next slice of a list read in slices). Throws
// DbError.
QList<SpeedAddAccount> SpeedAddAccounts(db::Database &dataDb, const SpeedAddFilter &filter, int userRow,
                                        const QList<qint32> &alsoListed = {}, int limit = 0,
                                        const SpeedAddAccount *after = nullptr);

// The "First Name" text of an account row: its couple of first names as the
// browser joins them.
QString SpeedAddFirstNames(const SpeedAddAccount &account);

// Stores `amount` into the user's column of the account; false (nothing
// written) when no account has that key. Throws DbError.
bool StoreSpeedAddAmount(db::Database &dataDb, qint32 familyNo, int userRow, Money amount);

// The posting list's lines (rows 1..n; column 0 the text, column 1 True for
// a bold line) of the accounts with a non-zero amount, in list order, with
// the dashes and the total under the amounts.
GridArray SpeedAddPostingLines(const QList<SpeedAddAccount> &accounts);

struct SpeedAddPosting
{
    QString code;        // the invoice category's code
    QDate postingDate;   // invalid when the date box holds none
    QString description; // stored as typed, blanks included
    bool credit = false; // false: a charge
};

enum class PostingCheck {
    Ready,
    NoAmounts,          // "None of the Accounts have any amounts entered."
    NoCode,             // "Please enter a transaction code."
    CodeGone,           // the code chosen is no longer one of the club's categories
    NoDate,             // "Please enter a transaction date."
    NoDescription,      // "Please enter a transaction description."
    DescriptionTooLong, // longer than the 50 characters a transaction holds
};

// The message of a failed check.
QString PostingCheckMessage(PostingCheck check);

// The checks made before anything is asked or posted, in their order: some
// listed account has an amount, the code is one of the five categories, a
// date, a description that is not blank and fits. (The code is checked
// again by the posting's own transaction.)
PostingCheck CheckSpeedAddPosting(const QList<SpeedAddAccount> &accounts, const SpeedAddPosting &posting);

// Posts, in one database transaction, one Transaction row per account of
// `filter` with a non-zero amount in the user's column, changes its current
// balance of the category by the amount (a credit lowers it) and then sets
// the user's column of every account to 0: the posting lands whole or not
// at all. `progress` is told the accounts posted of the total (it cannot
// stop the posting once writing began). Returns the number of transactions posted. Throws DbError,
// of number dberr::ReferenceGone for a code that is no longer one of the
// club's categories (nothing is written).
int PostSpeedAdd(db::Database &dataDb, const SpeedAddFilter &filter, int userRow, const SpeedAddPosting &posting,
                 const Progress &progress = {});

// An amount of a listed account that a posting did not post.
struct NotPostedAmount
{
    SpeedAddAccount account; // as stored now, or as listed when it is gone
    bool gone = false;       // the account no longer exists
};

struct SpeedAddOutcome
{
    int posted = 0;
    QList<NotPostedAmount> notPosted; // in list order
};

// PostSpeedAdd for the accounts a window lists: posts, in one database
// transaction, the amounts of the accounts of `listed` that the filter still
// takes in. A listed account with an amount that the filter no longer takes
// in (another workstation made it inactive or moved it to another facility
// after the list was read) is not posted and keeps its amount in the user's
// column; the column of every other account is set to 0. The outcome names
// those accounts, and listed accounts with an amount that no longer exist.
// Throws as PostSpeedAdd.
SpeedAddOutcome PostListedSpeedAdd(db::Database &dataDb, const SpeedAddFilter &filter, int userRow,
                                   const SpeedAddPosting &posting, const QList<SpeedAddAccount> &listed,
                                   const Progress &progress = {});

// "n transactions posted." or "1 transaction posted.".
QString PostedMessage(int count);

// PostedMessage of the count and, when amounts were not posted, why, with a
// line per account: its number, names, amount and what changed.
QString SpeedAddPostedMessage(const SpeedAddOutcome &outcome, const SpeedAddFilter &filter);

} // namespace zt
