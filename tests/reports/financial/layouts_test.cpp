// Every layout of the financial reports renders from the rows its producer
// writes: the captions, the amounts and the options that show or hide
// columns. ZT_FIN_PDF_DIR keeps the PDF files to look at.
#include "account_reports_fixture.h"
#include "core/code_list_state.h"
#include "core/database_settings.h"
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/financial/account_balances.h"
#include "reports/financial/athlete_balances.h"
#include "reports/financial/transaction_lines.h"
#include "support/test_support.h"

namespace zt::test {
namespace {

using namespace zt::financial;

// Adds 24 families with postings and athletes to the base fixture. A test builds the rows of a
// report in the work database, and run() then prints them and returns the pages.
class FinancialLayouts : public AccountReportsFixture
{
protected:
    // The text of the balances now or as of 28 Feb 2026, made on 20 Mar 2026.
    QString balancesText(bool asOf)
    {
        // The two cases differ in customDate alone; the day itself is filled in both times.
        BalancesChoice c;
        c.customDate = asOf;
        c.asOfDate = QDate(2026, 2, 28);
        // Today is passed in as a fixed date, so the result does not hang on the machine's clock.
        // The rows must be built before run(), which only prints what the work database holds.
        const BalancesReport r = BuildAccountBalances(*club, *work, c, QDate(2026, 3, 20));
        return pageText(run(r.layout, r.title, r.teamLine));
    }

    void SetUp() override
    {
        // Must come first, because the accounts below go into the club database that the base
        // fixture provides.
        AccountReportsFixture::SetUp();
        // Enough accounts and lines for a second page.
        for (int i = 0; i < 24; ++i) {
            // Accounts are numbered 100 to 123, and the two-digit names sort as text in the same
            // order as i. The first balance is 45.00 x i, and every fourth family also has a
            // credit of 25.00 in the second category.
            const qint32 f = account(100 + i, QStringLiteral("Family%1").arg(i, 2, 10, QChar('0')), "Pat",
                                     {{"curbal_1", 45.0 * i},
                                      {"curbal_2", i % 4 == 0 ? -25.0 : 0.0},
                                      {"prevbaldayone_1", 10.0},
                                      {"primary_homephone", "555-0100"},
                                      {"primary_offphone", "555-0199"}});
            // Kept in the order of i, so that families[1] is Family01.
            families.append(f);
            // March dues are open postings and February dues closed out, so a report as of the end
            // of February has to read History. The 24 families have 48 dues of 45.00, and every
            // third family makes one payment of 90.00, 8 in all.
            post(f, QDate(2026, 3, 2), "D", 45, 0, "March dues");
            post(f, QDate(2026, 2, 2), "D", 45, 0, "February dues", "History");
            if (i % 3 == 0)
                post(f, QDate(2026, 3, 9), "D", 0, 90, "Payment, thank you");
            // Two athletes for each family: a boy in JR born 2012 to 2016 and a girl in SR born
            // 2013 to 2017. With birthdays on 1 May they are 8 to 13 years old on 20 March 2026.
            for (int k = 0; k < 2; ++k)
                insert("AthleteZT",
                       {{"family_no", f},
                        {"last_name", QStringLiteral("Family%1").arg(i, 2, 10, QChar('0'))},
                        {"first_name", QStringLiteral("Kid%1").arg(k)},
                        {"birth_date", QDate(2012 + k + i % 5, 5, 1)},
                        {"ath_sex", k ? "F" : "M"},
                        {"group_abbr", k ? "SR" : "JR"}});
        }
        // One balance too wide for a narrow column.
        club->execute("UPDATE Family SET curbal_1 = ? WHERE family_no = ?",
                      {QVariant::fromValue(Amt(12345678.90)), families[1]});
        // Seniors are numbered before juniors, against the alphabet, and a blank entry closes the
        // list.
        gGroupArray = {{"SR", "Senior", 1, 0}, {"JR", "Junior", 2, 0}, {}};
    }
    report::RenderedReport run(const QString &layout, const QString &title, QString teamLine, int lastPayment = 0,
                               bool phones = true)
    {
        // RunReport is handed only the path of the layout, so title, team line and print options
        // must be set beforehand.
        reports::gSetReportParameters(title, "NS", teamLine, {}, {}, {}, false, phones, lastPayment, false, false);
        // Counting before and after proves that this very run showed one report, and not that an
        // older one is still in the list. The check is an EXPECT because an ASSERT cannot be used
        // in a function that returns a value, so the empty case is left by hand below.
        const qsizetype before = shown.size();
        reports::RunReport({.layoutPath = reports::ReportLayoutPath(layout)});
        EXPECT_EQ(shown.size(), before + 1) << layout.toStdString();
        if (shown.size() == before)
            return {};
        keepPdf(shown.last(), layout);
        return shown.last();
    }
    QList<qint32> families;
};

// One choice is changed step by step: balances now with all options, then as of a past day, then
// credits only. Each time the report is built anew before it is printed.
TEST_F(FinancialLayouts, BalancesNowAndAsOfADayPrintEachAccountWithItsLines)
{
    BalancesChoice c;
    c.lastPayment = c.agingDays = true;
    BalancesReport r = BuildAccountBalances(*club, *work, c, QDate(2026, 3, 20));
    report::RenderedReport out = run(r.layout, r.title, r.teamLine, r.lastPaymentOption);
    QString text = pageText(out);
    // The 24 accounts must not fit on one page, so that the change of page is exercised too.
    EXPECT_GE(out.pages.size(), 2);
    for (const QString &expected :
         {zt::test::underLocale("Account Balances as of 3/20/2026", "Account Balances as of 20 Mar 2026"),
          QStringLiteral("All Facilities - Active Only"), QStringLiteral("Family00"), QStringLiteral("March dues"),
          QStringLiteral("555-0100"), QStringLiteral("Last Payment"), QStringLiteral("12,345,678.90"),
          QStringLiteral("Aging")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();

    // The last payment option stays set in the choice, but run() is passed 0 for it and false for
    // the phones. Both must therefore be missing from this print.
    c.customDate = true;
    c.asOfDate = QDate(2026, 2, 28);
    r = BuildAccountBalances(*club, *work, c, QDate(2026, 3, 20));
    out = run(r.layout, r.title, r.teamLine, 0, false);
    text = pageText(out);
    EXPECT_TRUE(
        text.contains(zt::test::underLocale("Account Balances as of 2/28/2026", "Account Balances as of 28 Feb 2026")));
    // As of 28 February the closed-out dues of 2 February count, while those of 2 March lie in the
    // future.
    EXPECT_TRUE(text.contains("February dues"));
    EXPECT_FALSE(text.contains("March dues"));
    EXPECT_FALSE(text.contains("555-0100"));
    EXPECT_FALSE(text.contains("Last Payment"));

    // Starts from a fresh choice, so the past day and the options above do not carry over.
    c = {};
    c.escrowOnly = true;
    r = BuildAccountBalances(*club, *work, c, QDate(2026, 3, 20));
    out = run(r.layout, r.title, r.teamLine);
    // The balance is stored as -25.00 and printed without the sign, marked CR.
    EXPECT_TRUE(pageText(out).contains("25.00 CR"));
}

// Puts the widest amounts into each column of four reports and checks that they neither crowd
// their neighbours nor become too small to read.
TEST_F(FinancialLayouts, EightDigitBalancesAndTotalsStandApartInEveryColumn)
{
    // Balances of eight places in every category, and postings whose totals reach eight places.
    const QVariant big = QVariant::fromValue(Amt(-19999999.99));
    // All five categories get the same credit, so an account's total is 5 x 19,999,999.99 =
    // 99,999,999.95 CR.
    club->execute("UPDATE Family SET curbal_1 = ?, curbal_2 = ?, curbal_3 = ?, curbal_4 = ?, curbal_5 = ?, "
                  "prevbaldayone_1 = ?",
                  {big, big, big, big, big, big});
    // Three equal charges and payments bring the list's totals to eight places as well. With the
    // 48 dues the charges come to 3 x 24,999,999.99 + 2,160.00 = 75,002,159.97.
    for (int i = 0; i < 3; ++i) {
        post(families[i], QDate(2026, 3, 3), "D", 24999999.99, 0, "Pool lease");
        post(families[i], QDate(2026, 3, 4), "D", 0, 24999999.99, "Pool lease paid");
    }
    QList<report::RenderedReport> printed;
    BalancesChoice c;
    c.lastPayment = c.agingDays = true;
    BalancesReport r = BuildAccountBalances(*club, *work, c, QDate(2026, 3, 20));
    printed << run(r.layout, r.title, r.teamLine, r.lastPaymentOption);
    c.customDate = true;
    // Late enough to take in the big postings of 3 and 4 March.
    c.asOfDate = QDate(2026, 3, 10);
    r = BuildAccountBalances(*club, *work, c, QDate(2026, 3, 20));
    printed << run(r.layout, r.title, r.teamLine, 0);
    TransListChoice t;
    t.from = QDate(2026, 2, 1);
    t.to = QDate(2026, 3, 31);
    for (const auto sort : {TransListChoice::ByName, TransListChoice::ByCategory}) {
        t.sort = sort;
        // The lines are written again for each order, just before the run that prints them.
        WriteTransactionLines(*work, BuildTransactionLines(*club, t));
        printed << run(TransactionListLayout(t), TransactionListTitle(t), TransactionListCaption(t));
    }
    // Item 0 is the balances now and item 2 the transaction list by name. The amounts are looked
    // for in these two only, but the layout checks below cover all four reports.
    const QString text = pageText(printed[0]) + pageText(printed[2]);
    for (const char *expected : {"19,999,999.99 CR", "99,999,999.95 CR", "24,999,999.99", "75,002,159.97"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    for (const report::RenderedReport &out : printed) {
        const QStringList crowded = crowdedTexts(out);
        EXPECT_TRUE(crowded.isEmpty()) << out.title.toStdString() << ":\n  "
                                       << crowded.join(QStringLiteral("\n  ")).toStdString();
        for (const report::Page &page : out.pages) {
            for (const report::PageItem &it : page.items) {
                // The pattern picks out big amounts such as 19,999,999.99 and 99,999,999.95. They
                // may not be made to fit by going below 7 points.
                if (it.kind == report::PageItem::Text && it.text.contains(QLatin1String("999.9"))) {
                    EXPECT_GE(it.pointSize, 7) << it.text.toStdString();
                }
            }
        }
    }
}

// Checks the order for the balances now and for those as of a day, so that both ways of building
// the report sort alike.
TEST_F(FinancialLayouts, BalancesListAccountsByPrimaryNameNotByNumber)
{
    // Takes out the families of SetUp, so that only the four below are listed.
    club->execute("DELETE FROM Family");
    // Numbers in the reverse of the names' order, and one last name shared.
    const struct
    {
        int acct;
        const char *last, *first;
    } accounts[] = {
        {1, "Zeller", "Quentin"}, {2, "Adams", "Zachary"}, {3, "Moss", "Bartholomew"}, {4, "Adams", "Amelia"}};
    // Sorted by name the numbers read 4, 2, 3, 1. The two Adams accounts must be ordered by first
    // name, since by number Zachary would come before Amelia.
    for (const auto &a : accounts) {
        const qint32 f = account(a.acct, a.last, a.first, {{"curbal_1", 10.0 * a.acct}});
        // Closed out on 2 February, so each account has a line in both reports.
        post(f, QDate(2026, 2, 2), "D", 10.0 * a.acct, 0, "February dues", "History");
    }
    for (const bool asOf : {false, true}) {
        SCOPED_TRACE(asOf ? "as of 28 Feb 2026" : "now");
        const QString text = balancesText(asOf);
        // The first names are all different, so the place where each is first found gives the
        // order of the accounts.
        QList<qsizetype> at;
        for (const char *first : {"Amelia", "Zachary", "Bartholomew", "Quentin"})
            at << text.indexOf(QLatin1String(first));
        // Needed beside the order check: if Amelia were missing, her -1 would stand first and the
        // list would still count as sorted.
        EXPECT_FALSE(at.contains(-1)) << text.toStdString();
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text.toStdString();
    }
}

// An account billed to its secondary contact prints that contact's name but
// keeps its place by the primary contact's name.
TEST_F(FinancialLayouts, BalancesFollowThePrimaryNameWhoeverIsBilled)
{
    club->execute("DELETE FROM Family");
    // The names are chosen to tell the two orders apart: sorted by the billed name Aaron, this
    // account would come before Adams, and by Miller it comes after.
    const qint32 miller = account(
        1, "Miller", "Carl",
        {{"curbal_1", 20.0}, {"use_secondaryforbilling", true}, {"sec_lastname", "Aaron"}, {"sec_firstname1", "Sue"}});
    const qint32 adams = account(2, "Adams", "Al", {{"curbal_1", 10.0}});
    post(miller, QDate(2026, 2, 2), "D", 20, 0, "February dues", "History");
    post(adams, QDate(2026, 2, 2), "D", 10, 0, "February dues", "History");
    for (const bool asOf : {false, true}) {
        SCOPED_TRACE(asOf ? "as of 28 Feb 2026" : "now");
        const QString text = balancesText(asOf);
        // Searched without regard to case, since only the place of the name matters here and not
        // how it is written.
        const qsizetype al = text.indexOf(QLatin1String("Al Adams"), 0, Qt::CaseInsensitive);
        const qsizetype sue = text.indexOf(QLatin1String("Sue Aaron"), 0, Qt::CaseInsensitive);
        EXPECT_GE(al, 0) << text.toStdString();
        // Also fails when Sue Aaron is missing, because her -1 cannot be greater than a place that
        // was found.
        EXPECT_GT(sue, al) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("Miller"), Qt::CaseInsensitive)) << text.toStdString();
    }
}

// The same postings are printed in two orders: the sums must be equal in both, and only the order
// by category adds a total for each category.
TEST_F(FinancialLayouts, TransactionListsPrintInTheirOrderWithCategoryTotals)
{
    TransListChoice c;
    // The range takes in the closed-out February dues as well as the open March postings.
    c.from = QDate(2026, 2, 1);
    c.to = QDate(2026, 3, 31);
    for (const auto sort : {TransListChoice::ByName, TransListChoice::ByCategory}) {
        c.sort = sort;
        // The list is built from the club database and stored in the work database before the
        // layout reads it.
        WriteTransactionLines(*work, BuildTransactionLines(*club, c));
        const report::RenderedReport out =
            run(TransactionListLayout(c), TransactionListTitle(c), TransactionListCaption(c));
        const QString text = pageText(out);
        EXPECT_TRUE(text.contains(zt::test::underLocale("Transaction List - 2/1/2026 to 3/31/2026",
                                                        "Transaction List - 1 Feb 2026 to 31 Mar 2026")));
        EXPECT_TRUE(text.contains("2,160.00")) << text.toStdString(); // 48 dues of 45.00
        EXPECT_TRUE(text.contains("720.00"));                         // 8 payments of 90.00
        EXPECT_EQ(text.contains("Total Dues"), sort == TransListChoice::ByCategory);
    }
}

// Runs three kinds of athlete list through the same steps: plan, complete the request, fetch the
// athletes, print.
TEST_F(FinancialLayouts, AthleteBalancesAndPostingRostersPrintTheirAthletes)
{
    // Ages depend on this global date. An athlete born on 1 May 2012 is still 13 on it, which
    // gives the "Age 13" looked for below.
    gAsOfDate = QDate(2026, 3, 20);
    struct Case
    {
        AthleteListChoice choice;
        const char *expected;
    };
    AthleteListChoice balances;
    balances.balances = true;
    balances.groupSort = 1;
    balances.thresholdOn = true;
    // Lies between Family11 at 11 x 45.00 = 495.00 and Family12 at 540.00, which stays above it
    // even after its credit of 25.00.
    balances.threshold = Amt(500);
    AthleteListChoice roster;
    roster.groupSort = 1;
    AthleteListChoice byAge;
    byAge.ageGroupRoster = true;
    byAge.groupSort = 2; // ignored
    for (const auto &[c, expected] :
         {Case{balances, "Athlete Balances - All Facilities"}, Case{roster, "Posting List - All Facilities"},
          Case{byAge, "Posting List - All Facilities"}}) {
        // The plan gives the layout, the title and a request for the athletes. The request is
        // completed here with the account data, which only the balances need, and the sort order.
        AthleteListPlan plan = PlanAthleteList(c);
        plan.request.includeAccount = c.balances;
        plan.request.orderBy = reports::gAthleteSortOrder({});
        // Fills the work database that the layout reads, so printing makes sense only after it has
        // succeeded.
        ASSERT_TRUE(reports::GetAthletesForReports(*club, *work, {}, plan.request));
        const report::RenderedReport out = run(plan.layout, plan.title, {});
        const QString text = pageText(out);
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << plan.layout.toStdString();
        if (c.balances) {
            // Accounts at 45.00 x i: only those above 500.00 are listed.
            EXPECT_TRUE(text.contains("540.00"));
            // The last family below the threshold; together with the 540.00 above it pins the
            // limit from both sides.
            EXPECT_FALSE(text.contains("Family11"));
            EXPECT_TRUE(text.contains("Senior"));
        } else if (c.ageGroupRoster) {
            EXPECT_TRUE(text.contains("Age 13"));
            // Had the group sort set in this choice been used, the group names would appear as
            // headings.
            EXPECT_FALSE(text.contains("Senior"));
        } else {
            EXPECT_TRUE(text.contains("Junior"));
        }
    }
}

// The age-group posting roster over custom age groups that overlap: each
// athlete stands under every group that holds its age, and each block of
// the printed roster is headed by its group's label, in the groups' order.
TEST_F(FinancialLayouts, AgeGroupPostingRosterHeadsOverlappingGroupsWithTheirLabels)
{
    gAsOfDate = QDate(2026, 3, 20); // the athletes are 8 to 13 years old
    // Clears the age groups already in the database, so that the four below are the only ones.
    club->execute("DELETE FROM AGEGROUPS");
    // The groups overlap on purpose: an athlete of 9 belongs to the first, second and last, and
    // one of 10 to the last three. They are not in order of size either, so the printed order must
    // come from the list itself.
    for (const auto &[low, high] : {std::pair{0, 9}, {9, 10}, {10, 10}, {0, 109}})
        insert("AGEGROUPS", {{"low_age", low}, {"high_age", high}});
    AthleteListChoice c;
    c.ageGroupRoster = true;
    c.customAgeGroups = true;
    AthleteListPlan plan = PlanAthleteList(c);
    plan.request.orderBy = reports::gAthleteSortOrder({});
    ASSERT_TRUE(reports::GetAthletesForReports(*club, *work, {}, plan.request));

    // Counts rows of the work table and not athletes, since an athlete has one row for each group
    // that holds its age.
    const auto count = [&](const QString &where) {
        return work->scalar(QStringLiteral("SELECT COUNT(*) FROM RATHINFO WHERE ") + where).toInt();
    };
    const struct
    {
        const char *label, *ages;
    } groups[] = {{"9 & Under", "AGE <= 9"},
                  {"9-10", "AGE BETWEEN 9 AND 10"},
                  {"10 Year Olds", "AGE = 10"},
                  {"Open", "AGE >= 0"}};
    // "Open" holds every athlete once; each other group those of its ages.
    EXPECT_EQ(count(QStringLiteral("group_name = 'Open'")), club->scalar("SELECT COUNT(*) FROM AthleteZT").toInt());
    // Adds up the groups. With the ages made in SetUp they hold 13, 19, 10 and 48 rows, 90 in all
    // for 48 athletes.
    int rows = 0;
    for (const auto &g : groups) {
        const int members = count(QStringLiteral("group_name = '%1'").arg(QLatin1String(g.label)));
        EXPECT_GT(members, 0) << g.label;
        // No row of the group may have an age outside its limits.
        EXPECT_EQ(members,
                  count(QStringLiteral("group_name = '%1' AND %2").arg(QLatin1String(g.label), QLatin1String(g.ages))))
            << g.label;
        // The other direction: "Open" holds everyone, so counting its rows within the same ages
        // shows that nobody was left out of the group.
        EXPECT_EQ(members, count(QStringLiteral("group_name = 'Open' AND %1").arg(QLatin1String(g.ages)))) << g.label;
        rows += members;
    }
    // If the sum matches the whole table, no row carries a label that is not in the list.
    EXPECT_EQ(count(QStringLiteral("1 = 1")), rows) << "every row belongs to one of the groups";

    const report::RenderedReport out = run(plan.layout, plan.title, {});
    // Without a second page the check of repeated headings at the end would prove little.
    ASSERT_GE(out.pages.size(), 2);
    const QStringList lines = pageText(out).split('\n');
    qsizetype at = -1;
    for (const auto &g : groups) {
        // Looks for a line that equals the label as a whole, so a label inside a longer text does
        // not count. A missing heading gives -1 and fails as well, since the search starts from
        // -1.
        const qsizetype heading = lines.indexOf(QString::fromLatin1(g.label));
        EXPECT_GT(heading, at) << g.label << " heads its block after the group before it";
        at = heading;
    }
    // Lines such as "Age 13" head the roster without custom groups and must not turn up inside
    // these blocks.
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("Age "))) << "an age heading inside a group: " << line.toStdString();
    // A block that runs on to the next page is headed there again.
    QStringList labels;
    for (const auto &g : groups)
        labels << QString::fromLatin1(g.label);
    for (qsizetype p = 0; p < out.pages.size(); ++p) {
        const QStringList texts = out.pages.at(p).texts();
        // Each row starts with the athlete's last name, and all of them begin with "Family", so
        // this finds the first athlete on the page.
        const auto firstRow = std::find_if(texts.begin(), texts.end(),
                                           [](const QString &t) { return t.startsWith(QLatin1String("Family")); });
        // Stops here if a page has no athlete, because the check below takes the texts in front of
        // that row.
        ASSERT_NE(firstRow, texts.end()) << "page " << p + 1;
        EXPECT_TRUE(std::any_of(texts.begin(), firstRow, [&](const QString &t) { return labels.contains(t); }))
            << "page " << p + 1 << " starts without its group's heading";
    }
}

} // namespace
} // namespace zt::test
