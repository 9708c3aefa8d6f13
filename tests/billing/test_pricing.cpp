// Pricing by rank within an account, and the standard run's lines built from
// a club database: the examples of the fee rules, the maximum charge, the
// pay-code classes and the exact sort keys.
#include "billing/fee_pricing.h"
#include "billing_fixture.h"

#include <algorithm>

using namespace zt;
using namespace zt::billing;
using namespace zt::test;

namespace {

// One account to be priced and the charge expected for each athlete, looked up by number, so the
// order of the charges carries no meaning.
struct PricingCase
{
    const char *name;
    std::vector<RankedAthlete> athletes;            // fees in whole units
    std::vector<std::pair<qint32, qint64>> charges; // ath_no -> whole units
};

// Takes the five fees by rank, first to fifth, in whole units and turns them into Money; the
// charge is left for PriceAccount to fill in.
RankedAthlete ath(qint32 no, int age, std::array<int, 5> fees)
{
    RankedAthlete a;
    a.athNo = no;
    a.age = age;
    for (int k = 0; k < 5; ++k)
        a.fees[k] = Money::fromUnits(fees[k]);
    return a;
}

} // namespace

TEST(RankPricing, TableOfFeeRules)
{
    // Rank decides which of an athlete's own five fees applies. A higher fee goes ahead of age: in
    // the second case the 8-year-old with 100 takes the first rank, and the 10-year-old pays the
    // second fee of their own schedule, 45 and not 90. With equal fees the older goes first, then
    // the lower number. An athlete without fees still counts towards the ranks: beside one, the
    // fee of 30 at the second rank is reached, but alone it is not.
    const std::vector<PricingCase> cases = {
        {"one schedule by age",
         {ath(1, 9, {100, 80, 60, 60, 60}), ath(2, 15, {100, 80, 60, 60, 60}), ath(3, 12, {100, 80, 60, 60, 60})},
         {{2, 100}, {3, 80}, {1, 60}}},
        {"two schedules: each pays its own rank's fee",
         {ath(1, 10, {50, 45, 40, 35, 30}), ath(2, 8, {100, 90, 80, 70, 60})},
         {{2, 100}, {1, 45}}},
        {"seven athletes: the two youngest pay the fifth fee",
         {ath(1, 17, {100, 90, 80, 70, 60}), ath(2, 16, {100, 90, 80, 70, 60}), ath(3, 15, {100, 90, 80, 70, 60}),
          ath(4, 14, {100, 90, 80, 70, 60}), ath(5, 13, {100, 90, 80, 70, 60}), ath(6, 12, {100, 90, 80, 70, 60}),
          ath(7, 11, {100, 90, 80, 70, 60})},
         {{1, 100}, {2, 90}, {3, 80}, {4, 70}, {5, 60}, {6, 60}, {7, 60}}},
        {"a skipped athlete widens the ranks priced",
         {ath(1, 12, {0, 30, 0, 0, 0}), ath(2, 10, {0, 0, 0, 0, 0})},
         {{1, 30}, {2, 0}}},
        {"alone, only the first rank is priced", {ath(1, 12, {0, 30, 0, 0, 0})}, {{1, 0}}},
        {"equal fee and age: the lower athlete number goes first, every time",
         {ath(9, 10, {100, 50, 0, 0, 0}), ath(4, 10, {100, 80, 0, 0, 0})},
         {{4, 100}, {9, 50}}},
    };
    for (const PricingCase &c : cases) {
        // PriceAccount writes the charges into the vector it is given, so it works on a copy of
        // the constant case.
        std::vector<RankedAthlete> athletes = c.athletes;
        PriceAccount(athletes);
        for (const auto &[athNo, units] : c.charges) {
            // Finding the athlete by number keeps the check independent of the order in which
            // pricing leaves the vector.
            const auto it = std::find_if(athletes.begin(), athletes.end(),
                                         [athNo](const RankedAthlete &a) { return a.athNo == athNo; });
            ASSERT_NE(it, athletes.end()) << c.name;
            EXPECT_EQ(it->charge, Money::fromUnits(units)) << c.name << ", athlete " << athNo;
        }
    }
}

TEST(RankPricing, PayCodeClasses)
{
    // Codes are compared without regard to case or outer spaces, but as a whole: "SKIP" below is
    // not SKP and falls to Special, the class for whatever is not a known code, including an empty
    // one.
    EXPECT_EQ(ClassifyPayCode(QStringLiteral(" skp ")), PayClass::Skip);
    EXPECT_EQ(ClassifyPayCode(QStringLiteral("none")), PayClass::NoCharge);
    EXPECT_EQ(ClassifyPayCode(QStringLiteral("Non")), PayClass::NoCharge);
    EXPECT_EQ(ClassifyPayCode(QStringLiteral("std")), PayClass::Standard);
    EXPECT_EQ(ClassifyPayCode(QString()), PayClass::Special);
    EXPECT_EQ(ClassifyPayCode(QStringLiteral("SKIP")), PayClass::Special);
    // A fee counts only above 0, and only its whole cents.
    const auto fees = UsableFees({Money::fromRaw(123456), Money::fromRaw(-10000), Money(), Money::fromCents(1), {}});
    // Part cents are cut off, not rounded: 12.3456 becomes 12.34, where rounding would give 12.35.
    // A negative fee becomes zero and the others keep their places, because the position in the
    // array is the rank.
    EXPECT_EQ(fees[0], Money::fromRaw(123400));
    EXPECT_EQ(fees[1], Money());
    EXPECT_EQ(fees[3], Money::fromCents(1));
}

// Builds standard runs from the club database without posting them; build first expects the check
// to pass, so a test can't go on unnoticed with inputs the program would refuse.
class StandardRun : public BillingFixture
{
protected:
    BuiltRun build(const RunInputs &in)
    {
        EXPECT_FALSE(CheckRun(*club, in).has_value());
        return BuildRun(*club, in, kNow);
    }
};

TEST_F(StandardRun, LinesAreExactAndSortedByNameAccountAndAge)
{
    // Lee's athletes are added out of order, yet ages 15, 12 and 9 must pay 100, 80 and 60. Cy has
    // a subgroup without fees of its own, which does no harm while subgroups are ignored, and is
    // shown by the nickname Cyrus.
    groupFees("AG", " ", {"100", "80", "60", "60", "60"});
    const qint32 lee = addAccount(57, "Lee");
    addAthlete(lee, "Lee", "Bo", 9);
    addAthlete(lee, "Lee", "Ann", 15);
    addAthlete(lee, "Lee", "Cy", 12, "std", "AG", "X1", false, "Cyrus");
    const qint32 ash = addAccount(7, "Ash");
    addAthlete(ash, "ash", "Zed", 0, "std");
    const BuiltRun run = build(inputs(PostStyle::Standard));

    ASSERT_EQ(run.lineCount(), 4);
    EXPECT_EQ(shown(run.lines),
              (QStringList{"7|100.00|ash, Zed|AG|STD| ", "57|100.00|Lee, Ann  15|AG|STD| ",
                           "57|80.00|Lee, Cyrus  12|AG|STD| ", "57|60.00|Lee, Bo  9|AG|STD| "}));
    // The key is in capitals although the athlete's name is "ash": name padded to 20, account
    // number right-aligned in 10, then 999 less the age. Age 0 gives 999, which puts an athlete
    // without an age last in the account; Ann's 15 gives 984.
    EXPECT_EQ(run.lines.value(1, col::SortKey).toString(),
              QStringLiteral("ASH") + QString(17, ' ') + QString(9, ' ') + "7" + "999");
    EXPECT_EQ(run.lines.value(2, col::SortKey).toString(),
              QStringLiteral("LEE") + QString(17, ' ') + QString(8, ' ') + "57" + "984");
    EXPECT_EQ(run.lines.value(3, col::ForName).toString(), QStringLiteral("Cyrus"));
    // The line carries the family number that addAccount returned, which ties it to the Family
    // row, as well as the account number 57 that is shown.
    EXPECT_EQ(run.lines.value(2, col::FamilyNo).toInt(), lee);
    EXPECT_EQ(run.header, QStringLiteral("Transaction Description :  Dues | 9/1/2024 | Monthly swim dues"));
}

TEST_F(StandardRun, SubgroupsUnlessIgnoredAndLowerCaseSpecialCodes)
{
    groupFees("AG", " ", {"100"});
    groupFees("AG", "X1", {"70"});
    specialFees("HALF", {"50", "40"});
    const qint32 a = addAccount(1, "Cole");
    addAthlete(a, "Cole", "Al", 14, "STD", "AG", "X1");
    const qint32 b = addAccount(2, "Dunn");
    // The code is entered in small letters and the fees are stored under HALF; they must still
    // match, and the line shows the code in capitals.
    addAthlete(b, "Dunn", "Di", 14, "half");
    addAthlete(b, "Dunn", "Ed", 12, QString());
    addAthlete(b, "Dunn", "Fi", 11, "STD", "ZZ");
    addAthlete(b, "Dunn", "Gus", 10, "none");
    addAthlete(b, "Dunn", "Hal", 9, "SKP");

    RunInputs in = inputs(PostStyle::Standard);
    EXPECT_EQ(shown(build(in).lines).first(), QStringLiteral("1|100.00|Cole, Al  14|AG|STD| "));
    // The same athlete changes from the group's 100 to the 70 of AG / X1, and the line then names
    // the subgroup too.
    in.ignoreSubgroups = false;
    const BuiltRun run = build(in);
    // An athlete who can't be charged keeps a 0.00 line with the reason in the last column, so the
    // operator sees it before posting. That holds for SKP as well, whose line is shown but not
    // posted.
    EXPECT_EQ(shown(run.lines),
              (QStringList{"1|70.00|Cole, Al  14|AG / X1|STD| ", "2|50.00|Dunn, Di  14|AG|HALF|Non-STD",
                           "2|0.00|Dunn, Ed  12|AG||Invalid charge code",
                           "2|0.00|Dunn, Fi  11|ZZ|STD|No STD fees found for this group",
                           "2|0.00|Dunn, Gus  10|AG|NONE|Post with no charge",
                           "2|0.00|Dunn, Hal  9|AG|SKP|Will not be posted"}));
}

// Moss comes to 180 and gets 150 - 180 = -30. Nash comes to exactly 150, and meeting the maximum
// brings no adjustment; Orr has nothing to adjust.
TEST_F(StandardRun, MaximumChargeAddsAnAdjustmentAfterTheAccountsLastLine)
{
    groupFees("AG", " ", {"100", "80"});
    groupFees("BG", " ", {"100", "50"});
    const qint32 over = addAccount(3, "Moss");
    addAthlete(over, "Moss", "Ann", 12);
    addAthlete(over, "Moss", "Ben", 10);
    const qint32 under = addAccount(4, "Nash");
    addAthlete(under, "Nash", "Cal", 12, "STD", "BG");
    addAthlete(under, "Nash", "Dee", 10, "STD", "BG");
    const qint32 skips = addAccount(5, "Orr");
    addAthlete(skips, "Orr", "Eve", 12, "SKP");

    RunInputs in = inputs(PostStyle::Standard);
    in.checkBox = true;
    in.amountText = QStringLiteral("150.00");
    const BuiltRun run = build(in);
    EXPECT_EQ(shown(run.lines),
              (QStringList{"3|100.00|Moss, Ann  12|AG|STD| ", "3|80.00|Moss, Ben  10|AG|STD| ",
                           "3|-30.00| | | |Adjust - Max Charge", "4|100.00|Nash, Cal  12|BG|STD| ",
                           "4|50.00|Nash, Dee  10|BG|STD| ", "5|0.00|Orr, Eve  12|AG|SKP|Will not be posted"}));
    // Where other lines have 999 less the age, the adjustment has ZZZ. Letters sort after digits,
    // so it follows every athlete of its account and still stays ahead of the next account.
    EXPECT_EQ(run.lines.value(3, col::SortKey).toString(),
              QStringLiteral("MOSS") + QString(16, ' ') + QString(9, ' ') + "3" + "ZZZ");
    EXPECT_EQ(run.lines.value(3, col::ForName).toString(), QStringLiteral("Adjust for maximum charge of 150.00"));
    // The adjustment belongs to the account as a whole, so it carries no athlete's number.
    EXPECT_EQ(run.lines.value(3, col::AthNo).toInt(), 0);
}

TEST_F(StandardRun, FiltersInactiveAthletesAndUnselectedGroups)
{
    groupFees("AG", " ", {"10"});
    groupFees("BG", " ", {"20"});
    const qint32 a = addAccount(1, "Lake");
    addAthlete(a, "Lake", "In", 12, "STD", "AG", QString(), true);
    addAthlete(a, "Lake", "Bee", 11, "STD", "BG");
    addAthlete(a, "Lake", "Ay", 10, "STD", "AG");
    addAthlete(a, "Lake", "None", 9, "STD", QString());
    addAccount(2, "Unticked", "X", false);

    RunInputs in = inputs(PostStyle::Standard);
    in.selectedGroups = true;
    // Column 0 holds the tick and column 1 the group. Only AG is ticked, so Bee in BG and the
    // athlete without a group both drop out.
    in.groupSel = GridArray(1, 2, 0, 2);
    in.groupSel.setValue(1, 0, false);
    in.groupSel.setValue(1, 1, QStringLiteral("---"));
    in.groupSel.setValue(2, 0, true);
    in.groupSel.setValue(2, 1, QStringLiteral("AG"));
    const BuiltRun run = build(in);
    // Athletes are filtered before they are ranked. If Bee still held the first rank with the fee
    // of 20, Ay would come second, for which AG has no fee here, instead of paying 10.
    EXPECT_EQ(shown(run.lines), QStringList{"1|10.00|Lake, Ay  10|AG|STD| "});
}
