#pragma once
// The financial summary by facility: one row per facility code of the
// accounts, with the positive and negative current balances of the five
// invoice categories and, for a date range, the charges, the credits and the
// sales tax posted to those accounts (open and closed-out postings alike).
// The rows go to RBALANCES of the report work database, which the layouts
// "ZTBalances", "ZTCharges" and "ZTSalesTax" print.
#include "platform/db/money.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace zt::db {
class Database;
}

namespace zt::reports {

enum class FacilitySummaryChoice {
    CurrentBalances = 0,   // "Current Balances"
    ChargesAndCredits = 1, // "Charge and Credit Totals"
    SalesTax = 2,          // "Sales Tax"
};

// What the summary tab of the financial report form hands over.
struct FacilitySummaryRequest
{
    FacilitySummaryChoice choice = FacilitySummaryChoice::CurrentBalances;
    QDate from; // the range of the two range reports, both days included
    QDate to;
    bool includePhones = true; // passed on to the layout as Incl_phones
};

// The layout to run (base name, for ReportLayoutPath) and the report title.
struct FacilitySummaryLayout
{
    QString layout;
    QString title;
};

// One facility's totals. Postings whose category code is none of the five
// categories are counted apart as "other" rather than dropped.
struct FacilityTotals
{
    QString code;    // facility_abbr as the accounts hold it ("" for none)
    QString name;    // the facility's name, " " when the code is not in the list
    QString sortKey; // the name upper-cased, padded or cut to 23 characters
    std::array<Money, 5> charges{};
    std::array<Money, 5> credits{};
    std::array<Money, 5> balanceDue{}; // positive current balances
    std::array<Money, 5> escrow{};     // negative current balances (a negative sum)
    Money salesTax;                    // tax_amount of postings of category row 4
    Money otherCharges;
    Money otherCredits;
    bool hasOther = false; // a posting of another code was counted
};

// The message that refuses the range of a range report ("The Date Range has
// the end date earlier than the start date."); empty when the request is
// sound. The current-balances report has no range and is always sound.
QString FacilitySummaryFault(const FacilitySummaryRequest &request);

// The layout and title of the chosen report: "ZTBalances" with the phrase
// l_CurrentBalances; "ZTCharges" with l_ChargesAndCredits and "ZTSalesTax"
// with l_SalesTaxCollected, each followed by " - ", the start date, " to "
// and the end date in the short date form.
FacilitySummaryLayout FacilitySummaryReport(const FacilitySummaryRequest &request);

// The facility rows of every account (active or not), in the order of their
// sort keys; facilities of one name keep the order in which their codes
// first occur among the accounts (by holder's name). Codes compare exactly:
// upper and lower case differ. Empty when the club has no account.
// Throws DbError.
std::vector<FacilityTotals> SumFacilityTotals(db::Database &club, const FacilitySummaryRequest &request);

// Empties RBALANCES of the report work database and writes one row per
// facility in the order given, in one transaction. The "other" postings go
// to totcharges_6 and totcredits_6 of a facility that has any; every other
// field of groups 6 and 7 stays Null. Throws DbError.
void WriteFacilityBalances(db::Database &work, const std::vector<FacilityTotals> &rows);

// Rebuilds RBALANCES for the request. False when the club has no account:
// RBALANCES is then empty and no layout should run. The caller has checked
// the range with FacilitySummaryFault. Throws DbError.
bool CreateTotalBalances(db::Database &club, db::Database &work, const FacilitySummaryRequest &request);

} // namespace zt::reports
