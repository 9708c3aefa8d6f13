// The account and escrow balances: current balances against balances as of
// an earlier day, the restrictions that drop accounts, and the rows the
// layouts read.
#include "account_reports_fixture.h"
#include "reports/financial/account_balances.h"
#include "support/test_support.h"

namespace zt::test {
namespace {

using namespace zt::financial;

// A fixed day, passed in as today, keeps the titles and the choice between current and as-of
// reports independent of the clock.
const QDate kToday(2026, 3, 20);

// Each test fills the club database, runs BuildAccountBalances and then reads back RACCOUNT and
// RTRANSACTION from the work database through these helpers.
class Balances : public AccountReportsFixture
{
protected:
    // Amounts come back as whole ten-thousandths, so a stored 600000 reads "60.00". The column
    // name is placed in the SQL text because a bound value cannot stand for an identifier.
    QString raccount(qint32 familyNo, const QString &field)
    {
        const QVariant v =
            work->scalar(QStringLiteral("SELECT \"%1\" FROM RACCOUNT WHERE family_no = ?").arg(field), {familyNo});
        return QString::number(double(v.toLongLong()) / 10000.0, 'f', 2);
    }
    // Row order is the order in which the accounts were written, which lets a test check the
    // report's sorting.
    QStringList listed()
    {
        QStringList out;
        for (const QVariantList &r : work->select("SELECT acct_no FROM RACCOUNT ORDER BY rowid").rows)
            out << r[0].toString();
        return out;
    }
    // "date|abbr|debit|credit|C/H" per line of the account, in date order.
    QStringList lines(qint32 familyNo)
    {
        QStringList out;
        // Lines of one day are told apart by rowid, so they keep the order in which the build
        // wrote them. Only the first ten characters of the date are kept, which drops a time part.
        for (const QVariantList &r :
             work->select("SELECT posting_date, trans_abbr, debit_amount, credit_amount, curr_hist FROM RTRANSACTION "
                          "WHERE family_no = ? ORDER BY posting_date, rowid",
                          {familyNo})
                 .rows)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r[0].toString().left(10), r[1].toString())
                       .arg(double(r[2].toLongLong()) / 10000.0, 0, 'f', 2)
                       .arg(double(r[3].toLongLong()) / 10000.0, 0, 'f', 2)
                       .arg(r[4].toString());
        return out;
    }
};

TEST_F(Balances, AsOfADayCountsThatDayFromBothTablesAndItsLinesAddUpToTheBalances)
{
    // The stored dues balance of 100 equals day one 10 plus the postings 20, 30 and 40, while the
    // stored 5 in column 3 matches no posting. A build that read the wrong source would therefore
    // show.
    const qint32 a = account(1, "Adams", "Ann", {{"curbal_1", 100.0}, {"prevbaldayone_1", 10.0}, {"curbal_3", 5.0}});
    post(a, QDate(2026, 1, 10), "D", 20, 0, "January dues", "History");
    post(a, QDate(2026, 3, 1), "D", 30, 0, "March dues");
    post(a, QDate(2026, 3, 1), "T", 0, 4, "Bus refund");
    post(a, QDate(2026, 3, 2), "D", 40, 0, "Next day");
    post(a, QDate(2026, 2, 1), "X", 99, 0, "Not a category");

    BalancesChoice c;
    c.customDate = true;
    c.asOfDate = QDate(2026, 3, 1);
    c.filter.accountStatus = reports::ReportFilter::ActiveAndInactive;
    const BalancesReport r = BuildAccountBalances(*club, *work, c, kToday);
    EXPECT_TRUE(r.asOf);
    EXPECT_EQ(r.layout, "ZTTransBalOldDate");
    EXPECT_EQ(r.title, zt::test::underLocale("Account Balances as of 3/1/2026", "Account Balances as of 1 Mar 2026"));
    EXPECT_EQ(r.accounts, 1);
    // The global mode flag must not stay set after an as-of build, or it could affect the next
    // report.
    EXPECT_FALSE(gBalAsOfMode);
    EXPECT_EQ(raccount(a, "curbal_1"), "60.00"); // 10 day one + 20 history + 30 on the day
    // No day-one balance here, so the credit alone counts: 0 - 4 = -4.
    EXPECT_EQ(raccount(a, "curbal_3"), "-4.00");
    // 60 - 4 = 56. The 99 under the unknown code is not part of it.
    EXPECT_EQ(raccount(a, "curbal_total"), "56.00");
    EXPECT_EQ(raccount(a, "lastpayment_amount"), "0.00");
    // Starting balance, then both tables up to the day; the unknown code is
    // listed but has no column; the day after is left out.
    const QStringList l = lines(a);
    // One starting line and four postings. The assertion stops the test here if lines are missing,
    // before they are read by index.
    ASSERT_EQ(l.size(), 5) << l.join("\n").toStdString();
    EXPECT_TRUE(l[1].startsWith("2026-01-10|D|20.00|0.00|H"));
    EXPECT_TRUE(l[2].startsWith("2026-02-01|X|99.00"));
    EXPECT_EQ(l[3], "2026-03-01|D|30.00|0.00|C");
    EXPECT_EQ(l[4], "2026-03-01|T|0.00|4.00|C");

    // The same account now: stored balances, and every open line.
    c.customDate = false;
    // Built into the same work database, so this also shows that a build replaces the rows of the
    // one before.
    const BalancesReport now = BuildAccountBalances(*club, *work, c, kToday);
    EXPECT_EQ(now.layout, "ZTTransBal");
    EXPECT_EQ(now.title,
              zt::test::underLocale("Account Balances as of 3/20/2026", "Account Balances as of 20 Mar 2026"));
    EXPECT_EQ(raccount(a, "curbal_1"), "100.00");
    // The four open postings, including the one of the next day. The closed-out January line and
    // the starting balance are gone.
    EXPECT_EQ(lines(a).size(), 4);
}

TEST_F(Balances, TodayAsTheCustomDateIsTheCurrentReportAndALaterDayIsAsOf)
{
    const qint32 a = account(1, "Adams", "Ann", {{"curbal_1", 100.0}});
    // Posted after kToday, so only an as-of date later than today can bring it in.
    post(a, QDate(2026, 3, 25), "D", 100, 0);
    BalancesChoice c;
    c.customDate = true;
    c.asOfDate = kToday;
    // PlanBalances settles the layout without filling the work tables.
    EXPECT_EQ(PlanBalances(c, kToday).layout, "ZTTransBal");
    c.asOfDate = QDate(2026, 3, 31);
    const BalancesReport r = BuildAccountBalances(*club, *work, c, kToday);
    EXPECT_EQ(r.layout, "ZTTransBalOldDate");
    // Day one is 0 and the posting of 3/25 falls before 3/31, giving 0 + 100.
    EXPECT_EQ(raccount(a, "curbal_1"), "100.00");
    // Before the account's first posting: its day-one balances alone.
    c.asOfDate = QDate(2025, 1, 1);
    BuildAccountBalances(*club, *work, c, kToday);
    EXPECT_EQ(raccount(a, "curbal_1"), "0.00");
    EXPECT_EQ(lines(a).size(), 1); // "No Activity"
}

TEST_F(Balances, RestrictionsDropAccountsByThresholdZeroBalancesAndEscrow)
{
    // Each case is one account with three balances. It is kept only when its sum exceeds the
    // threshold, so a sum equal to it drops out. With 50 due and an escrow of -80, the current
    // report counts 50 + 0 = 50, above 40, but the as-of report counts 50 - 80 = -30 and drops the
    // account.
    struct Case
    {
        const char *name;
        double dues, escrow, travel;
        bool thresholdOn;
        double threshold;
        // Without includeZero an account is dropped when each balance is zero, not when they
        // merely cancel out: 10 and -10 stay. With escrowOnly a credit in any of the three columns
        // is enough, and an account without one is dropped.
        bool includeZero, escrowOnly, asOf;
        bool kept;
    };
    // clang-format off
    const Case cases[] = {
        {"sum exactly at the threshold",      0.00, 0,   0,    true,  0.00, true,  false, false, false},
        {"one cent above",                    0.01, 0,   0,    true,  0.00, true,  false, false, true},
        {"escrow credit counts 0 now",        50,   -80, 0,    true,  40,   true,  false, false, true},
        {"escrow credit nets as of a day",    50,   -80, 0,    true,  40,   true,  false, true,  false},
        {"all zero without zero accounts",    0,    0,   0,    false, 0,    false, false, false, false},
        {"all zero with zero accounts",       0,    0,   0,    false, 0,    true,  false, false, true},
        {"plus and minus are not zero",       10,   0,   -10,  false, 0,    false, false, false, true},
        {"escrows: a credit anywhere",        0,    0,   -5,   false, 0,    false, true,  false, true},
        {"escrows: nothing owed back",        20,   0,   0,    true,  999,  true,  true,  false, false},
    };
    // clang-format on
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one database, so the previous account must go before the next is
        // counted.
        club->execute("DELETE FROM Family");
        // Now the balances are the stored ones; as of a day, the day-one ones.
        const char *prefix = k.asOf ? "prevbaldayone_" : "curbal_";
        account(7, "Baker", "Bo",
                {{QString::fromLatin1(prefix) + "1", k.dues},
                 {QString::fromLatin1(prefix) + "2", k.escrow},
                 {QString::fromLatin1(prefix) + "3", k.travel}});
        BalancesChoice c;
        c.thresholdOn = k.thresholdOn;
        c.threshold = Amt(k.threshold);
        c.includeZero = k.includeZero;
        c.escrowOnly = k.escrowOnly;
        c.customDate = k.asOf;
        // Read only when customDate is on. No postings exist, so the as-of balances are the
        // day-one balances alone.
        c.asOfDate = QDate(2026, 1, 1);
        const BalancesReport r = BuildAccountBalances(*club, *work, c, kToday);
        // The count returned and the rows written are checked separately, as they could disagree.
        EXPECT_EQ(r.accounts, k.kept ? 1 : 0);
        EXPECT_EQ(listed().size(), k.kept ? 1 : 0);
    }
}

TEST_F(Balances, EscrowReportKeepsOnlyCreditsAndFiltersByFacilityAndStatus)
{
    const qint32 a = account(1, "Cole", "Cy", {{"curbal_1", 25.0}, {"curbal_2", -5.0}, {"facility_abbr", "MP"}});
    // Right facility but inactive, so the default status filter must drop it. The next account is
    // active but has no facility.
    account(2, "Dunn", "Di", {{"curbal_2", -9.0}, {"is_inactive", true}, {"facility_abbr", "MP"}});
    account(3, "Eves", "Ed", {{"curbal_2", -9.0}});
    BalancesChoice c;
    c.escrowOnly = true;
    c.filter.accountFacility = "MP";
    const BalancesReport r = BuildAccountBalances(*club, *work, c, kToday);
    EXPECT_EQ(r.title, zt::test::underLocale("Escrow Balances as of 3/20/2026", "Escrow Balances as of 20 Mar 2026"));
    // The abbreviation MP is replaced by the name that the fixture put in the facility list.
    EXPECT_EQ(r.teamLine, "Main Pool - Active Only");
    EXPECT_EQ(listed(), QStringList{"1"});
    // The account owes 25 here, but an escrow report shows credits only, so the amount becomes
    // zero and the -5 stays.
    EXPECT_EQ(raccount(a, "curbal_1"), "0.00");
    EXPECT_EQ(raccount(a, "curbal_2"), "-5.00");

    c.filter.accountStatus = reports::ReportFilter::ActiveAndInactive;
    c.filter.accountFacility.clear();
    BuildAccountBalances(*club, *work, c, kToday);
    EXPECT_EQ(listed(), (QStringList{"1", "2", "3"})); // primary name order
    EXPECT_EQ(PlanBalances(c, kToday).teamLine, "All Facilities");
}

} // namespace
} // namespace zt::test
