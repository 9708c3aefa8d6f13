#pragma once
// What the checkbook report form hands to its reports: the register's
// account, the account and category choices with their tick lists, and the
// date range. The reports read nothing else of the form.
#include "platform/array/grid_array.h"

#include <QDate>
#include <QList>
#include <QString>

namespace zt::checkbook {

enum class AccountChoice {
    Current = 0,  // only the register's account
    All = 1,      // every row of the account list, ticked or not
    Selected = 2, // the ticked rows of the account list
};

struct ChkReportChoice
{
    qint32 acctNo = 0;                      // the register's account
    QString acctName;                       // its name, for titles
    QString acctType = QStringLiteral("B"); // its type letter: "B", "A" or "L"
    AccountChoice accounts = AccountChoice::Current;
    bool selectedCategories = false; // false: "All Categories"
    bool showSubcategories = true;
    bool byDate = true; // transaction list: date order, else payee order
    GridArray acctSel;  // rows 1..: tick, "A" + acct_no, name, type caption
    GridArray catSel;   // rows 1..: tick, "C"/"S"/"A" + pointer, name, caption
    QDate from;
    QDate to;
};

// The account numbers the account choice stands for: the register's account
// for "Current Account", else every row of the list ("All Accounts") or its
// ticked rows, in list order, each the number after the code's first letter
// (0 when there is none). Empty when nothing is chosen.
QList<qint32> ChosenAccounts(const ChkReportChoice &choice);

// " where acct_no IN (?,...)" over the chosen accounts, with the numbers
// appended to `params`; empty when no account is chosen.
QString AccountCondition(const QList<qint32> &accounts, QVariantList &params);

// The bound values for "check_date >= ? AND check_date < ?": both ends of
// the range included, whatever time of day a stored date carries.
QVariantList DateRangeParams(const QDate &from, const QDate &to);

// The message of a date range whose end lies before its start; empty when
// the range is sound.
QString DateRangeFault(const QDate &from, const QDate &to);

inline constexpr auto kEndBeforeStart = "The Date Range has the end date earlier than the start date.";
inline constexpr auto kNoTransactionsFound =
    "No transactions found within the date range and with the filter criteria selected.";
inline constexpr auto kNoAccountsSelected = "No accounts selected.";

} // namespace zt::checkbook
