/*
 * Works out account balances per invoice category, now or at the end of a chosen day, and writes
 * the kept accounts and their lines into the work database. PlanBalances first settles whether the
 * report is as-of, and that flag picks the source of the balances, the threshold test and the way
 * lines are written. A current report takes the stored balances, while an as-of report adds debits
 * less credits to the day-one balances, so credit shows as a negative figure. KeepAccount judges
 * an account before its rows are written. One transaction covers deletes and inserts, so a failure
 * leaves the earlier rows.
 */
#include "reports/financial/account_balances.h"

#include "core/date_text.h"
#include "core/lookups.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/financial/financial_texts.h"
#include "reports/financial/report_words.h"

#include <optional>
#include <unordered_map>

namespace zt::financial {

namespace {

using db::SeekOp;
using db::TableCursor;

// Sets gBalAsOfMode for the account loop and clears it on every way out.
class AsOfModeScope
{
public:
    explicit AsOfModeScope(bool on) { gBalAsOfMode = on; }
    // Clears to false instead of restoring an earlier value, so a nested scope would switch the
    // mode off for the outer one too.
    ~AsOfModeScope() { gBalAsOfMode = false; }
    // Not copyable, because the destructor of a copy would clear the flag while the account loop
    // still needs it.
    AsOfModeScope(const AsOfModeScope &) = delete;
    AsOfModeScope &operator=(const AsOfModeScope &) = delete;
};

// Per account, the sum of debits less credits of each category row up to
// the as-of day over both posting tables, read in one pass each.
using PostingSums = std::unordered_map<qint32, AsOfBalances>;

// SQL groups by account and code, and the code is turned into its category row here, since
// GetInvoiceRow is not available to the query. The sums are added to what `sums` already holds, so
// one call per posting table gives the combined figure.
void addPostingSums(db::Database &club, const QString &table, const QDate &asOf, PostingSums &sums)
{
    db::Statement st(club,
                     QStringLiteral("SELECT family_no, trans_abbr, SUM(COALESCE(debit_amount,0)), "
                                    "SUM(COALESCE(credit_amount,0)) FROM \"%1\" WHERE posting_date < ? "
                                    "GROUP BY family_no, trans_abbr")
                         .arg(table));
    // The bound is the day after with "<", so a posting that carries a time on the as-of day still
    // counts: for 3/1 it takes what lies before 3/2.
    st.bindAll({asOf.addDays(1)});
    while (st.next()) {
        const int row = GetInvoiceRow(st.text(1));
        // Codes outside the five categories have no column in the report and would index past the
        // balances used here.
        if (row < 1 || row > 5)
            continue;
        // The first posting sum of an account creates its entry with zero balances. Several codes
        // may share a row, hence the addition below.
        AsOfBalances &b = sums[qint32(st.int64(0))];
        b[size_t(row)] += st.money(2) - st.money(3);
    }
}

// The account's lines up to the as-of day: its starting balances, then its
// postings of both tables in date order, marked "H" or "C".
bool writeAsOfLines(db::Statement &postings, db::Statement &insert, TableCursor &family, TableCursor &lines,
                    qint32 familyNo, const QDate &asOf)
{
    // Stays false only when the account has neither a starting balance nor a posting; the caller
    // then writes the no-activity line instead.
    bool any = false;
    for (int n = 1; n <= 5; ++n) {
        // Read from the family cursor, which must already stand on this account.
        const Money dayOne = family.money(QStringLiteral("prevbaldayone_%1").arg(n));
        if (dayOne == Money())
            continue;
        AddStartingBalanceLine(lines, n, dayOne, family);
        any = true;
    }
    db::Statement &st = postings;
    const QDate end = asOf.addDays(1);
    // The query is a union of two selects, each with its own account and end-day marks, so the
    // same pair is bound twice.
    st.bindAll({familyNo, end, familyNo, end});
    while (st.next()) {
        // Takes columns 0 to 5 of the union; the seventh serves only its sort order. Code and
        // description are cut to 1 and 50 characters.
        insert.bindAll({familyNo, st.value(0), st.text(1).left(1), st.text(2).left(50),
                        QVariant::fromValue(st.money(3)), QVariant::fromValue(st.money(4)), st.text(5)});
        insert.execute();
        any = true;
    }
    return any;
}

// Gives an account without lines one line of zero amounts dated on the as-of day, so the sum of
// its lines stays unchanged.
void writeNoActivity(TableCursor &lines, qint32 familyNo, const QDate &asOf)
{
    lines.addNew();
    lines.setValue(QStringLiteral("family_no"), familyNo);
    lines.setValue(QStringLiteral("posting_date"), asOf);
    lines.setValue(QStringLiteral("trans_abbr"), QStringLiteral(" "));
    lines.setValue(QStringLiteral("trans_description"), reports::FinancialPhrase(QStringLiteral("l_NoActivity")));
    lines.setValue(QStringLiteral("debit_amount"), QVariant::fromValue(Money()));
    lines.setValue(QStringLiteral("credit_amount"), QVariant::fromValue(Money()));
    lines.update();
}

} // namespace

BalancesReport PlanBalances(const BalancesChoice &choice, const QDate &today)
{
    BalancesReport r;
    // A ticked date that is invalid or equals today falls back to the current report, which uses
    // the stored balances and the other layout. A date later than today still counts as as-of.
    r.asOf = choice.customDate && choice.asOfDate.isValid() && choice.asOfDate != today;
    r.layout = r.asOf ? QStringLiteral("ZTTransBalOldDate") : QStringLiteral("ZTTransBal");
    r.title = choice.escrowOnly ? reports::FinancialPhrase(QStringLiteral("l_EscrowBalances"))
                                : reports::FinancialPhrase(QStringLiteral("l_AccountBalances"));
    r.title += QStringLiteral(" as of ") + FormatShortDate(r.asOf ? choice.asOfDate : today);
    r.teamLine = AccountFilterCaption(choice.filter);
    // The aging choice has no effect by itself: without the last payment the option stays 0.
    r.lastPaymentOption = choice.lastPayment ? (choice.agingDays ? 2 : 1) : 0;
    return r;
}

// Reaches for one account the figures that BuildAccountBalances gets for many through
// addPostingSums. Example: a day-one balance of 50.00 in category 2, then a debit of 30.00 and a
// credit of 100.00 up to that day, gives -20.00 in b[2].
AsOfBalances BalancesAsOf(db::Database &club, qint32 familyNo, const QDate &asOf)
{
    AsOfBalances b{};
    const db::ResultSet dayOne = club.select(QStringLiteral("SELECT prevbaldayone_1, prevbaldayone_2, prevbaldayone_3, "
                                                            "prevbaldayone_4, prevbaldayone_5 FROM Family WHERE "
                                                            "family_no = ?"),
                                             {familyNo});
    // An unknown account leaves the balances at zero. The result columns count from 0 and the
    // categories from 1, hence n - 1.
    if (!dayOne.isEmpty())
        for (int n = 1; n <= 5; ++n)
            b[size_t(n)] = Money::fromRaw(dayOne.rows[0][n - 1].toLongLong());
    for (const char *table : {"History", "Transaction"}) {
        db::Statement st(club,
                         QStringLiteral("SELECT trans_abbr, COALESCE(debit_amount,0) - COALESCE(credit_amount,0) "
                                        "FROM \"%1\" WHERE family_no = ? AND posting_date < ?")
                             .arg(QLatin1String(table)));
        st.bindAll({familyNo, asOf.addDays(1)});
        while (st.next()) {
            const int row = GetInvoiceRow(st.text(0));
            if (row >= 1 && row <= 5)
                b[size_t(row)] += st.money(1);
        }
    }
    return b;
}

bool KeepAccount(const BalancesChoice &choice, bool asOf, const AsOfBalances &balances, Money payeeDue)
{
    // Decides alone, so the threshold and zero-balance choices are not looked at here. One
    // negative category is enough: 100.00 and -20.00 is kept although the sum is positive.
    if (choice.escrowOnly) {
        for (int n = 1; n <= 5; ++n)
            if (balances[size_t(n)] < Money())
                return true;
        return false;
    }
    if (choice.thresholdOn) {
        Money due = payeeDue;
        // The sum lets credits offset debts: 120.00 and -30.00 give 90.00 due.
        if (asOf) {
            due = Money();
            for (int n = 1; n <= 5; ++n)
                due += balances[size_t(n)];
        }
        // Strictly above: an amount due equal to the threshold drops the account. Passing is not
        // final, as the zero test below still applies.
        if (!(due > choice.threshold))
            return false;
    }
    // Looks at each category and not at their sum, so 50.00 in one and -50.00 in another keeps the
    // account.
    if (!choice.includeZero) {
        for (int n = 1; n <= 5; ++n)
            if (balances[size_t(n)] != Money())
                return true;
        return false;
    }
    return true;
}

BalancesReport BuildAccountBalances(db::Database &club, db::Database &work, const BalancesChoice &choice,
                                    const QDate &today)
{
    BalancesReport r = PlanBalances(choice, today);
    const int mode = choice.escrowOnly ? kStatementEscrowBalances : kStatementBalances;

    // Opened before the deletes so that they are undone together with the inserts if anything
    // throws before the commit.
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM RACCOUNT"));
    work.execute(QStringLiteral("DELETE FROM RTRANSACTION"));

    const SqlFilter where = reports::gAccountFilterWhere(choice.filter, true);
    // The loop below reads these columns by position: 0 is the account, 1 to 10 are the balance
    // pairs, 11 to 13 the names and account number. Adding or moving a column means changing those
    // indexes.
    QStringList columns{QStringLiteral("family_no")};
    for (int n = 1; n <= 5; ++n)
        columns << QStringLiteral("curbal_%1").arg(n) << QStringLiteral("prevbaldayone_%1").arg(n);
    columns << QStringLiteral("primary_lastname") << QStringLiteral("primary_firstname1") << QStringLiteral("acct_no");
    const db::ResultSet accounts =
        club.select(QStringLiteral("SELECT %1 FROM Family").arg(columns.join(QLatin1Char(','))) + where.sql
                        + QStringLiteral(" ORDER BY primary_lastname, primary_firstname1"),
                    where.params);

    PostingSums sums;
    // The sums cover the whole club, not just the filtered accounts, so they are skipped when no
    // account was found or stored balances suffice.
    if (r.asOf && !accounts.isEmpty()) {
        addPostingSums(club, QStringLiteral("History"), choice.asOfDate, sums);
        addPostingSums(club, QStringLiteral("Transaction"), choice.asOfDate, sums);
    }

    TableCursor family(club, QStringLiteral("Family"), QStringLiteral("familyno"));
    TableCursor accountRows(work, QStringLiteral("RACCOUNT"));
    TableCursor lines(work, QStringLiteral("RTRANSACTION"));
    TableCursor trans(club, QStringLiteral("Transaction"), QStringLiteral("familyno"));
    TableCursor hist(club, QStringLiteral("History"), QStringLiteral("familyno"));
    TableCursor athletes(club, QStringLiteral("AthleteZT"), QStringLiteral("familyno"));
    StatementTables tables{family, accountRows, lines, trans, athletes, hist};

    // One account's lines up to the as-of day, prepared once for the loop.
    std::optional<db::Statement> postings, insertLine;
    // Both statements exist only in an as-of report, and the loop dereferences them only under the
    // same flag.
    if (r.asOf) {
        insertLine.emplace(work,
                           QStringLiteral("INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, "
                                          "trans_description, debit_amount, credit_amount, curr_hist) "
                                          "VALUES (?,?,?,?,?,?,?)"));
        // UNION ALL keeps postings that are alike in all columns; a plain UNION would merge them
        // and the lines would no longer add up to the balances. Sorting by columns 1 and 7 puts
        // History before Transaction within the same posting_date value.
        postings.emplace(club,
                         QStringLiteral("SELECT posting_date, trans_abbr, trans_description, debit_amount, "
                                        "credit_amount, 'H' AS mark, 0 AS part FROM History WHERE family_no = ? "
                                        "AND posting_date < ? UNION ALL SELECT posting_date, trans_abbr, "
                                        "trans_description, debit_amount, credit_amount, 'C', 1 FROM "
                                        "\"Transaction\" WHERE family_no = ? AND posting_date < ? ORDER BY 1, 7"));
    }
    // The statement row's key names the contact it is billed to; the report
    // lists the accounts by their primary contact's name, as it reads them.
    db::Statement primaryOrder(work, QStringLiteral("UPDATE RACCOUNT SET sort_field = ? WHERE family_no = ?"));
    AsOfModeScope asOfMode(r.asOf);
    for (const QVariantList &a : accounts.rows) {
        const qint32 familyNo = qint32(a[0].toLongLong());
        AsOfBalances balances{};
        for (int n = 1; n <= 5; ++n) {
            // For n = 3 the current balance is column 5 and the day-one balance column 6.
            const Money current = Money::fromRaw(a[size_t(2 * n - 1)].toLongLong());
            const Money dayOne = Money::fromRaw(a[size_t(2 * n)].toLongLong());
            balances[size_t(n)] = r.asOf ? dayOne : current;
        }
        if (r.asOf) {
            // An account without postings up to that day has no entry and keeps its day-one
            // balances.
            if (const auto found = sums.find(familyNo); found != sums.end())
                for (int n = 1; n <= 5; ++n)
                    balances[size_t(n)] += found->second[size_t(n)];
        }
        Money payeeDue;
        // Worked out only where KeepAccount reads it: the escrow report returns before the
        // threshold, and the as-of report sums its balances.
        if (choice.thresholdOn && !r.asOf && !choice.escrowOnly) {
            Money first, second;
            gSplitBalanceByPayee(family, familyNo, first, second);
            payeeDue = first + second;
        }
        // A dropped account is counted neither as an account nor as a problem.
        if (!KeepAccount(choice, r.asOf, balances, payeeDue))
            continue;
        bool written = false;
        if (r.asOf) {
            // Places the cursor on the account for writeAsOfLines. If the account is not found,
            // nothing is written and it counts as a problem.
            if (family.seek(SeekOp::Equal, {familyNo})) {
                gFillReportInvoiceAccount(familyNo, tables, mode, balances);
                if (!writeAsOfLines(*postings, *insertLine, family, lines, familyNo, choice.asOfDate))
                    writeNoActivity(lines, familyNo, choice.asOfDate);
                written = true;
            }
        } else {
            written = gAddReportInvoiceAccount(familyNo, tables, mode, balances);
        }
        if (written) {
            // Runs after the account's row is written, since the update needs the row to be there.
            primaryOrder.bindAll({StatementSortKey(a[11].toString(), a[12].toString(), a[13].toLongLong()), familyNo});
            primaryOrder.execute();
        } else {
            ++r.problems;
        }
        ++r.accounts;
    }
    if (r.asOf) {
        // The statement rows of an earlier day carry no totals; the layout
        // prints the sum of the five balances beside them.
        work.execute(QStringLiteral("UPDATE RACCOUNT SET curbal_total = COALESCE(curbal_1,0) + COALESCE(curbal_2,0) "
                                    "+ COALESCE(curbal_3,0) + COALESCE(curbal_4,0) + COALESCE(curbal_5,0)"));
    }
    tx.commit();
    return r;
}

} // namespace zt::financial
