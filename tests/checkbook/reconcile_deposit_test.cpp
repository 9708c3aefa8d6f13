// Reconciliation (array, sort keys, totals, marks, finish) and the automatic
// deposit of member payments.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/auto_deposit.h"
#include "checkbook/reconcile.h"

namespace zt::test {
namespace {

using namespace checkbook;

// Writes checkbook rows and member payments into a club database, runs the reconciliation and
// deposit code on them, and compares the returned arrays and the stored rows with worked figures.
// A reconciliation goes from the built array through ticks and totals to the finish, which turns
// the ticked rows into cleared ones. A deposit goes from sums per category through the refusal
// check to the posting. Each fixture creates its bank account in SetUp, because the rows, the
// array and the posting all refer to its number.
class ReconcileTest : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(1000));
    }
    qint32 row(const QString &date, int number, const QString &payee, double debit, double credit,
               const QString &stat = " ")
    {
        // An empty date is stored as Null so that a test can make an undated row. The default
        // status, one blank, means neither ticked ("*") nor cleared ("C").
        club->execute(
            "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, credit_amount, "
            "check_stat) VALUES (?,?,?,?,?,?,?)",
            {bank, date.isEmpty() ? QVariant() : QVariant(date), number, payee, QVariant::fromValue(M(debit)),
             QVariant::fromValue(M(credit)), stat});
        return qint32(club->lastInsertRowId());
    }
    QString stat(qint32 key)
    {
        return club->scalar("SELECT check_stat FROM ChkTrans WHERE splittran_ptr = ?", {key}).toString();
    }
    qint32 bank = 0;
};

TEST_F(ReconcileTest, ArrayHoldsUnclearedRowsWithTheirKeysInTypeOrder)
{
    row("2026-01-10", 102, "Hardware", 50, 0);
    row("2026-01-10", 0, "Dues", 0, 100, "*");
    row("2026-01-09", 0, "Both", 30, 20);
    row("", 7, "Undated", 0, 0);
    // The date passed in replaces a missing check date. It is fixed here so that the keys of the
    // undated row can be written out below.
    const GridArray rec = BuildReconcileArray(*club, bank, {2026, 2, 1});
    ASSERT_EQ(rec.rowCount(), 4); // the cleared opening row stays out
    QStringList keys11, amounts;
    for (int r = 1; r <= 4; ++r) {
        keys11 << rec.value(r, 11).toString();
        amounts << rec.value(r, RecAmount).toString();
    }
    // Column 11 joins the type letter, the check number right-aligned in nine places and the date
    // as yyyymmdd. Number 0 becomes nine blanks, which sort before the 7. "Both" has a debit of 30
    // and a credit of 20 and counts as a payment, type X, of -30.00.
    EXPECT_EQ(keys11,
              QStringList({"I         20260110", "I        720260201", "X         20260109", "X      10220260110"}));
    EXPECT_EQ(amounts, QStringList({"100.00 ", "0.00 ", "-30.00 ", "-50.00 "}));
    // row 1: the preticked deposit
    EXPECT_TRUE(rec.value(1, RecClear).toBool());
    EXPECT_EQ(rec.value(1, RecType).toString(), "Deposit");
    EXPECT_EQ(rec.value(1, RecPayee).toString(), " Dues");
    EXPECT_EQ(rec.value(1, 7).toString(), "20260110         I");
    EXPECT_EQ(rec.value(1, 9).toString(), "1I         20260110");
    // The amount fills twelve places. A payment's minus sign takes the first of them, ahead of the
    // padding, as in row 4.
    EXPECT_EQ(rec.value(1, 10).toString(), "      100.0020260110I");
    EXPECT_EQ(rec.value(1, 12).toString(), QStringLiteral("DUES").leftJustified(50) + "20260110I");
    EXPECT_EQ(rec.value(2, RecDate).toDate(), QDate(2026, 2, 1)); // undated takes today
    EXPECT_EQ(rec.value(2, RecCheck).toString(), "7");
    EXPECT_EQ(rec.value(4, 8).toString(), "      10220260110X");
    EXPECT_EQ(rec.value(4, 10).toString(), "-      50.0020260110X");
}

TEST_F(ReconcileTest, TotalsFollowTheTicksAndAZeroDifferenceFinishes)
{
    const qint32 dep = row("2026-01-10", 0, "Dues", 0, 100);
    const qint32 pay = row("2026-01-11", 0, "Store", 50, 0, "*");
    ReconcileImage image;
    GridArray rec = BuildReconcileArray(*club, bank, QDate::currentDate(), &image);
    // Only the payment is ticked: 1000 - 50 = 950, and 950 - 1100 leaves the difference of -150 in
    // slot 8.
    ReconcileTotals t = CalcReconcileTotals(rec, M(1000), M(1100));
    // the preticked payment counts at once
    EXPECT_EQ(t[1], M(-50));
    EXPECT_EQ(t[8], M(-150));
    // The rows are found by key, so the test does not depend on their order. With two rows
    // numbered 1 and 2, the other one is 3 - depRow.
    const int depRow = rec.value(1, RecKey).toInt() == dep ? 1 : 2;
    const int payRow = 3 - depRow;
    rec.setValue(depRow, RecClear, true);
    rec.setValue(payRow, RecClear, false);
    // Now only the deposit is ticked: 1000 + 100 = 1100, which meets the statement, so slot 8
    // becomes 0.
    t = CalcReconcileTotals(rec, M(1000), M(1100));
    EXPECT_EQ(t, (ReconcileTotals{M(100), M(0), M(100), M(1100), M(1000), M(100), M(100), M(100), M(0)}));
    EXPECT_TRUE(rec.value(depRow, 9).toString().startsWith('1'));
    EXPECT_TRUE(rec.value(payRow, 9).toString().startsWith('0'));
    // The mark passed in is written for a ticked row only; the same call on the unticked payment
    // clears its stored "*".
    SetClearedStat(*club, rec, depRow, "*");
    SetClearedStat(*club, rec, payRow, "*");
    EXPECT_EQ(stat(dep), "*");
    EXPECT_EQ(stat(pay), " "); // unticking writes a blank at once

    // A statement one cent higher leaves a difference of -0.01. The finish then returns false and
    // the deposit keeps its "*".
    EXPECT_FALSE(FinishReconcile(*club, rec, image, bank, M(1000), M(1100.01), {2026, 1, 31}));
    EXPECT_EQ(stat(dep), "*");
    ASSERT_TRUE(FinishReconcile(*club, rec, image, bank, M(1000), M(1100), {2026, 1, 31}));
    EXPECT_EQ(stat(dep), "C");
    EXPECT_EQ(stat(pay), " ");
    EXPECT_EQ(money("SELECT begin_balance FROM ChkAccount WHERE acct_no = ?", {bank}), M(1100));
    EXPECT_EQ(club->scalar("SELECT begin_date FROM ChkAccount WHERE acct_no = ?", {bank}).toString().left(10),
              "2026-01-31");
    // The finished deposit is no longer offered; the unticked payment waits for the next
    // reconciliation.
    EXPECT_EQ(BuildReconcileArray(*club, bank).rowCount(), 1);
}

class AutoDepositTest : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        // The code lists have to be loaded before the tests ask GetInvoiceAbbr for the
        // abbreviations their payments carry.
        LoadCodeLists(*club);
        bank = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(0));
        club->execute("INSERT OR IGNORE INTO PoolCodes (pool_abbr) VALUES ('AAA'), ('BBB')");
        // One family in each facility, so that a facility filter can tell their payments apart.
        club->execute("INSERT INTO Family (family_no, facility_abbr) VALUES (1, 'AAA'), (2, 'BBB')");
    }
    void payment(const char *table, int family, const QString &abbr, double credit, const QString &entered)
    {
        // The table name goes in as quoted text because SQL cannot bind an identifier, and
        // TRANSACTION is a keyword.
        club->execute(QStringLiteral("INSERT INTO \"%1\" (family_no, trans_abbr, credit_amount, debit_amount, "
                                     "entered_date, posting_date) VALUES (?,?,?,0,?,?)")
                          .arg(table),
                      {family, abbr, QVariant::fromValue(M(credit)), entered, entered});
    }
    qint32 bank = 0;
};

TEST_F(AutoDepositTest, SumsCreditsOfOpenAndClosedRowsPerCategoryInTheEntryRange)
{
    const QString dues = GetInvoiceAbbr(1);
    const QString fees = GetInvoiceAbbr(2);
    ASSERT_FALSE(dues.trimmed().isEmpty());
    payment("Transaction", 1, dues, 50, "2026-03-01");
    payment("History", 2, dues, 25, "2026-03-02 00:00:00");
    payment("Transaction", 1, fees, -10, "2026-03-02");
    payment("Transaction", 1, dues, 999, "2026-03-03"); // after the range
    club->execute("INSERT INTO \"Transaction\" (family_no, trans_abbr, debit_amount, entered_date) VALUES "
                  "(1, ?, ?, '2026-03-01')",
                  {dues, QVariant::fromValue(M(80))}); // a charge does not count
    // A blank facility means no filter. Slot 1 is 50 + 25 = 75 from both tables, slot 2 is -10 and
    // slot 6 is their total, 65. The time part of the March 2 entry does not push it out of the
    // range.
    DepositSums s = SumDeposits(*club, {2026, 3, 1}, {2026, 3, 2}, " ");
    EXPECT_EQ(s[1], M(75));
    EXPECT_EQ(s[2], M(-10));
    EXPECT_EQ(s[6], M(65));
    s = SumDeposits(*club, {2026, 3, 1}, {2026, 3, 2}, "BBB");
    EXPECT_EQ(s[1], M(25));
    EXPECT_EQ(s[6], M(25));
    EXPECT_EQ(DefaultDepositDate(*club), QDate(2026, 3, 3)); // the same field as the filter

    s = SumDeposits(*club, {2026, 3, 1}, {2026, 3, 2}, "");
    // The indexes match those of the sums, so slot 0 is unused. Slot 2 holds -10 but has no
    // category yet, and a negative amount needs one too.
    std::array<qint32, 6> cats{0, 11, 0, 0, 0, 0};
    EXPECT_EQ(DepositRefusal(s, cats).left(40), "Please select a Checkbook Category for a");
    cats[2] = 11;
    ASSERT_EQ(DepositRefusal(s, cats), QString());
    // Both amounts go to category 11 yet stay separate splits, 75 and -10, which add up to the 65
    // of the register row.
    const qint32 key = PostAutoDeposit(*club, bank, {2026, 3, 2}, s, cats);
    EXPECT_EQ(registerOf(bank), QStringList({"Opening Balance 0/0=0", "Automatic Deposit 0/65=65"}));
    EXPECT_EQ(splitRows(key), QStringList({"1:11:75", "2:11:-10"}));
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

TEST_F(AutoDepositTest, RefusalsAndDefaultCategories)
{
    DepositSums none{};
    EXPECT_EQ(DepositRefusal(none, {}), "There are no amounts to post.");
    DepositSums cancel{};
    // Both amounts have a category in the call below, so what is refused is the net of 10 - 10 =
    // 0.
    cancel[1] = M(10);
    cancel[2] = M(-10);
    EXPECT_EQ(DepositRefusal(cancel, {0, 1, 1, 0, 0, 0}), "A deposit must be a positive amount.");

    club->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (30, 'Dues Income', 'I'), "
                  "(32, 'Dues', 'X')");
    // DefaultIncomeCategory gets no database and works from the loaded lists, so they are reloaded
    // after each direct change of ChkCategories.
    gLoadInvSubArray(*club);
    EXPECT_EQ(DefaultIncomeCategory("DUES"), 11); // the same description beats one containing it; expenses never
    club->execute("DELETE FROM ChkCategories WHERE cat_ptr = 11");
    gLoadInvSubArray(*club);
    EXPECT_EQ(DefaultIncomeCategory("Dues"), 30);
    EXPECT_EQ(DefaultIncomeCategory("Travel"), 0);
}

} // namespace
} // namespace zt::test
