#pragma once
// The account and escrow balances report: every account the account filters
// take, with its balance in each invoice category now or at the end of an
// earlier day, less the accounts the restrictions drop; one statement row
// per kept account and its posting lines written into RACCOUNT and
// RTRANSACTION for the layouts ZTTransBal (now) and ZTTransBalOldDate.
#include "invoices/statement/statement_builder.h"
#include "platform/db/money.h"
#include "reports/athlete_rows/report_filter.h"

#include <QDate>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::financial {

struct BalancesChoice
{
    bool escrowOnly = false;      // "Escrows Only": credit balances alone
    bool includeZero = true;      // keep accounts whose five balances are all 0
    bool thresholdOn = false;     // "Show Only Accounts with Invoice Balance Due Over :"
    Money threshold;              // its amount
    bool customDate = false;      // "Use Custom Date for Account Balances :"
    QDate asOfDate;               // its date
    bool includePhones = true;    // the layout's phone columns
    bool lastPayment = false;     // the last payment's amount and date
    bool agingDays = false;       // with the last payment: its age in days
    reports::ReportFilter filter; // account facility and status
};

struct BalancesReport
{
    QString layout;   // base name of the layout file
    QString title;    // "Account Balances as of 3/1/2026"
    QString teamLine; // facility and status of the account filters
    bool asOf = false;
    int lastPaymentOption = 0; // Incl_lastpayment: 0 none, 1 amount and date, 2 with aging days
    int accounts = 0;          // accounts written
    int problems = 0;          // accounts whose statement could not be made ("Problem getting account information")
};

inline constexpr auto kNoAccountsMeetRestrictions = "None of the accounts selected meet the invoice restrictions.";
inline constexpr auto kProblemAccountInfo = "Problem getting account information";

// The layout, title, heading and options of a choice, before any account is
// read: the as-of layout when a custom date other than today is ticked.
BalancesReport PlanBalances(const BalancesChoice &choice, const QDate &today);

// The account's balances of categories 1 to 5 at the end of `asOf`: its
// day-one balances plus every posting of History and Transaction dated on
// or before that day. A posting whose code is no category has no column
// and is passed over.
AsOfBalances BalancesAsOf(db::Database &club, qint32 familyNo, const QDate &asOf);

// Whether an account with these balances stays in the report. `payeeDue` is
// the current balance due split by payee (escrow credits counting 0), used
// by the threshold of the current report; the as-of report compares the
// plain sum of its balances.
bool KeepAccount(const BalancesChoice &choice, bool asOf, const AsOfBalances &balances, Money payeeDue);

// Empties RACCOUNT and RTRANSACTION of `work` and writes the report's rows,
// keyed (sort_field) by the primary contact's last and first name whichever
// contact the account is billed to.
// In the as-of report each account's lines are its starting balances and
// every posting of History and Transaction up to the as-of day, so that the
// lines add up to the balances printed beside them. gBalAsOfMode is false
// again whenever this returns or throws. Throws DbError.
BalancesReport BuildAccountBalances(db::Database &club, db::Database &work, const BalancesChoice &choice,
                                    const QDate &today);

} // namespace zt::financial
