// The financial summary by facility: balances split by sign per category,
// charges, credits and sales tax of a date range from open and closed-out
// postings, facility rows by code in name order, RBALANCES as written and
// the three layouts rendered from it.
#include "financial_fixture.h"
#include "reports/financial/facility_summary.h"

namespace zt::test {
namespace {

using namespace zt::reports;

// Copies the three values as given and checks nothing, so a test can also ask for a range that
// runs backwards.
FacilitySummaryRequest rangeRequest(FacilitySummaryChoice c, QDate from, QDate to)
{
    FacilitySummaryRequest r;
    r.choice = c;
    r.from = from;
    r.to = to;
    return r;
}

// Turns each row into "code=name" in row order, so one list comparison settles the number of rows,
// their codes, names and order at once. A blank code whose name is one blank reads "= ".
QStringList codes(const std::vector<FacilityTotals> &rows)
{
    QStringList out;
    for (const FacilityTotals &f : rows)
        out << f.code + "=" + f.name;
    return out;
}

// Adds nothing to the fixture and only gives these tests a suite name of their own. Each test
// still gets fresh databases and code lists from SetUp.
class FacilitySummary : public FinancialFixture
{ };

// Sums balances with a default request. A balance goes by its own sign, account by account, so
// amounts of opposite sign at one facility are never netted against each other.
TEST_F(FacilitySummary, BalancesSplitBySignIntoFacilityRowsSortedByName)
{
    // Accounts in name order: Adams (sp), Baker (NP), Clark (no code), Dunn (NP, inactive), Evans (Null code).
    addAccount(1, "Adams", "Ann", {{"facility_abbr", "sp"}, {"curbal_1", QVariant::fromValue(M(10))}});
    // One balance of each sign: 25.5 must reach balanceDue[0], -4 escrow[1], and 0 neither column
    // of the third category.
    addAccount(2, "Baker", "Bo",
               {{"facility_abbr", "NP"},
                {"curbal_1", QVariant::fromValue(M(25.5))},
                {"curbal_2", QVariant::fromValue(M(-4))},
                {"curbal_3", QVariant::fromValue(M(0))}});
    // Clark's empty code and Evans's unset one must fall into the same row, Clark with the fifth
    // balance and Evans with the fourth.
    addAccount(3, "Clark", "Cy", {{"facility_abbr", ""}, {"curbal_5", QVariant::fromValue(M(7))}});
    // Shares NP with Baker. The first category then holds 25.5 due and -3 in escrow, not a net
    // 22.5.
    addAccount(4, "Dunn", "Di",
               {{"facility_abbr", "NP"},
                {"is_inactive", true},
                {"curbal_1", QVariant::fromValue(M(-3))},
                {"curbal_2", QVariant::fromValue(M(-1.25))}});
    addAccount(5, "Evans", "Ed", {{"curbal_4", QVariant::fromValue(M(2))}});

    const std::vector<FacilityTotals> rows = SumFacilityTotals(*club, {});
    // The empty code (and a Null one) is one row named by a blank, first;
    // then the names upper-cased: NORTH POOL before SOUTH POOL.
    ASSERT_EQ(codes(rows), QStringList({"= ", "NP=North Pool", "sp=south pool"}));
    // The sort key has a fixed width: the blank name becomes 23 blanks, and a longer name is
    // upper-cased and filled up with blanks behind it. The blank key compares lowest, which puts
    // this row first.
    EXPECT_EQ(rows[0].sortKey, QString(23, ' '));
    // Column curbal_n lands at index n - 1, so Clark's curbal_5 is found at 4 and Evans's curbal_4
    // at 3.
    EXPECT_EQ(rows[0].balanceDue[4], M(7));
    EXPECT_EQ(rows[0].balanceDue[3], M(2));
    const FacilityTotals &np = rows[1];
    EXPECT_EQ(np.sortKey, "NORTH POOL             ");
    EXPECT_EQ(np.balanceDue[0], M(25.5));
    EXPECT_EQ(np.escrow[0], M(-3)); // the inactive account counts
    // Baker's -4 and Dunn's -1.25 together; escrow keeps its minus sign.
    EXPECT_EQ(np.escrow[1], M(-5.25));
    EXPECT_EQ(np.balanceDue[1], Money());
    EXPECT_EQ(np.balanceDue[2], Money()); // a zero balance adds to neither column
    EXPECT_EQ(np.escrow[2], Money());
    // No postings were added, so every charge, credit and tax sum must still be zero and not left
    // unset.
    for (const FacilityTotals &f : rows)
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_TRUE(f.charges[k].isZero() && f.credits[k].isZero() && f.salesTax.isZero());
}

// Rows are kept apart by code and not by name. A2 and AQ share a name in the facility list, while
// X1 and X2 are missing from it and share the blank one.
TEST_F(FacilitySummary, TwoFacilitiesOfOneNameKeepTwoRows)
{
    // The accounts occur in the order A2, AQ, X1, X2, yet the X rows are expected first. The sort
    // must therefore move them and still leave rows of equal name in the order they came.
    addAccount(1, "Adams", "Ann", {{"facility_abbr", "A2"}, {"curbal_1", QVariant::fromValue(M(1))}});
    addAccount(2, "Baker", "Bo", {{"facility_abbr", "AQ"}, {"curbal_1", QVariant::fromValue(M(2))}});
    addAccount(3, "Clark", "Cy", {{"facility_abbr", "X1"}, {"curbal_1", QVariant::fromValue(M(3))}});
    addAccount(4, "Dunn", "Di", {{"facility_abbr", "X2"}, {"curbal_1", QVariant::fromValue(M(4))}});
    // Sums the accounts of the club database and writes the rows to the work database. They are
    // written in sorted order, so rowid is what carries the order to a reader.
    ASSERT_TRUE(CreateTotalBalances(*club, *work, {}));
    // Codes missing from the list share the blank name and come first, in
    // the order they first occur; so do the two "Aquatic Center" codes.
    const db::ResultSet set =
        work->select("SELECT facility_abbr, facility_name, baldue_1 FROM RBALANCES ORDER BY rowid");
    ASSERT_EQ(set.size(), 4);
    EXPECT_EQ(set.value(0, "facility_abbr").toString(), "X1");
    EXPECT_EQ(set.value(1, "facility_abbr").toString(), "X2");
    EXPECT_EQ(set.value(2, "facility_abbr").toString(), "A2");
    EXPECT_EQ(set.value(3, "facility_abbr").toString(), "AQ");
    EXPECT_EQ(set.value(3, "facility_name").toString(), "Aquatic Center");
    // The work table holds Currency as a raw count, hence stored(). AQ keeps Baker's 2 alone,
    // without the 1 of A2.
    EXPECT_EQ(stored(set.value(3, "baldue_1")), M(2));
}

// Each posting either must count in one known place or must be left out. The amounts are chosen so
// that a posting counted wrongly changes a sum that is checked.
TEST_F(FacilitySummary, RangeCountsBothEndsAndHistoryAndOtherCodes)
{
    const qint32 a = addAccount(1, "Adams", "Ann", {{"facility_abbr", "NP"}});
    const qint32 b = addAccount(2, "Baker", "Bo", {{"facility_abbr", "NP"}});
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    // The days just outside the range carry 1000 each, so letting one in would turn the expected
    // 50 of category 1 into 1050.
    addPosting("Transaction", a, QDate(2024, 2, 29), "D", 1000, 0); // the day before: out
    addPosting("Transaction", a, from, "D", 50, 0);
    // At 15:30 this lies after midnight of the end date. A plain comparison with the end date
    // would lose it, and the 20 in credits with it.
    addPosting("Transaction", a, QDateTime(to, QTime(15, 30)), "D", 0, 20); // the last day, with a time
    addPosting("Transaction", a, QDate(2024, 4, 1), "D", 1000, 0);          // the day after: out
    addPosting("History", b, QDate(2024, 3, 10), "E", 30, 5);               // closed out: counts
    // Sales tax takes the tax of S postings only: 8.25 - 0.83 = 7.42. The 3 on the T posting below
    // must not be added.
    addPosting("Transaction", b, QDate(2024, 3, 11), "S", 100, 0, {{"tax_amount", QVariant::fromValue(M(8.25))}});
    addPosting("History", b, QDate(2024, 3, 12), "S", 0, 10, {{"tax_amount", QVariant::fromValue(M(-0.83))}});
    addPosting("Transaction", b, QDate(2024, 3, 13), "T", 40, 0, {{"tax_amount", QVariant::fromValue(M(3))}});
    // This 12 and the 7 of the lower-case "d" make the 19 of other charges, and the 2 is the whole
    // of other credits.
    addPosting("Transaction", b, QDate(2024, 3, 14), "Z", 12, 2);    // no category: "other"
    addPosting("Transaction", b, QDate(2024, 3, 15), "d", 7, 0);     // codes compare with case: "other"
    // No account means no facility to add to. If it were counted, category 1 would show 550 in
    // charges.
    addPosting("Transaction", 999, QDate(2024, 3, 15), "D", 500, 0); // no such account

    const std::vector<FacilityTotals> rows =
        SumFacilityTotals(*club, rangeRequest(FacilitySummaryChoice::ChargesAndCredits, from, to));
    // Both accounts belong to NP, so all that counts meets in one row. The assert also guards the
    // rows[0] below.
    ASSERT_EQ(rows.size(), 1u);
    const FacilityTotals &f = rows[0];
    // clang-format off
    struct { int k; double charges, credits; } expected[] = {
        {1, 50, 20}, {2, 30, 5}, {3, 40, 0}, {4, 100, 10}, {5, 0, 0},
    };
    // clang-format on
    for (const auto &e : expected) {
        // The table numbers categories from 1 in the order of the fixture's code list, D, E, T, S,
        // N, while the arrays start at 0. Category 5 has no postings and must stay zero.
        EXPECT_EQ(f.charges[std::size_t(e.k - 1)], M(e.charges)) << e.k;
        EXPECT_EQ(f.credits[std::size_t(e.k - 1)], M(e.credits)) << e.k;
    }
    EXPECT_EQ(f.salesTax, M(7.42)); // category 4 only, charges and credits alike
    EXPECT_TRUE(f.hasOther);
    EXPECT_EQ(f.otherCharges, M(19));
    EXPECT_EQ(f.otherCredits, M(2));

    // A one-day range sums that day alone.
    const std::vector<FacilityTotals> oneDay =
        SumFacilityTotals(*club, rangeRequest(FacilitySummaryChoice::SalesTax, to, to));
    // With both ends on 31 March only the 15:30 credit is left; the charge of 50 on 1 March is
    // out. A sales tax request still fills charges and credits.
    EXPECT_EQ(oneDay[0].credits[0], M(20));
    EXPECT_EQ(oneDay[0].charges[0], Money());
    EXPECT_FALSE(oneDay[0].hasOther);
}

// Layout, title and fault are all worked out from the request alone, with no account in the
// database.
TEST_F(FacilitySummary, RequestGivesLayoutTitleAndRangeFault)
{
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    // clang-format off
    struct { FacilitySummaryChoice c; QDate from, to; const char *layout, *title, *fault; } cases[] = {
        {FacilitySummaryChoice::CurrentBalances, to, from, "ZTBalances", "Current Balances", ""},
        {FacilitySummaryChoice::ChargesAndCredits, from, to, "ZTCharges", "Charges And Credits - 3/1/2024 to 3/31/2024", ""},
        {FacilitySummaryChoice::SalesTax, to, to, "ZTSalesTax", "Sales Tax Collected - 3/31/2024 to 3/31/2024", ""},
        {FacilitySummaryChoice::SalesTax, to, from, "ZTSalesTax", "Sales Tax Collected - 3/31/2024 to 3/1/2024",
         "The Date Range has the end date earlier than the start date."},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Current balances take no notice of the range: their dates run backwards here, yet no
        // fault is expected and the title names no dates. For the other choices one day is a valid
        // range, and only an end before the start is a fault. The title is made even then.
        const FacilitySummaryRequest r = rangeRequest(c.c, c.from, c.to);
        const FacilitySummaryLayout l = FacilitySummaryReport(r);
        EXPECT_EQ(l.layout, c.layout);
        EXPECT_EQ(l.title, c.title);
        EXPECT_EQ(FacilitySummaryFault(r), c.fault) << c.layout;
    }
}

TEST_F(FacilitySummary, NoAccountsLeavesBalancesEmpty)
{
    // A row left from an earlier run must go even though there is nothing to put in its place;
    // otherwise the old facility would still be printed.
    work->execute("INSERT INTO RBALANCES (facility_abbr, facility_name) VALUES ('OLD', 'Old row')");
    // False tells the caller that no row was written.
    EXPECT_FALSE(CreateTotalBalances(*club, *work, {}));
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM RBALANCES").toInt(), 0);
}

TEST_F(FacilitySummary, WrittenRowsHoldEveryColumnAndOtherOnlyWhenCounted)
{
    // One facility with a positive and a negative balance, so a baldue and an escrow column are
    // both filled in the same row.
    const qint32 a = addAccount(
        1, "Adams", "Ann",
        {{"facility_abbr", "NP"}, {"curbal_2", QVariant::fromValue(M(12))}, {"curbal_4", QVariant::fromValue(M(-6))}});
    // Has neither balances nor postings but still gets its facility a row, the second one.
    addAccount(2, "Baker", "Bo", {{"facility_abbr", "sp"}});
    addPosting("Transaction", a, QDate(2024, 3, 5), "S", 10, 1, {{"tax_amount", QVariant::fromValue(M(0.8))}});
    // The code is none of the five categories, so its 3 goes to the columns numbered 6.
    addPosting("Transaction", a, QDate(2024, 3, 5), "?", 3, 0);
    ASSERT_TRUE(CreateTotalBalances(
        *club, *work, rangeRequest(FacilitySummaryChoice::ChargesAndCredits, QDate(2024, 3, 1), QDate(2024, 3, 31))));
    const db::ResultSet set = work->select("SELECT * FROM RBALANCES ORDER BY rowid");
    ASSERT_EQ(set.size(), 2);
    EXPECT_EQ(set.value(0, "facility_name").toString(), "North Pool");
    EXPECT_EQ(stored(set.value(0, "baldue_2")), M(12));
    EXPECT_EQ(stored(set.value(0, "escrow_4")), M(-6));
    EXPECT_EQ(stored(set.value(0, "totcharges_4")), M(10));
    EXPECT_EQ(stored(set.value(0, "totcredits_4")), M(1));
    EXPECT_EQ(stored(set.value(0, "sales_tax")), M(0.8));
    EXPECT_EQ(stored(set.value(0, "totcharges_6")), M(3));
    EXPECT_EQ(stored(set.value(0, "totcharges_1")), Money()); // written as 0, not Null
    EXPECT_FALSE(set.value(0, "totcharges_1").isNull());
    // Null means that no such posting was counted, which a 0 could not tell apart from postings
    // that add up to nothing.
    EXPECT_TRUE(set.value(1, "totcharges_6").isNull());
    // The table also has columns the producer leaves alone. The order rests on rowid, and
    // sort_field stays Null.
    EXPECT_TRUE(set.value(0, "escrow_7").isNull());
    EXPECT_TRUE(set.value(0, "sort_field").isNull());
}

// One call writes balances, charges and tax together, so all three layouts are rendered from the
// same two rows.
TEST_F(FacilitySummary, LayoutsPrintFacilitiesCategoriesAndTotals)
{
    const qint32 a = addAccount(1, "Adams", "Ann",
                                {{"facility_abbr", "NP"},
                                 {"curbal_1", QVariant::fromValue(M(1234.5))},
                                 {"curbal_2", QVariant::fromValue(M(-40))}});
    const qint32 b = addAccount(2, "Baker", "Bo", {{"facility_abbr", "sp"}, {"curbal_1", QVariant::fromValue(M(100))}});
    addPosting("Transaction", a, QDate(2024, 3, 5), "S", 200, 0, {{"tax_amount", QVariant::fromValue(M(16.5))}});
    addPosting("History", b, QDate(2024, 3, 6), "S", 50, 0, {{"tax_amount", QVariant::fromValue(M(4.13))}});
    // Only south pool gets a posting outside the five categories, so that the "Other" lines can be
    // counted below.
    addPosting("Transaction", b, QDate(2024, 3, 7), "Q", 9, 0);
    ASSERT_TRUE(CreateTotalBalances(
        *club, *work, rangeRequest(FacilitySummaryChoice::ChargesAndCredits, QDate(2024, 3, 1), QDate(2024, 3, 31))));
    report::Record params;
    params.set("header1", "Riverside Swim Club");
    // The column captions come in as parameters numbered from 1 and must follow the category order
    // of the amounts.
    const char *cats[] = {"Dues", "Entry Fees", "Travel Fund", "Taxable Sales", "Non-Taxable"};
    for (int k = 1; k <= 5; ++k)
        params.set(QStringLiteral("invoice_abbrdesc%1").arg(k), cats[k - 1]);

    params.set("Title", "Current Balances");
    // Joined with a bar, so that no expected text can be pieced together from two neighbours.
    // 1,334.50 is the total of 1,234.50 and 100.00.
    const QString balances = texts(render("ZTBalances", "RBALANCES", params)).join('|');
    for (const char *t :
         {"North Pool", "south pool", "Dues", "Non-Taxable", "1,234.50", "-40.00", "1,334.50", "Totals"})
        EXPECT_TRUE(balances.contains(t)) << t;

    params.set("Title", "Charges And Credits");
    const QString charges = texts(render("ZTCharges", "RBALANCES", params)).join('|');
    EXPECT_TRUE(charges.contains("200.00"));
    // The total of 200.00 at North Pool and 50.00 at south pool, the latter from a closed-out
    // posting.
    EXPECT_TRUE(charges.contains("250.00"));
    EXPECT_EQ(charges.count("Other"), 2); // south pool's row and the totals, not North Pool's
    EXPECT_TRUE(charges.contains("9.00"));

    params.set("Title", "Sales Tax Collected");
    const QString tax = texts(render("ZTSalesTax", "RBALANCES", params)).join('|');
    // 20.63 is the total tax, 16.50 + 4.13, and 250.00 the sales it was charged on.
    for (const char *t : {"North Pool", "16.50", "4.13", "20.63", "250.00"})
        EXPECT_TRUE(tax.contains(t)) << t;
}

} // namespace
} // namespace zt::test
