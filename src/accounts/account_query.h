#pragma once
// The account browser's queries without a window: the account list by
// activity and facility, the lower list of athletes by the athlete filters,
// the account's current transactions and history, the ORDER BY list behind
// each sortable heading, and the account title. Every code and date a user
// chose is a bound value; the ORDER BY lists are fixed texts of this file.
#include "core/sql_filter.h"
#include "platform/db/keyed_source.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace zt::db {
class Database;
}

namespace zt {

// An activity filter pair: "2" all, "0" only active, "1" only inactive.
enum class Activity {
    All,
    ActiveOnly,
    InactiveOnly
};
// The activity of a stored pair state ("0", "1", anything else all).
Activity ActivityOfState(const QString &state);

struct AccountFilter
{
    Activity activity = Activity::All;
    QString facility; // facility code; empty for no facility filter
};

struct AthleteFilter
{
    bool showAll = false; // every account's athletes, not only familyNo's
    qint32 familyNo = 0;  // the selected account
    QString sex;          // "F", "M" or empty for both
    Activity activity = Activity::All;
    QString lowAge, highAge;       // the age boxes as typed
    QDate asOf;                    // the date ages count on
    std::array<QString, 4> groups; // group, subgroup, SX group, SX subgroup codes; empty for none
    QString facility;
};

// " where family_no <> 0" and the account conditions, with their values.
SqlFilter AccountCondition(const AccountFilter &filter);
// " where ath_no <> 0" and the athlete conditions, with their values.
// Throws NumberedError 6 for an age beyond a 16-bit whole number.
SqlFilter AthleteCondition(const AthleteFilter &filter);

// The account list by `filter` in `order` (an ORDER BY list of this file),
// keyed by family_no with the last name to search on and the account
// number (shown for the current account without reading its row).
db::KeyedSource AccountListSource(db::Database &dataDb, const AccountFilter &filter, const QString &order);
// The athletes view by `filter` in `order`, keyed by ath_no with the last
// name and the account to search on; each row comes with its account's
// number (zt_acct_no). Throws as AthleteCondition.
db::KeyedSource AthleteListSource(db::Database &dataDb, const AthleteFilter &filter, const QString &order);
// The account's current transactions, or its history, in `order`.
db::KeyedSource TransactionListSource(db::Database &dataDb, qint32 familyNo, bool history, const QString &order);

// The default orders of the three lists.
inline const QString kDefaultFamilyOrder = QStringLiteral("primary_lastname,primary_firstname1");
inline const QString kDefaultAthleteOrder = QStringLiteral("last_name,first_name");
inline const QString kDefaultTranOrder = QStringLiteral("trans_abbr,posting_date");
inline const QString kNewestAccountOrder = QStringLiteral("family_no DESC");
inline const QString kNewestAthleteOrder = QStringLiteral("ath_no DESC");

// The ORDER BY list behind a heading of the account grid; nullopt for a
// column that does not sort (Inact, E-mail, the phones, the filler).
std::optional<QString> FamilySortOrder(int column);

// The two direction toggles of the athletes' sort.
struct AthleteSortToggles
{
    bool sex = true;   // SexSortToggle
    bool birth = true; // BirthSortToggle, shared by Birth and Age
};
// The ORDER BY list behind a heading of the athletes view; the Gen, Birth
// and Age headings flip their toggle first. nullopt for Acct #, Inact and
// the filler (their toggles are not touched).
std::optional<QString> AthleteSortOrder(int column, AthleteSortToggles &toggles);

// The ORDER BY list behind a heading of the transaction and history views;
// nullopt from Category on.
std::optional<QString> TranSortOrder(int column);

// "For <first names> <last name> - Account # <acct_no>" from the account's
// row (names proper-cased, Null fields as empty text), or "Unknown Account".
// Throws DbError.
QString AccountTitle(db::Database &dataDb, qint32 familyNo);

// The heading of the balances window: the title's name part with every
// "&" turned into "and", " - Account # " and the account number; empty when
// the account does not exist. Throws DbError.
QString BalancesHeading(db::Database &dataDb, qint32 familyNo);

// The club's first account by number and that account's first athlete
// (nullopt when it has none); nullopt when the club has no account. Throws
// DbError.
struct FirstAccount
{
    qint32 familyNo = 0;
    std::optional<qint32> athNo;
};
std::optional<FirstAccount> FirstAccountOf(db::Database &dataDb);

// The account's primary last name; empty when there is no such account.
// Throws DbError.
QString AccountLastName(db::Database &dataDb, qint32 familyNo);
// The account's number as text; empty when it has none or there is no
// such account. Throws DbError.
QString AccountNumberText(db::Database &dataDb, qint32 familyNo);

} // namespace zt
