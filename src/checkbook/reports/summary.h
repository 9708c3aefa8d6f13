#pragma once
// The checkbook summary and the budget against actual report. Both total the
// splits of the chosen accounts' transactions into an accumulator of one row
// per category, subcategory and kind, and turn it into the lines of the work
// table rChkSummary that their layouts print.
#include "checkbook/reports/report_choice.h"
#include "platform/db/money.h"

#include <QString>

#include <map>
#include <tuple>
#include <vector>

namespace zt::db {
class Database;
}

namespace zt::checkbook {

// One accumulator row. Kind "I" income, "X" expense, "Y" transfer to the
// other account, "Z" transfer from it. catPtr is minus the other account's
// acct_no for a transfer and 0 for the two uncategorised rows.
struct SummaryRow
{
    qint32 catPtr = 0;
    qint32 subPtr = 0;
    Money amount;
    QString kind;
    QString name;
    QString subName;
    QString sortKey; // 71 characters: kind, name part (35), subcategory part (35)
};

// The summary accumulator: starts with the uncategorised income and expense
// rows and finds a row by its pointers and kind through an index, so a large
// register costs one lookup per split.
class SummaryArray
{
public:
    SummaryArray(); // the two uncategorised rows
    // Adds the amount to the row of (catPtr, subPtr, kind), appending it with
    // its names and sort key first when it is missing; a 0 still makes the row.
    void add(qint32 catPtr, qint32 subPtr, Money amount, const QString &kind);
    bool hasCategory(qint32 catPtr) const;
    // Orders the rows by their sort key; equal keys keep their order.
    void sort();
    const std::vector<SummaryRow> &rows() const { return m_rows; }
    // How many amounts were added (each call of add counts one).
    int count() const { return m_count; }

private:
    std::vector<SummaryRow> m_rows;
    std::map<std::tuple<qint32, qint32, QString>, int> m_index;
    int m_count = 0;
};

// The sort key of an accumulator row.
QString SummarySortKey(const QString &kind, const QString &name, const QString &subName);

// One line of rChkSummary.
struct SummaryLine
{
    QString tranType; // "AIncome", "BExpense", "CTransfers"
    QString catName;
    QString subName;
    Money subAmount;
    Money subtotalAmount;
    Money totalAmount;
    QString sortField;
    int addLine = 0; // 0 category line, 1 category total, 2 group or overall total
    bool operator==(const SummaryLine &) const = default;
};

// The kind and the amount to add for a transfer split, by the register
// account's type, the other account's type, whether the transaction is a
// payment and the stored split amount.
std::pair<QString, Money> TransferKindAndAmount(const QString &registerType, const QString &otherType, bool debit,
                                                Money splitAmount);
// The kind and the amount to add for a category split of that type letter
// (" " for none).
std::pair<QString, Money> CategoryKindAndAmount(const QString &typeLetter, Money debit, Money credit,
                                                Money splitAmount);

// The lines of the summary from a sorted accumulator (category lines, the
// category total of a run of rows, group totals, "Total Income/Expense",
// "Total Transfers", "Overall Total"); lines whose three amounts are all 0
// are left out, and "ZZZZZ" as a subcategory name becomes the word "other".
std::vector<SummaryLine> SummaryLines(const SummaryArray &sorted);

// The checkbook summary: totals the chosen accounts' transactions of the
// range and gives its lines; empty when nothing was counted. The caller has
// checked the range and that some account is chosen.
std::vector<SummaryLine> BuildSummary(db::Database &club, const ChkReportChoice &choice);

// The budget totals of the months a range touches: one per category in
// cat_ptr order with its type letter and the sum of its positive month
// amounts from startMonth to endMonth (over the year end when endMonth is
// the smaller).
struct BudgetTotal
{
    qint32 catPtr = 0;
    QString incomeExpense;
    Money total;
};
std::vector<BudgetTotal> LoadBudgetTotals(db::Database &club, int startMonth, int endMonth);

// The message that refuses a budget range: an end before the start, or a
// range that touches more than 12 months; empty when it is sound.
QString BudgetRangeFault(const QDate &from, const QDate &to);
inline constexpr auto kBudgetSpanTooLong = "The Date Range can only span 12 months, such as Mar to Feb.";

// The budget against actual lines; empty when no actual amount and no
// category with a budget in the range was found. The caller has checked the
// range and that some account is chosen.
std::vector<SummaryLine> BuildBudget(db::Database &club, const ChkReportChoice &choice);

// Empties rChkSummary of the report work database and writes the lines, in
// one transaction.
void WriteSummaryLines(db::Database &work, const std::vector<SummaryLine> &lines);

} // namespace zt::checkbook
