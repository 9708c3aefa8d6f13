/*
 * Totals account balances and, for the range reports, posted charges, credits and sales tax per
 * facility, then stores one row per facility in RBALANCES of the work database. The accounts are
 * read first: they create the facility rows and a map from account number to row index, through
 * which the postings then find their facility. Sorting comes last because it moves the rows those
 * indexes point to. The fault check and the choice of report name and title touch no database, and
 * the summing does not run the fault check itself, so a caller has to do so beforehand.
 */
#include "reports/financial/facility_summary.h"

#include "core/date_text.h"
#include "core/lookups.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "reports/financial/report_words.h"

#include <QHash>

#include <algorithm>

namespace zt::reports {

namespace {

constexpr int kSortKeyWidth = 23;
// Counted from 1 like the result of GetInvoiceRow, so its amounts sit at array index 3.
constexpr int kSalesTaxRow = 4;

bool isRangeReport(FacilitySummaryChoice c)
{
    return c != FacilitySummaryChoice::CurrentBalances;
}

// The sort key is the upper-cased name padded or cut to exactly 23 characters, so case does not
// affect the order and names alike in their first 23 characters tie.
FacilityTotals newFacility(const QString &code)
{
    FacilityTotals f;
    f.code = code;
    f.name = GetFacilityName(code);
    f.sortKey = (db::upperCase(f.name) + QString(kSortKeyWidth, QLatin1Char(' '))).left(kSortKeyWidth);
    return f;
}

// Adds the postings of the range in one posting table, summed per account
// and category code, to the accounts' facility rows. Codes are grouped
// exactly as stored, so "d" and "D" stay apart as the category list holds them.
void addPostings(db::Database &club, const QString &table, const QDate &from, const QDate &to,
                 const QHash<qint32, int> &facilityOf, std::vector<FacilityTotals> &rows)
{
    // The table name is put into the text because SQL cannot bind an identifier, and quoted
    // because TRANSACTION is an SQL keyword. COALESCE makes a null amount count as zero.
    db::Statement st(club,
                     QStringLiteral("SELECT family_no, trans_abbr, SUM(COALESCE(debit_amount, 0)), "
                                    "SUM(COALESCE(credit_amount, 0)), SUM(COALESCE(tax_amount, 0)) FROM \"%1\" "
                                    "WHERE posting_date >= ? AND posting_date < ? "
                                    "GROUP BY family_no, trans_abbr COLLATE BINARY")
                         .arg(table));
    // Stored dates may carry a time of day: the whole last day counts.
    st.bindAll({from, to.addDays(1)});
    while (st.next()) {
        const auto it = facilityOf.constFind(qint32(st.int64(0)));
        if (it == facilityOf.constEnd())
            continue; // a posting of no account is in no facility
        FacilityTotals &f = rows[std::size_t(*it)];
        const int k = GetInvoiceRow(st.text(1));
        const Money debit = st.money(2), credit = st.money(3);
        // Codes whose row is outside 1 to 5 go into one shared pair of totals. The flag records
        // that such postings exist, even if their amounts add up to zero.
        if (k < 1 || k > 5) {
            f.otherCharges += debit;
            f.otherCredits += credit;
            f.hasOther = true;
            continue;
        }
        f.charges[std::size_t(k - 1)] += debit;
        f.credits[std::size_t(k - 1)] += credit;
        // Tax is summed from its own column and only for this category; the debit has already been
        // added to the charges in full.
        if (k == kSalesTaxRow)
            f.salesTax += st.money(4);
    }
}

} // namespace

QString FacilitySummaryFault(const FacilitySummaryRequest &request)
{
    // Current balances use no dates, so an unset or reversed range is no fault there.
    if (!isRangeReport(request.choice))
        return QString();
    if (!request.from.isValid() || !request.to.isValid())
        return QStringLiteral("Please enter a valid date.");
    // A range of a single day, with both dates equal, passes.
    if (request.to < request.from)
        return QStringLiteral("The Date Range has the end date earlier than the start date.");
    return QString();
}

FacilitySummaryLayout FacilitySummaryReport(const FacilitySummaryRequest &request)
{
    const QString range =
        QStringLiteral(" - ") + FormatShortDate(request.from) + QStringLiteral(" to ") + FormatShortDate(request.to);
    switch (request.choice) {
    case FacilitySummaryChoice::ChargesAndCredits:
        return {QStringLiteral("ZTCharges"), FinancialPhrase(QStringLiteral("l_ChargesAndCredits")) + range};
    case FacilitySummaryChoice::SalesTax:
        return {QStringLiteral("ZTSalesTax"), FinancialPhrase(QStringLiteral("l_SalesTaxCollected")) + range};
    case FacilitySummaryChoice::CurrentBalances: break;
    }
    return {QStringLiteral("ZTBalances"), FinancialPhrase(QStringLiteral("l_CurrentBalances"))};
}

// Rows come only from accounts, so a facility without any has no row. Codes are matched exactly,
// case included.
std::vector<FacilityTotals> SumFacilityTotals(db::Database &club, const FacilitySummaryRequest &request)
{
    std::vector<FacilityTotals> rows;
    QHash<QString, int> rowOfCode;
    QHash<qint32, int> facilityOf;
    db::Statement accounts(club,
                           QStringLiteral("SELECT family_no, facility_abbr, curbal_1, curbal_2, curbal_3, "
                                          "curbal_4, curbal_5 FROM family "
                                          "ORDER BY primary_lastname, primary_firstname1"));
    while (accounts.next()) {
        // An account without a facility code joins the row of the empty code.
        const QString code = accounts.isNull(1) ? QString(QLatin1String("")) : accounts.text(1);
        auto it = rowOfCode.constFind(code);
        if (it == rowOfCode.constEnd()) {
            // The size is taken before the row is appended, which makes it the index of the new
            // row. Indexes are kept rather than pointers because the vector may move its rows as
            // it grows.
            it = rowOfCode.insert(code, int(rows.size()));
            rows.push_back(newFacility(code));
        }
        facilityOf.insert(qint32(accounts.int64(0)), *it);
        FacilityTotals &f = rows[std::size_t(*it)];
        for (std::size_t k = 0; k < 5; ++k) {
            const Money balance = accounts.money(int(k) + 2);
            // Each balance is split by sign per account, not netted per facility: balances of 50
            // and -20 give 50 due and -20 in escrow, not 30 due. Escrow totals therefore stay zero
            // or negative.
            if (balance > Money())
                f.balanceDue[k] += balance;
            else if (balance < Money())
                f.escrow[k] += balance;
        }
    }
    if (rows.empty())
        return rows;
    if (isRangeReport(request.choice)) {
        // Both posting tables add to the same rows, so the totals cover them together.
        addPostings(club, QStringLiteral("Transaction"), request.from, request.to, facilityOf, rows);
        addPostings(club, QStringLiteral("History"), request.from, request.to, facilityOf, rows);
    }
    // Facilities with equal keys keep the order in which their first accounts were read, by
    // account name.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FacilityTotals &a, const FacilityTotals &b) { return a.sortKey < b.sortKey; });
    return rows;
}

void WriteFacilityBalances(db::Database &work, const std::vector<FacilityTotals> &rows)
{
    // The delete and the inserts are committed together, so the old rows are replaced as a unit.
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM RBALANCES"));
    // The order of these 25 names must match the order of the values below: code and name, four
    // amounts for each of five categories, then tax and the two other totals.
    QStringList fields{QStringLiteral("facility_abbr"), QStringLiteral("facility_name")};
    for (int k = 1; k <= 5; ++k)
        fields << QStringLiteral("totcharges_%1").arg(k) << QStringLiteral("totcredits_%1").arg(k)
               << QStringLiteral("baldue_%1").arg(k) << QStringLiteral("escrow_%1").arg(k);
    fields << QStringLiteral("sales_tax") << QStringLiteral("totcharges_6") << QStringLiteral("totcredits_6");
    db::Statement ins(work,
                      QStringLiteral("INSERT INTO RBALANCES (%1) VALUES (%2)")
                          .arg(fields.join(QLatin1Char(',')),
                               QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    auto money = [](Money m) { return QVariant::fromValue(m); };
    for (const FacilityTotals &f : rows) {
        QVariantList values{f.code, f.name.left(23)};
        for (std::size_t k = 0; k < 5; ++k)
            values << money(f.charges[k]) << money(f.credits[k]) << money(f.balanceDue[k]) << money(f.escrow[k]);
        values << money(f.salesTax);
        // Null means the facility had no other postings; a zero means it had some that came to
        // nothing.
        values << (f.hasOther ? money(f.otherCharges) : QVariant())
               << (f.hasOther ? money(f.otherCredits) : QVariant());
        ins.bindAll(values);
        ins.execute();
    }
    tx.commit();
}

// False means there were no accounts at all; RBALANCES has still been emptied by then. Accounts
// without postings in the range still give true.
bool CreateTotalBalances(db::Database &club, db::Database &work, const FacilitySummaryRequest &request)
{
    const std::vector<FacilityTotals> rows = SumFacilityTotals(club, request);
    WriteFacilityBalances(work, rows);
    return !rows.empty();
}

} // namespace zt::reports
