// The checkbook reports' work: account balances with net worth, the summary
// with its kind and sign tables, budget against actual and the transaction
// list, each on a real club database.
#include "checkbook/accounts.h"
#include "checkbook/books_fixture.h"
#include "checkbook/reports/budget_store.h"
#include "checkbook/reports/net_worth.h"
#include "checkbook/reports/payroll.h"
#include "checkbook/reports/summary.h"
#include "checkbook/reports/transaction_list.h"
#include "core/date_text.h"
#include "core/selection_grids.h"
#include "core/social_security.h"

namespace zt::test {
namespace {

using namespace checkbook;

// Eighteen blanks begin the printed lines of the balance report. After them come 56 characters,
// the width of the dashed rule: 38 for the caption and 18 for the amount.
const QString margin(18, ' ');

// Builds one expected balance line. leftJustified pads but does not cut, so a caption over 38
// characters would push its amount to the right instead of losing its end.
QString pad(const QString &caption, const QString &amount)
{
    return margin + caption.leftJustified(38, ' ') + amount.rightJustified(18, ' ');
}

// Flattens a line grid so that one list comparison checks both text and weight: column 0 is the
// text, and a true flag in column 1 adds " [b]". Grid rows count from 1.
QStringList texts(const GridArray &lines)
{
    QStringList out;
    // A grid without rows is never asked for its upper bound and gives an empty list.
    if (lines.hasRows())
        for (int r = 1; r <= lines.rowUpper(); ++r)
            out << lines.value(r, 0).toString() + (lines.value(r, 1).toBool() ? " [b]" : "");
    return out;
}

// Adds to the books fixture what the report tests share: a ready report choice, a register row
// without splits, and summary lines flattened to text.
class ChkReportsTest : public BooksFixture
{
protected:
    // The account must already exist, because its type is read back from the books. The default
    // range is the calendar year 2026, so a transaction dated outside it is left out of a report
    // unless a test passes its own dates.
    ChkReportChoice choice(qint32 acct, QDate from = QDate(2026, 1, 1), QDate to = QDate(2026, 12, 31))
    {
        ChkReportChoice c;
        c.acctNo = acct;
        c.acctType = club->scalar("SELECT acct_type FROM ChkAccount WHERE acct_no = ?", {acct}).toString();
        c.from = from;
        c.to = to;
        return c;
    }
    // A register row without splits, written as the books hold it.
    void bareRow(qint32 acct, const QDate &date, const QString &payee, double debit, double credit)
    {
        // No ChkSplitTran row is written and check_balance stays 0, so such a row suits reports
        // that read debits and credits but not a check of BalanceAsOf, which goes by the stored
        // balance.
        club->execute("INSERT INTO ChkTrans (acct_no, check_date, check_desc, debit_amount, credit_amount, "
                      "check_balance) VALUES (?,?,?,?,?,0)",
                      {acct, date, payee, QVariant::fromValue(M(debit)), QVariant::fromValue(M(credit))});
    }
    // The order is type, category, subcategory, the three amounts and the addLine mark.
    // QString::arg writes a double with six significant digits, so test amounts must stay within
    // that: 1234567 would read 1.23457e+06 and hide a difference.
    static QStringList lineTexts(const std::vector<SummaryLine> &lines)
    {
        QStringList out;
        for (const SummaryLine &l : lines)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(l.tranType, l.catName, l.subName)
                       .arg(l.subAmount.toDouble())
                       .arg(l.subtotalAmount.toDouble())
                       .arg(l.totalAmount.toDouble())
                       .arg(l.addLine);
        return out;
    }
};

// ---- account balances and net worth

TEST_F(ChkReportsTest, NetWorthOfTwoBankAccountsAndALiabilityReadsAsTheFifteenLineExample)
{
    const qint32 first = CreateAccount(*club, "First National", "B", QDate(2026, 1, 2), M(1234.56));
    const qint32 second = CreateAccount(*club, "Credit Union", "B", QDate(2026, 1, 2), M(10000));
    const qint32 loan = CreateAccount(*club, "Van Loan", "L", QDate(2026, 1, 2), M(2500));
    gLoadInvSubArray(*club);
    // The closing 0 names no account and adds no line. The accounts go in by creation, but the
    // report lists them by name within their group, so Credit Union precedes First National.
    // Assets are 10,000.00 + 1,234.56 = 11,234.56, and less the 2,500.00 loan that leaves
    // 8,734.56.
    const GridArray lines = AccountBalanceLines(*club, {first, second, loan, 0}, QDate(2026, 6, 30));
    const QStringList expected{
        " ",
        margin + "Assets [b]",
        margin + QString(56, '-') + " [b]",
        pad("Credit Union", "10,000.00"),
        pad("First National", "1,234.56"),
        margin + QString(40, ' ') + QString(16, '-') + " [b]",
        pad("Total Assets", "11,234.56") + " [b]",
        " ",
        margin + "Liabilities [b]",
        margin + QString(56, '-') + " [b]",
        pad("Van Loan", "2,500.00"),
        margin + QString(40, ' ') + QString(16, '-') + " [b]",
        pad("Total Liabilities", "2,500.00") + " [b]",
        " ",
        pad("Total Net Worth", "8,734.56") + " [b]",
    };
    EXPECT_EQ(texts(lines), expected);
}

TEST_F(ChkReportsTest, BalanceAsOfCountsTheDayItselfAndNotTheDayAfter)
{
    const qint32 bank = bareAccount(3, "Checking", "B");
    save(bank, QDate(2026, 3, 1), "Deposit", 0, 100);
    // Two checks share one day, so the date alone cannot tell which balance closes it. Check 101
    // leaves 70 and check 102 leaves 65, and the day must end on 65.
    save(bank, QDate(2026, 3, 2), "Store", 30, 0, splits({}), "101");
    save(bank, QDate(2026, 3, 2), "Store", 5, 0, splits({}), "102");
    save(bank, QDate(2026, 3, 3), "Late", 1000, 0);
    // A date before the first transaction gives zero, not an error.
    EXPECT_EQ(BalanceAsOf(*club, bank, QDate(2026, 2, 28)), Money());
    EXPECT_EQ(BalanceAsOf(*club, bank, QDate(2026, 3, 1)), M(100));
    EXPECT_EQ(BalanceAsOf(*club, bank, QDate(2026, 3, 2)), M(65)); // the later check number sorts last
}

TEST_F(ChkReportsTest, ANameOfItsStoredWidthPrintsWholeBesideTheWidestAmounts)
{
    // Two names alike in all but their last character, beside balances of
    // nine digits and their negative total: each name whole, each amount whole.
    const QString name = "Northwest Regional Aquatics Operat"; // 34 characters
    const qint32 first = bareAccount(4, name + "1", "B");
    const qint32 second = bareAccount(5, name + "2", "B");
    // The balance is written straight into check_balance beside a debit of only 1. The report can
    // show these figures only by reading the stored balance, not by adding up debits and credits.
    for (const auto &[acct, balance] : {std::pair{first, M(-235801467.99)}, std::pair{second, M(-199999999.98)}})
        club->execute("INSERT INTO ChkTrans (acct_no, check_date, check_desc, debit_amount, check_balance) VALUES "
                      "(?, '2026-01-02 00:00:00', 'Draw', 1, ?)",
                      {acct, QVariant::fromValue(balance)});
    const QStringList lines = texts(AccountBalanceLines(*club, {first, second}, QDate(2026, 1, 2)));
    // Nine lines: a blank, the heading, a rule, two accounts, a short rule, the total, a blank and
    // the net worth. No liabilities block appears when no such account is chosen.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[3], pad(name + "1", "-235,801,467.99"));
    EXPECT_EQ(lines[4], pad(name + "2", "-199,999,999.98"));
    EXPECT_EQ(lines[6], pad("Total Assets", "-435,801,467.97") + " [b]");
    // An amount wider still than its column keeps the name whole and runs on.
    club->execute("UPDATE ChkTrans SET check_balance = ? WHERE acct_no = ?",
                  {QVariant::fromValue(M(-123456789012.34)), first});
    // This amount has 19 characters against a column of 18. It prints with one blank before it, so
    // the line grows by two characters and neither the name nor a digit is lost.
    EXPECT_EQ(texts(AccountBalanceLines(*club, {first}, QDate(2026, 1, 2)))[3],
              margin + (name + "1").leftJustified(38) + " -123,456,789,012.34");
    // A column always keeps a blank before its amount.
    EXPECT_EQ(AmountColumn(M(-1000000)), " -1,000,000.00");
    // Eleven characters fill the default column of 12 exactly, with the one blank in front.
    EXPECT_EQ(AmountColumn(M(-100000)), QString("-100,000.00").rightJustified(12));
}

TEST_F(ChkReportsTest, OnlyLiabilitiesGiveANegativeNetWorthAndUnknownAccountsNothing)
{
    const qint32 loan = CreateAccount(*club, "Loan", "L", QDate(2026, 1, 2), M(300));
    gLoadInvSubArray(*club);
    const QStringList lines = texts(AccountBalanceLines(*club, {loan}, QDate(2026, 1, 2)));
    // The assets block is left out altogether, which leaves eight lines. The net worth is then 0
    // less 300.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[1], margin + "Liabilities [b]");
    EXPECT_EQ(lines[7], pad("Total Net Worth", "-300.00") + " [b]");
    // No account, or only an unknown number, gives a grid without rows rather than a net worth
    // line of zero.
    EXPECT_FALSE(AccountBalanceLines(*club, {}, QDate(2026, 1, 2)).hasRows());
    EXPECT_FALSE(AccountBalanceLines(*club, {999}, QDate(2026, 1, 2)).hasRows());
}

// ---- summary

TEST(ChkSummarySigns, CategorySplitKindAndSignFollowTheTypeLetterAndDirection)
{
    struct Case
    {
        const char *letter;
        double debit, credit, amount;
        const char *kind;
        double added;
    };
    // clang-format off
    const Case cases[] = {
        {"I", 0, 50, 50, "I", 50},   {"I", 40, 0, 40, "I", -40}, // a payment booked to income lowers it
        {"X", 40, 0, 40, "X", 40},   {"X", 0, 50, 50, "X", -50}, // a deposit booked to expense lowers it
        {" ", 40, 0, 40, "X", 40},   {" ", 0, 50, 50, "I", 50},  // no letter: by direction, as stored
        {" ", 0, 50, -5, "I", -5},
    };
    // clang-format on
    for (const Case &c : cases) {
        // With a letter, the letter fixes the kind and the direction only the sign: a debit of 40
        // on "I" stays income and counts -40. Without one, the direction picks the kind and the
        // split keeps its stored sign, so a credit row with a split of -5 is income of -5.
        const auto [kind, amount] = CategoryKindAndAmount(c.letter, M(c.debit), M(c.credit), M(c.amount));
        EXPECT_EQ(kind, c.kind) << c.letter << c.debit << c.credit;
        EXPECT_EQ(amount, M(c.added)) << c.letter << c.debit << c.credit;
    }
}

// The kind and the sign depend on both account types, the direction and the sign of the split
// itself, so a change to one branch should be checked against all eight rows.
TEST(ChkSummarySigns, TransferKindAndSignFollowTheEightRowTable)
{
    struct Case
    {
        const char *reg, *other;
        bool debit;
        double split;
        const char *kind;
        double added;
    };
    // clang-format off
    const Case cases[] = {
        {"L", "B", true, 25, "Z", 25},   {"L", "A", false, 25, "Y", -25},
        {"B", "A", true, 25, "Y", -25},  {"A", "B", false, 25, "Z", 25},
        {"B", "L", true, -25, "Y", 25},  {"B", "L", true, 25, "Z", -25},
        {"B", "L", false, -25, "Z", 25}, {"A", "L", false, 25, "Y", -25},
    };
    // clang-format on
    for (const Case &c : cases) {
        const auto [kind, amount] = TransferKindAndAmount(c.reg, c.other, c.debit, M(c.split));
        EXPECT_EQ(kind, c.kind) << c.reg << c.other << c.debit << c.split;
        EXPECT_EQ(amount, M(c.added)) << c.reg << c.other << c.debit << c.split;
    }
}

TEST_F(ChkReportsTest, SummaryWritesCategoryRunsGroupTotalsAndTransferTotals)
{
    const qint32 bank = bareAccount(1, "Checking", "B");
    bareAccount(2, "Savings", "B");
    GridArray duesSplits = splits({{11, 300}});
    // Replaces the first split row with one that also carries subcategory 21. The next deposit has
    // no subcategory, so Dues gets both an Office and an Other line.
    setSplitRow(duesSplits, 1, 11, 21, M(300)); // Dues:Office
    save(bank, QDate(2026, 2, 1), "Dues in", 0, 300, duesSplits);
    save(bank, QDate(2026, 2, 2), "Dues in", 0, 200, splits({{11, 200}}));
    save(bank, QDate(2026, 2, 3), "Shop", 80, 0, splits({{12, 80}}));
    save(bank, QDate(2026, 2, 4), "Refund", 0, 10, splits({{12, 10}})); // lowers Supplies
    // A negative category pointer is a transfer and holds the other account's number negated: -2
    // is Savings, which is why that account is created above.
    save(bank, QDate(2026, 2, 5), "To savings", 150, 0, splits({{-2, 150}}));
    bareRow(bank, QDate(2026, 2, 6), "Cash", 0, 5); // no split: Other income
    // Falls after the default range, so its 999 must not show in any total.
    save(bank, QDate(2027, 1, 1), "Next year", 0, 999, splits({{11, 999}}));

    const QStringList lines = lineTexts(BuildSummary(*club, choice(bank)));
    // The last field is 1 on a category's subtotal and 2 on group totals. Income is 300 + 200 + 5
    // = 505 and expense is 80 - 10 = 70, which leaves 435. The transfer of -150 then brings the
    // overall total to 285.
    const QStringList expected{
        "AIncome|Dues|Office|300|0|0|0",
        "AIncome|Dues|Other|200|0|0|0",
        "AIncome| | |500|500|0|1",
        "AIncome|Other| |0|0|5|0",
        "AIncome|Total Income| |0|0|505|2",
        "BExpense|Supplies| |0|0|70|0",
        "BExpense|Total Expenses| |0|0|70|2",
        "BExpense|Total Income/Expense| |0|0|435|2",
        "CTransfers|To Savings| |0|0|-150|0",
        "CTransfers|Total Transfers| |0|0|-150|2",
        "CTransfers|Overall Total| |0|0|285|2",
    };
    EXPECT_EQ(lines, expected);

    // Without subcategories the two Dues lines and their subtotal fold into one line, and the 500
    // moves to the total column.
    ChkReportChoice noSubs = choice(bank);
    noSubs.showSubcategories = false;
    EXPECT_EQ(lineTexts(BuildSummary(*club, noSubs)).first(), "AIncome|Dues| |0|0|500|0");
}

TEST_F(ChkReportsTest, SummaryUnderSelectedCategoriesCountsOnlyTickedSplitsAndNoBareRows)
{
    const qint32 bank = bareAccount(1, "Checking", "B");
    save(bank, QDate(2026, 2, 1), "Dues in", 0, 300, splits({{11, 300}}));
    save(bank, QDate(2026, 2, 3), "Shop", 80, 0, splits({{12, 80}}));
    bareRow(bank, QDate(2026, 2, 6), "Cash", 0, 5);
    ChkReportChoice c = choice(bank);
    c.selectedCategories = true;
    // Fills the tick grid: column 0 is the tick and column 1 a code made of a letter and a number,
    // "C12" for category 12 or "A2" for account 2.
    LoadChkSelectGrid("CSA", "ABL", c.catSel);
    // Writes every row's tick, false as well as true, so the outcome does not depend on how the
    // grid was loaded.
    for (int r = 1; r <= c.catSel.rowUpper(); ++r)
        c.catSel.setValue(r, 0, c.catSel.value(r, 1).toString() == "C12");
    // Only the 80 of Supplies is left. Dues is not ticked, and the bare row has no split that a
    // tick could match, so its 5 is dropped instead of going to Other income. The net is 0 - 80 =
    // -80.
    const QStringList lines = lineTexts(BuildSummary(*club, c));
    EXPECT_EQ(lines,
              QStringList({"BExpense|Supplies| |0|0|80|0", "BExpense|Total Expenses| |0|0|80|2",
                           "BExpense|Total Income/Expense| |0|0|-80|2"}));
    // A range without transactions gives no lines at all, not a set of zero totals.
    c.from = QDate(2025, 1, 1);
    c.to = QDate(2025, 12, 31);
    EXPECT_TRUE(BuildSummary(*club, c).empty());
}

TEST_F(ChkReportsTest, SummaryOverSelectedAccountsBindsTheirNumbers)
{
    const qint32 a = bareAccount(1, "Checking", "B");
    const qint32 b = bareAccount(2, "O'Brien Fund", "B");
    bareRow(a, QDate(2026, 2, 6), "Cash", 0, 5);
    bareRow(b, QDate(2026, 2, 6), "Cash", 0, 7);
    ChkReportChoice c = choice(a);
    c.accounts = AccountChoice::Selected;
    LoadChkSelectGrid("A", "B", c.acctSel);
    // A freshly loaded grid has nothing ticked, and that means no accounts, not all of them.
    EXPECT_TRUE(ChosenAccounts(c).isEmpty());
    for (int r = 1; r <= c.acctSel.rowUpper(); ++r)
        c.acctSel.setValue(r, 0, c.acctSel.value(r, 1).toString() == "A2");
    EXPECT_EQ(lineTexts(BuildSummary(*club, c)).first(), "AIncome|Other| |0|0|7|0");
    // Under All the ticks no longer count, although A2 is still ticked: 5 + 7 = 12.
    c.accounts = AccountChoice::All;
    EXPECT_EQ(lineTexts(BuildSummary(*club, c)).first(), "AIncome|Other| |0|0|12|0");
}

// ---- budget against actual

TEST(ChkBudgetRange, TheRangeMayTouchTwelveMonthsAtMost)
{
    struct Case
    {
        QDate from, to;
        const char *fault;
    };
    // The limit counts calendar months touched, not days. March 1 to February 28 touches twelve;
    // one day more touches March a second time and makes thirteen. The budget columns month_1 to
    // month_12 carry no year, so a thirteenth month would fall on a column already used. An empty
    // text means the range is accepted.
    const Case cases[] = {
        {QDate(2026, 3, 1), QDate(2027, 2, 28), ""},
        {QDate(2026, 1, 1), QDate(2026, 12, 31), ""},
        {QDate(2026, 5, 5), QDate(2026, 5, 5), ""},
        {QDate(2026, 3, 1), QDate(2027, 3, 1), kBudgetSpanTooLong},
        {QDate(2026, 12, 1), QDate(2028, 1, 1), kBudgetSpanTooLong},
        {QDate(2026, 3, 2), QDate(2026, 3, 1), kEndBeforeStart},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BudgetRangeFault(c.from, c.to), QString(c.fault)) << c.from.toString().toStdString();
}

TEST_F(ChkReportsTest, BudgetTotalsWrapOverTheYearEndAndIgnoreNegativeMonths)
{
    // The columns hold money in ten-thousandths, so 1000000 is 100.00. December is 100, January
    // 200, February 400 and June -500.
    club->execute("UPDATE ChkCategories SET month_12 = 1000000, month_1 = 2000000, month_2 = 4000000, "
                  "month_6 = -5000000 WHERE cat_ptr = 11");
    // A first month later than the last wraps over the year end: December and January give 100 +
    // 200 = 300.
    const auto totals = LoadBudgetTotals(*club, 12, 1);
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0].catPtr, 11);
    EXPECT_EQ(totals[0].total, M(300));
    // The whole year gives 100 + 200 + 400 = 700. June counts as zero and is not subtracted, or
    // the total would be 200.
    EXPECT_EQ(LoadBudgetTotals(*club, 1, 12)[0].total, M(700));
    EXPECT_EQ(LoadBudgetTotals(*club, 6, 6)[0].total, Money());
}

TEST_F(ChkReportsTest, BudgetAgainstActualGivesTheWorkedExampleTotals)
{
    const qint32 bank = bareAccount(1, "Checking", "B");
    club->execute("UPDATE ChkCategories SET month_3 = 12000000 WHERE cat_ptr = 11"); // Dues 1,200
    club->execute("UPDATE ChkCategories SET month_3 = 7000000 WHERE cat_ptr = 12");  // Supplies 700
    // Rent has neither a budget nor an actual in March, so it gets no line.
    club->execute("UPDATE ChkCategories SET month_4 = 500000 WHERE cat_ptr = 13");   // Rent, out of range
    save(bank, QDate(2026, 3, 2), "Dues", 0, 1000, splits({{11, 1000}}));
    save(bank, QDate(2026, 3, 3), "Shop", 800, 0, splits({{12, 800}}));
    save(bank, QDate(2026, 3, 4), "To savings", 50, 0, splits({{0, 50}})); // uncategorised: never counts
    const QStringList lines = lineTexts(BuildBudget(*club, choice(bank, QDate(2026, 3, 1), QDate(2026, 3, 31))));
    // In budget lines the three amounts are difference, budget and actual, and the difference is
    // actual less budget in both groups: 1000 - 1200 = -200 for Dues, 800 - 700 = 100 for
    // Supplies. The closing line takes expense from income in each column: -200 - 100 = -300, 1200
    // - 700 = 500, 1000 - 800 = 200.
    const QStringList expected{
        "AIncome|Dues|Other|-200|1200|1000|0",
        "AIncome|Total Income| |-200|1200|1000|2",
        "BExpense|Supplies|Other|100|700|800|0",
        "BExpense|Total Expenses| |100|700|800|2",
        "BExpense|Total Income/Expense| |-300|500|200|2",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ChkReportsTest, BudgetListsBudgetedCategoriesWithoutActualsAndIsEmptyWithNothingAtAll)
{
    const qint32 bank = bareAccount(1, "Checking", "B");
    EXPECT_TRUE(BuildBudget(*club, choice(bank, QDate(2026, 3, 1), QDate(2026, 3, 31))).empty());
    club->execute("UPDATE ChkCategories SET month_12 = 1000000, month_1 = 1000000 WHERE cat_ptr = 13");
    save(bank, QDate(2026, 12, 20), "Rent", 40, 0, splits({{13, 40}}));
    // The range covers only part of December and part of January, yet each month's budget counts
    // in full: 100 + 100 = 200. With the 40 of rent passed over, the difference is 0 - 200 = -200.
    ChkReportChoice c = choice(bank, QDate(2026, 12, 15), QDate(2027, 1, 10));
    c.selectedCategories = true; // nothing ticked: the budget still shows, the actual is passed over
    LoadChkSelectGrid("C", "B", c.catSel);
    const QStringList lines = lineTexts(BuildBudget(*club, c));
    EXPECT_EQ(lines.first(), "BExpense|Rent|Other|-200|200|0|0");
}

// ---- transaction list

TEST(ChkTransPlacement, SplitsArePlacedByTypeLetterOrByDirectionAndSign)
{
    // The pair is debit first, then credit.
    EXPECT_EQ(PlaceCategorySplit("X", true, M(10)), std::pair(M(10), Money()));
    EXPECT_EQ(PlaceCategorySplit("I", false, M(10)), std::pair(Money(), M(10)));
    // A category split without a letter keeps its sign in the column its direction gives, here -3
    // as a debit.
    EXPECT_EQ(PlaceCategorySplit(" ", true, M(-3)), std::pair(M(-3), Money()));
    // An unknown letter places the amount in neither column, so the row shows zeros.
    EXPECT_EQ(PlaceCategorySplit("Q", true, M(10)), std::pair(Money(), Money()));
    EXPECT_EQ(PlaceTransferSplit(true, M(10)), std::pair(M(10), Money()));
    // Unlike a category split, a negative transfer changes column and loses its sign: a debit of
    // -10 becomes a credit of 10.
    EXPECT_EQ(PlaceTransferSplit(true, M(-10)), std::pair(Money(), M(10)));
    EXPECT_EQ(PlaceTransferSplit(false, M(10)), std::pair(Money(), M(10)));
    EXPECT_EQ(PlaceTransferSplit(false, M(-10)), std::pair(M(10), Money()));
}

TEST_F(ChkReportsTest, TransactionListGivesOneRowPerTransactionOrOnePerChosenSplit)
{
    const qint32 bank = bareAccount(1, "Checking", "B");
    bareAccount(2, "Savings", "B");
    save(bank, QDate(2026, 4, 1), "Shop", 100, 0, splits({{12, 60}, {13, 40}}), "12");
    save(bank, QDate(2026, 4, 2), "o'brien", 0, 150, splits({{-2, 100}, {11, 50}}));
    bareRow(bank, QDate(2026, 4, 3), "Cash", 0, 5);
    save(bank, QDate(2026, 4, 4), "Rent", 30, 0, splits({{13, 30}}), "13");

    // Without chosen categories each transaction gives one row with its full amount. Several
    // splits read "Split", a single one shows its category's name, and a row without splits shows
    // an empty name.
    auto all = BuildTransactionList(*club, choice(bank));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].catName, "Split");
    EXPECT_EQ(all[0].debit, M(100));
    EXPECT_EQ(all[0].checkNumber, "12");
    // The fields have fixed widths so that plain text order is also date, number and payee order.
    // The number is padded on the left, because a blank sorts before a digit and "12" must come
    // before "101".
    EXPECT_EQ(all[0].sortField, "20260401" + QString("12").rightJustified(12) + QString("SHOP").leftJustified(35));
    EXPECT_EQ(all[1].catName, "Split");
    EXPECT_EQ(all[1].credit, M(150));
    EXPECT_EQ(all[2].catName, "");
    EXPECT_EQ(all[2].checkNumber, " ");
    EXPECT_EQ(all[3].catName, "Rent");
    EXPECT_EQ(all[3].debit, M(30));

    // With chosen categories each ticked split becomes its own row with its own amount. The
    // o'brien deposit of 150 shows only the 100 from Savings, Shop gives 60 and 40, and the cash
    // row without splits drops out.
    ChkReportChoice c = choice(bank);
    c.selectedCategories = true;
    c.byDate = false;
    LoadChkSelectGrid("CSA", "ABL", c.catSel);
    for (int r = 1; r <= c.catSel.rowUpper(); ++r) {
        const QString code = c.catSel.value(r, 1).toString();
        c.catSel.setValue(r, 0, code == "C12" || code == "C13" || code == "A2");
    }
    const auto chosen = BuildTransactionList(*club, c);
    QStringList got;
    for (const TransListRow &r : chosen)
        got << QStringLiteral("%1 %2 %3/%4").arg(r.payee, r.catName).arg(r.debit.toDouble()).arg(r.credit.toDouble());
    EXPECT_EQ(got, QStringList({"o'brien [Savings] 0/100", "Rent Rent 30/0", "Shop Supplies 60/0", "Shop Rent 40/0"}));
    // By payee the sort field begins with the payee; a row without a number pads its place.
    EXPECT_EQ(chosen[0].sortField, QString("O'BRIEN").leftJustified(35) + "20260402" + QString(12, ' '));
}

TEST_F(ChkReportsTest, ANegativeUncategorisedSplitStillListsItsTransaction)
{
    const qint32 bank = bareAccount(1, "Checking", "B");
    const qint32 key = save(bank, QDate(2026, 4, 1), "Odd", 0, 20, splits({{11, 20}}));
    // Adds a second split of -10.00 without a category straight into the table, tied to the saved
    // transaction by its key. The transaction must stay in the list with its full credit of 20 and
    // read "Split".
    club->execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, split_amount) "
                  "VALUES (?, ?, 0, 0, 0, -100000)",
                  {bank, key});
    const auto rows = BuildTransactionList(*club, choice(bank));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].catName, "Split");
    EXPECT_EQ(rows[0].credit, M(20));
}

} // namespace
} // namespace zt::test

namespace zt::test {
namespace {

using namespace checkbook;

// ---- budget editor work

TEST(ChkBudgetAmount, TypedAmountsAreCheckedAndReadAsCurrency)
{
    struct Case
    {
        const char *text;
        std::optional<double> amount;
    };
    // Empty, blank or "." reads as zero and is not refused. Digits past the cents are cut, not
    // rounded, so 1,234.567 gives 1234.56. The top value 99999 is itself allowed, and leading
    // zeros do not count towards it.
    const Case cases[] = {
        {"12.5 ", 12.5},
        {"1,234.567", 1234.56},
        {".", 0},
        {"", 0},
        {"  ", 0},
        {"99999", 99999},
        {"99999.00", 99999},
        {"99999.01", {}},
        {"100000", {}},
        {"1.2.3", {}},
        {"$45", 45},
        {"-5", 5}, // the sign is no digit or point: only 5 is kept
        {"000099999.99", {}},
        {"0000012", 12},
    };
    for (const Case &c : cases) {
        const auto got = ParseBudgetAmount(QString::fromLatin1(c.text));
        // ASSERT leaves the test at the first mismatch, so neither optional below is read while
        // empty.
        ASSERT_EQ(got.has_value(), c.amount.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(*got, Money::fromDouble(*c.amount)) << c.text;
        }
    }
}

TEST(ChkBudgetMoves, AcceptedCellsRunOnAcrossRowsAndStopAtTheEnds)
{
    struct Case
    {
        BudgetMove move;
        BudgetCell at;
        BudgetCell to;
    };
    // The index of the last row; rows count from 0, so this grid has three.
    const int last = 2;
    // clang-format off
    const Case cases[] = {
        {BudgetMove::Next, {0, 2}, {0, 3}},      {BudgetMove::Next, {0, 13}, {1, 2}},
        {BudgetMove::Next, {2, 13}, {2, 13}},    {BudgetMove::Previous, {1, 5}, {1, 4}},
        {BudgetMove::Previous, {1, 2}, {0, 13}}, {BudgetMove::Previous, {0, 2}, {0, 2}},
        {BudgetMove::Left, {1, 1}, {0, 13}},     {BudgetMove::Left, {0, 1}, {0, 1}},
        {BudgetMove::Left, {1, 6}, {1, 6}},      {BudgetMove::Right, {1, 14}, {2, 2}},
        {BudgetMove::Right, {2, 14}, {2, 14}},   {BudgetMove::Up, {1, 4}, {1, 4}},
        {BudgetMove::None, {1, 4}, {1, 4}},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(BudgetCellAfter(c.move, c.at, last), c.to)
            << int(c.move) << " from " << c.at.row << "," << c.at.column;
}

class ChkBudgetStoreTest : public BooksFixture
{ };

TEST_F(ChkBudgetStoreTest, LoadsByNameAndSavesOnlyTheChangedCategories)
{
    club->execute("UPDATE ChkCategories SET month_2 = -50000, month_3 = 250000 WHERE cat_ptr = 12");
    std::vector<BudgetRow> loaded = LoadBudgetRows(*club);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].name, "Dues");
    EXPECT_EQ(loaded[1].name, "Rent");
    EXPECT_EQ(loaded[2].name, "Supplies");
    // The months count from 0, so index 1 is month_2 and index 2 is month_3.
    EXPECT_EQ(loaded[2].months[1], Money()); // a negative month shows as 0.00
    EXPECT_EQ(loaded[2].months[2], M(25));

    // Someone else changes Supplies' March while this user types Dues'
    // January and Supplies' April: only those two months are written.
    club->execute("UPDATE ChkCategories SET month_3 = 990000 WHERE cat_ptr = 12");
    std::vector<BudgetRow> rows = loaded;
    // A month has to be changed through SetBudgetMonth: the save writes the months set this way
    // and leaves the others as the table holds them.
    SetBudgetMonth(rows[0], 0, M(1200));
    SetBudgetMonth(rows[2], 3, M(40));
    EXPECT_EQ(SaveBudgetRows(*club, rows), 2);
    EXPECT_EQ(money("SELECT month_1 FROM ChkCategories WHERE cat_ptr = 11"), M(1200));
    // The loaded copy still holds 25 for March. Writing the whole row back would wipe out the 99
    // that was stored in between.
    EXPECT_EQ(money("SELECT month_3 FROM ChkCategories WHERE cat_ptr = 12"), M(99));
    EXPECT_EQ(money("SELECT month_4 FROM ChkCategories WHERE cat_ptr = 12"), M(40));
    // February was shown as 0.00 but not set, so the stored -5.00 must survive the save.
    EXPECT_EQ(money("SELECT month_2 FROM ChkCategories WHERE cat_ptr = 12"), M(-5));
}

} // namespace
} // namespace zt::test

namespace zt::test {
namespace {

using namespace checkbook;

// ---- payroll

PayrollRow prow(const char *employee, const char *kind, const char *cat, const char *sub, double amount)
{
    PayrollRow r;
    r.employee = employee;
    r.kind = kind;
    r.catName = cat;
    r.subName = sub;
    r.amount = Money::fromDouble(amount);
    return r;
}

// Like texts, but without the mark for bold, which the payroll layouts are not checked for.
QStringList plain(const GridArray &lines)
{
    QStringList out;
    if (lines.hasRows())
        for (int r = 1; r <= lines.rowUpper(); ++r)
            out << lines.value(r, 0).toString();
    return out;
}

TEST(ChkPayrollLayouts, DetailBlockReadsAsTheWorkedExampleWithItsHalvedLines)
{
    const std::vector<PayrollRow> rows{
        prow("Pat Lee", "X", "Payroll", "Gross Wages", 1500),
        prow("Pat Lee", "Y", "Payroll Federal W/H", " ", 120),
        prow("Pat Lee", "Y", "Payroll FICA", " ", 229.5),
        prow("Pat Lee", "Y", "Payroll Medicare", " ", 53.67),
    };
    // Rows run from 1 to 1 and columns from 0 to 3. Column 1 holds the name that the payroll rows
    // are matched by, column 2 the number printed under it.
    GridArray employees(1, 1, 0, 3);
    employees.setValue(1, 1, "Pat Lee");
    employees.setValue(1, 2, "123-45-6789");
    const QString m(7, ' ');
    // Seven blanks, 37 for the description and 18 for the amount end at column 62, the same place
    // where the 46 blanks and 16 signs of the double rule end.
    const auto line = [&](const QString &d, const QString &a) {
        return m + d.leftJustified(37, ' ') + a.rightJustified(18);
    };
    // FICA and Medicare print at half their amount, while Federal W/H prints whole. Half of 53.67
    // is 26.835 and shows as 26.83, but the net is worked out with the uncut half: 1500 - 120 -
    // 114.75 - 26.835 = 1238.415, shown as 1,238.41. Adding up the printed lines would give
    // 1,238.42.
    const QStringList expected{
        m + "Payroll Report",
        " ",
        m + "Pat Lee",
        m + "123-45-6789",
        m + FormatShortDate(QDate(2026, 1, 1)) + " to " + FormatShortDate(QDate(2026, 1, 31)),
        " ",
        line("Gross Wages", "1,500.00"),
        line("  Payroll Federal W/H", "-120.00"),
        line("  Payroll FICA", "-114.75"),
        line("  Payroll Medicare", "-26.83"),
        QString(46, ' ') + QString(16, '='),
        line("Net Payment", "1,238.41"),
    };
    EXPECT_EQ(plain(PayrollDetailLines(rows, employees, QDate(2026, 1, 1), QDate(2026, 1, 31))), expected);

    std::vector<PayrollRow> two = rows;
    two.push_back(prow("Sam Roe", "X", "Payroll", "Gross Wages", 10));
    const QStringList both = plain(PayrollDetailLines(two, employees, QDate(2026, 1, 1), QDate(2026, 1, 31)));
    EXPECT_EQ(both.count("Page Break"), 1);
    EXPECT_EQ(both[12], "Page Break");
    EXPECT_EQ(both[16], m + " "); // no stored number
}

TEST(ChkPayrollLayouts, DescriptionsOfTheirStoredWidthPrintWholeBesideTheWidestAmounts)
{
    const char *gross = "Gross Salary Wages Head Coach Staff";   // 35 characters, as a subcategory holds
    const char *account = "Payroll Withholding Northwest Regio"; // 35, as an account's name holds
    const std::vector<PayrollRow> rows{
        prow("Pat Lee", "X", "Payroll", gross, 1000000000),
        prow("Pat Lee", "Y", account, " ", 12345678.9),
    };
    const QStringList lines = plain(PayrollDetailLines(rows, GridArray(), QDate(2026, 1, 1), QDate(2026, 1, 31)));
    ASSERT_EQ(lines.size(), 10);
    const QString m(7, ' ');
    // The description column of 37 holds 35 characters and two blanks. On a withheld line the two
    // blanks go in front as an indent, so a full name ends right where the amount column begins.
    EXPECT_EQ(lines[6], m + QString(gross) + "  " + QString("1,000,000,000.00").rightJustified(18));
    EXPECT_EQ(lines[7], m + "  " + QString(account) + QString("-12,345,678.90").rightJustified(18));
    EXPECT_EQ(lines[9], m + QString("Net Payment").leftJustified(37) + QString("987,654,321.10").rightJustified(18));
}

TEST(ChkPayrollLayouts, SummaryTableReadsAsTheWorkedExample)
{
    const std::vector<PayrollRow> rows{
        prow("Employee 1", "X", "Payroll", "Gross Wages", 1500), prow("Employee 1", "Y", "To Federal W/H", " ", 120),
        prow("Employee 1", "Y", "To FICA Payable", " ", 229.5),  prow("Employee 1", "Z", "From Savings", " ", 10),
        prow("Employee 2", "X", "Payroll", "Gross Wages", 1200), prow("Employee 2", "Y", "To Federal W/H", " ", 90),
        prow("Employee 2", "Y", "To FICA Payable", " ", 183.6),
    };
    // Filled by PayrollSummaryLines with the number of amount columns: one for each employee and
    // one for the total.
    int columns = 0;
    const QStringList lines = plain(PayrollSummaryLines(rows, "Total", columns));
    EXPECT_EQ(columns, 3);
    const auto f = [](const QString &a) { return a.rightJustified(17); };
    const auto row = [&](const QString &d, const QString &a, const QString &b, const QString &c) {
        return ' ' + d.leftJustified(25) + f(a) + f(b) + f(c);
    };
    const QString rule =
        QString(26, ' ') + QString(" ") + QString(16, '-') + " " + QString(16, '-') + " " + QString(16, '-');
    // The halving applies here too: 229.50 gives 114.75 and 183.60 gives 91.80. The second Total
    // Transfers runs on from the first, 234.75 + 10.00 = 244.75, and does not start again for kind
    // Z. An employee without a row for a key gets 0.00.
    const QStringList expected{
        "Category" + QString(18, ' ') + " " + QString("Employee 1").rightJustified(16) + " "
            + QString("Employee 2").rightJustified(16) + " " + QString("Total").rightJustified(16),
        QString(26, '=') + " " + QString(16, '=') + " " + QString(16, '=') + " " + QString(16, '='),
        "Payroll Expense",
        row("Gross Wages", "1,500.00", "1,200.00", "2,700.00"),
        rule,
        QString("Total Payroll Expense").leftJustified(26) + f("1,500.00") + f("1,200.00") + f("2,700.00"),
        " ",
        row("To Federal W/H", "120.00", "90.00", "210.00"),
        row("To FICA Payable", "114.75", "91.80", "206.55"),
        rule,
        QString("Total Transfers").leftJustified(26) + f("234.75") + f("181.80") + f("416.55"),
        " ",
        row("From Savings", "10.00", "0.00", "10.00"),
        rule,
        QString("Total Transfers").leftJustified(26) + f("244.75") + f("181.80") + f("426.55"),
        " ",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ChkPayrollLayouts, SummaryAddsTwoRowsOfOneEmployeeWithOneKeyAndBreaksPagesEveryTwoBlocks)
{
    // The two rows differ only in case, and they must still meet in one line of 100 + 50 = 150
    // under the first spelling.
    std::vector<PayrollRow> rows{prow("Ann", "X", "Payroll", "Gross", 100), prow("Ann", "X", "PAYROLL", "GROSS", 50)};
    int columns = 0;
    QStringList lines = plain(PayrollSummaryLines(rows, "Total", columns));
    EXPECT_EQ(lines[3],
              " " + QString("Gross").leftJustified(25) + QString("150.00").rightJustified(17)
                  + QString("150.00").rightJustified(17));

    rows.clear();
    for (int e = 0; e < 10; ++e)
        rows.push_back(prow(qPrintable(QString("Emp %1").arg(e)), "X", "Payroll", "Gross", 1));
    lines = plain(PayrollSummaryLines(rows, "Total", columns));
    // Ten employees and the total make eleven columns, too many for one block, and the blocks that
    // follow bring in a page break. None may come after the last block, or the report would end on
    // an empty page.
    EXPECT_EQ(columns, 11);
    EXPECT_EQ(lines.count("Page Break"), 1);
    EXPECT_NE(lines.last(), "Page Break");
}

class ChkPayrollTest : public ChkReportsTest
{ };

TEST_F(ChkPayrollTest, RowsFollowKindAndSignRulesAndBindNamesWithApostrophes)
{
    const qint32 bank = bareAccount(1, "Checking", "B");
    const qint32 fed = bareAccount(5, "Payroll Federal W/H", "L");
    club->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (30, 'Payroll', 'X')");
    club->execute("INSERT INTO ChkSubCategories (sub_ptr, sub_desc) VALUES (40, 'Gross Wages'), (41, 'Company FICA')");
    // CreatePayrollCats and CreatePayrollSubCats are given no database, so the new account,
    // category and subcategories must be in the books before this load.
    gLoadInvSubArray(*club);
    GridArray pay;
    gNewChkSplitArray(pay);
    // The three splits add up to the check: 1000 - 150 + 76.5 = 926.5. The -150 goes to the
    // liability account through its negated number.
    setSplitRow(pay, 1, 30, 40, M(1000));
    setSplitRow(pay, 2, -fed, 0, M(-150));
    setSplitRow(pay, 3, 30, 41, M(76.5));
    save(bank, QDate(2026, 1, 15), "Dan O'Brien", 926.5, 0, pay);
    save(bank, QDate(2026, 1, 31), "Dan O'Brien", 926.5, 0, pay);
    save(bank, QDate(2026, 2, 15), "Dan O'Brien", 926.5, 0, pay); // out of range

    const QList<qint32> cats = CreatePayrollCats();
    EXPECT_EQ(cats, QList<qint32>({30, -fed}));
    // Company FICA is left out of the list. The rows further down show the effect: it appears in
    // the plain report but not in the one by employee.
    EXPECT_EQ(CreatePayrollSubCats(), QList<qint32>({40}));
    const GridArray employees = CreateEmployeeList(*club, bank, cats, CreatePayrollSubCats());
    ASSERT_EQ(employees.rowUpper(), 1);
    EXPECT_EQ(employees.value(1, 1).toString(), "Dan O'Brien");
    // The list is also stored in a table, and the apostrophe must arrive there as a single
    // character.
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkEmployeeList WHERE employee_name = 'Dan O''Brien'").toInt(), 1);

    PayrollChoice c;
    c.acctNo = bank;
    c.employees = employees;
    c.payrollCats = cats;
    c.from = QDate(2026, 1, 1);
    c.to = QDate(2026, 1, 31);
    QStringList got;
    for (const PayrollRow &r : BuildPayrollRows(*club, c))
        got << QStringLiteral("%1|%2|%3|%4").arg(r.kind, r.catName, r.subName).arg(r.amount.toDouble());
    // Two of the three checks lie in January, so each amount is doubled: 153, 2000 and 300. The
    // withheld amount is stored negative but comes out positive under kind Y.
    EXPECT_EQ(
        got,
        QStringList({"X|Payroll|Company FICA|153", "X|Payroll|Gross Wages|2000", "Y|To Payroll Federal W/H| |300"}));
    // By employee, the "To " before the account's name goes away as well as the Company FICA row.
    c.byEmployee = true;
    got.clear();
    for (const PayrollRow &r : BuildPayrollRows(*club, c))
        got << QStringLiteral("%1|%2|%3|%4").arg(r.kind, r.catName, r.subName).arg(r.amount.toDouble());
    EXPECT_EQ(got, QStringList({"X|Payroll|Gross Wages|2000", "Y|Payroll Federal W/H| |300"}));
    // From here the ticks in the employee grid decide, and no tick means no rows.
    c.allEmployees = false; // nobody ticked
    EXPECT_TRUE(BuildPayrollRows(*club, c).empty());
}

TEST(ChkPayrollMask, SocialSecurityNumbersShowOnlyTheirLastFourDigits)
{
    EXPECT_EQ(MaskedSocialSecurity("123-45-6789"), "***-**-6789");
    // Text that is not a full number comes back unchanged: a blank stays a blank, and four digits
    // alone get no stars.
    EXPECT_EQ(MaskedSocialSecurity(" "), " ");
    EXPECT_EQ(MaskedSocialSecurity("6789"), "6789");
}

} // namespace
} // namespace zt::test
