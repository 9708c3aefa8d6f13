#pragma once
// The three billing runs as work without a window. A run takes its inputs as
// a value, is checked (CheckRun), builds its posting lines (BuildRun) and,
// once the user has accepted the posting list, posts them (PostRun): every
// transaction row and the balance updates land in one database transaction,
// so a run is posted whole or not at all. The ticks that chose the billed
// rows stay as they are, so the same accounts can be billed again at once.
//
// The posting list is a grid array of lines 1..N and columns 0..9:
//   0 account number, 1 amount text, 2 name, 3 group, 4 pay code, 5 remark
//   (account name by athlete), 6 sort key, 7 ath_no, 8 family_no,
//   9 the name that follows " for " in the description (the whole
//   description on a maximum-charge adjustment line).
#include "platform/array/grid_array.h"
#include "platform/db/freed_heap.h"
#include "platform/db/money.h"
#include "platform/progress/progress.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace zt::db {
class Database;
}

namespace zt::billing {

// The longest amount typed on the by-account and by-athlete tabs.
inline constexpr int kAmountTypedLength = 8;

enum class PostStyle : qint16 {
    Standard = 0,
    ByAccount = 1,
    ByAthlete = 2
};

namespace col {
enum : int {
    AcctNo = 0,
    Amount,
    Name,
    Group,
    Code,
    Remark,
    SortKey,
    AthNo,
    FamilyNo,
    ForName
};
} // namespace col

// The list the window shows and the user ticks: accounts (Family) or
// athletes (athletezt), by activity and facility, in a fixed order.
struct BillingList
{
    bool athletes = false;
    int activeChoice = 0; // 0 active only, 1 inactive only, 2 both
    QString facility;     // empty: every facility
    QString orderBy;      // one of the list's own order clauses (never typed text)
    int userSlot = 1;     // the user's tick column IsSelected_<userSlot>, 1 to 9
};

// The order a click on a header of the account list gives (columns of the
// account layout); nothing for the columns that leave the order as it is.
std::optional<QString> AccountListOrder(int column);
// The athlete list's. "Gen" flips `sexDescending` before it orders, "Birth"
// and "Age" flip the one shared `ageFlag`; both start true.
struct AthleteOrderFlags
{
    bool sexDescending = true;
    bool ageFlag = true;
};
std::optional<QString> AthleteListOrder(int column, AthleteOrderFlags &flags);

// The list's query in parts: its table, key, filter and order, and the
// values bound to the filter.
struct ListQuery
{
    QString table;   // "Family" or "athletezt"
    QString key;     // "family_no" or "ath_no"
    QString where;   // the filter, without "WHERE"
    QString orderBy; // the order, without "ORDER BY"
    QVariantList params;
    // SELECT <columns> FROM the table WHERE the filter [AND extra] ORDER BY the order.
    QString select(const QString &columns, const QString &extra = {}) const;
};
ListQuery BuildListQuery(const BillingList &list);
// "IsSelected_<slot>", and the condition that the row is ticked in it.
QString SelectColumn(int userSlot);
QString quoteIdentSel(int userSlot);

struct RunInputs
{
    PostStyle style = PostStyle::Standard;
    BillingList list;
    QString code;            // invoice category
    QDate postingDate;       // invalid: no date chosen
    QString postingDateText; // as the date box shows it (for the header)
    QString description;
    QString amountText;    // maximum charge (standard) or the unit amount
    bool checkBox = false; // standard: maximum charge on; by account: one posting per account
    bool credit = false;   // one-time runs: credit instead of charge
    bool selectedGroups = false;
    bool selectedSubgroups = false;
    bool ignoreSubgroups = false; // standard run only
    GridArray groupSel;           // rows from 1: 0 tick, 1 code
    GridArray subgroupSel;
};

// A refused start: the message and the objectName of the control that gets
// the focus (empty: focus unchanged).
struct Refusal
{
    QString message;
    QString focus;
};

// The Start Billing button's checks of the group and subgroup selections.
std::optional<Refusal> CheckSelections(const RunInputs &in);

// The run's own checks, in order: an empty list, nothing ticked, the code,
// the date, the description and the amount. A description over 50
// characters and an amount that is no number are refused here too, before
// any line is built. Throws DbError: of number dberr::ReferenceGone for a
// code that is no longer one of the club's categories (PostRun checks it
// again inside its own transaction).
std::optional<Refusal> CheckRun(db::Database &dataDb, const RunInputs &in);

struct BuiltRun
{
    db::FreedHeapReturned heapBack; // first, so that it acts once the lines are gone
    GridArray lines;                // rows 1..N, sorted on the sort key; no rows when nothing to charge
    QString header;                 // "Transaction Description :  ..."
    bool cancelled = false;
    qint64 lineCount() const { return lines.hasRows() ? lines.rowUpper() : 0; }
};

// Builds the run's posting lines from the club database; `now` is the
// moment ages are taken on. `progress` is told the list rows done of the
// total; a stop there cancels the run. Call after CheckRun passed. Throws DbError.
BuiltRun BuildRun(db::Database &dataDb, const RunInputs &in, const QDateTime &now, const Progress &progress = {});

// Posts the lines in one transaction: one Transaction row per line (a
// standard run skips "SKP" lines) and each account's current balance of the
// category changed with it. The user's ticks are left as they are.
// Returns the number of rows posted. `progress` may not cancel once writing
// began; it only reports. Throws DbError (nothing is then written).
qint64 PostRun(db::Database &dataDb, const RunInputs &in, const BuiltRun &run, const QDate &today,
               const Progress &progress = {});

// "n transactions posted." / "1 transaction posted.".
QString PostedCountMessage(qint64 count);

// The stored description of a line: `description` followed by " for " and
// the name, the description cut at its end by the suffix's length when both
// together exceed 50 characters.
QString DescriptionWithName(const QString &description, const QString &name);

// The 33-character sort key of an athlete line: upper-case last name in 20,
// the account number right-aligned in 10, then 999 less the age in 3 digits.
QString AthleteSortKey(const QString &lastName, const QString &acctNo, int age);

// The athlete's display name in the order of the name preferences: the
// preferred name in place of the first name when given, the middle initial
// when the preferences show it, upper or proper case as they say.
QString gAthleteName(const QString &lastName, const QString &firstName, const QString &initial, const QString &prefName,
                     bool suppressPref, const QString &middleName, bool showMiddle);

// The account's name as the lists show it: "Smith, John & Mary", or
// "Smith, John & Mary Jones" when the second contact's last name differs.
QString AccountName(const QString &last, const QString &first1, const QString &last2, const QString &first2);

} // namespace zt::billing
