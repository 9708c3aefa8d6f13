// What the steps before and around the fee list read: the teams of a file,
// the fee defaults, and the check of a typed account number against the
// club's accounts and athletes.
#include "import/entry_fees/fee_accounts.h"
#include "import/entry_fees/fee_questions.h"
#include "interchange/interchange_builder.h"
#include "schema/club_table_creators.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using K = InterchangeKind;
using test::InterchangeBuilder;

Money m(const char *text)
{
    return Money::fromDouble(QString::fromLatin1(text).toDouble());
}

TEST(EntryFeeSteps, TeamsOfEachFileKind)
{
    // QString::replace counts from 0 while the file's columns count from 1: index 11 is column 12,
    // and index 149 is column 150. Each replaced length equals its text's length, so the later
    // fields stay in their columns.
    QString dx2c1 = QString(160, ' ');
    dx2c1.replace(0, 2, "C1").replace(11, 6, "PCRSC ").replace(17, 19, "Riverside Swim Club").replace(149, 1, "X");
    QString tdxc1 = QString(120, ' ');
    tdxc1.replace(0, 2, "C1")
        .replace(2, 4, "RTC ")
        .replace(6, 25, "Riverside Track and Field")
        .replace(101, 5, " Club");
    // The D1 line between the two C1 lines must not open a team: three lines give two teams, in
    // file order.
    const QStringList ob3 = InterchangeBuilder(K::Ob3)
                                .line("C1", {{3, "RSC  "}, {8, "Riverside"}})
                                .line("D1", {{3, "M"}})
                                .line("C1", {{3, "LAK"}, {8, "Lakeside"}})
                                .lines();
    const QList<ImportTeam> teams = ImportTeamList(ob3, "OB3");
    ASSERT_EQ(teams.size(), 2);
    EXPECT_EQ(teams[0].code, "RSC  "); // blanks kept
    EXPECT_EQ(teams[1].name.trimmed(), "Lakeside");
    // value(0) gives an empty team when the list is empty, so a team that was not found fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(ImportTeamList({dx2c1}, "DX2").value(0).code, "RSC X"); // 14-17 and 150, not the club field at 12
    // The name is joined from two fields, 25 characters from column 7 and 5 from column 102; the
    // blank before "Club" comes from the second field.
    EXPECT_EQ(ImportTeamList({tdxc1}, "TDX").value(0).name, "Riverside Track and Field Club");
    EXPECT_TRUE(ImportTeamList({"B1 meet"}, "OB3").isEmpty());
}

TEST(EntryFeeSteps, FeeDefaultsFromTheFile)
{
    // The E1 fees run 4.00, 5.00, 0.00: the second replaces the first, and the zero must not wipe
    // out the 5.00.
    const QStringList ob3 = InterchangeBuilder(K::Ob3)
                                .line("B2", {{101, "  7.50"}})
                                .line("E1", {{33, "  4.00"}})
                                .line("E1", {{33, "  5.00"}})
                                .line("E1", {{33, "  0.00"}})
                                .line("F1", {{33, " 12.00"}})
                                .lines();
    const FeeDefaults entries = LoadFeeDefaults(ob3, "OB3", "SX");
    EXPECT_EQ(entries.surcharge, m("7.50"));
    EXPECT_EQ(entries.indivEventFee, m("5.00")); // the last positive fee
    EXPECT_EQ(entries.relayEventFee, m("12.00"));
    EXPECT_EQ(LoadFeeDefaults(ob3, "OB3", "HD").indivEventFee, Money()); // results files give no event fees

    QString b1 = QString(160, ' ');
    b1.replace(0, 2, "B1").replace(150, 4, "0750");
    // The copy differs from the first B1 only in its fee, 9.99 against 7.50, so the result shows
    // which line was read.
    QString b1Later = b1;
    b1Later.replace(150, 4, "0999");
    EXPECT_EQ(LoadFeeDefaults({b1, b1Later}, "DX2", "SX").surcharge, m("7.50")); // cents, first B1 only
}

class FeeAccountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        club = std::make_unique<db::Database>(db::Database::create(dir.file("Club.zdb")));
        ASSERT_TRUE(CreateZTFamilyTable(*club));
        ASSERT_TRUE(CreateZTAthleteTable(*club));
        // 42 has Mary Jones; 50 has no athletes but 60 after it has; 70 has none and nothing follows.
        club->execute("INSERT INTO Family (family_no, acct_no, primary_lastname, primary_firstname1) VALUES "
                      "(1, 42, 'Jones', 'Kim'), (5, 50, ' Brown ', 'Ann'), (6, 60, 'Green', NULL), "
                      "(9, 70, 'Gray', 'Lee')");
        // Athletes hang on family_no, not on the account number typed: family 1 is account 42,
        // family 6 is account 60.
        club->execute("INSERT INTO athletezt (ath_no, family_no, last_name, first_name, ath_sex) VALUES "
                      "(1, 1, 'JONES', 'mary', 'F'), (2, 6, 'Green', 'Tom', 'M')");
        // The padding and the capitals differ from the stored 'JONES' and 'mary', so account 42 is
        // accepted only if the comparison ignores both.
        row.impLast = "Jones               ";
        row.impFirst = "Mary                ";
        row.impSex = "F";
    }
    // Declared before club, so it is destroyed after it: the database object is gone before the
    // directory that holds its file.
    test::TempDir dir;
    std::unique_ptr<db::Database> club;
    FeeRow row;
};

TEST_F(FeeAccountTest, TypedAccountNumbers)
{
    using O = FeeAccountCheck::Outcome;
    // Typed text is reduced to its digits, so "4-2" and " 0042" both mean 42. No digits or only
    // zeros clear the account to "?". The eleven nines exceed a 32-bit number and are refused like
    // the unknown 43. An accepted or questioned number comes back in the text, a refused one
    // leaves it empty.
    struct Case
    {
        const char *typed;
        O outcome;
        const char *text;
        const char *message;
    };
    // clang-format off
    const Case cases[] = {
        {"4-2", O::Accepted, "42", ""},
        {" 0042", O::Accepted, "42", ""},
        {"abc", O::Cleared, "?", ""},
        {"000", O::Cleared, "?", ""},
        {"", O::Cleared, "?", ""},
        {"43", O::Refused, "", "Invalid Account #."},
        {"99999999999", O::Refused, "", "Invalid Account #."},
        {"70", O::Refused, "", "No athletes for this Account #."},
        {"50", O::AskFirst, "50", "A matching athlete last name, first name and gender for this Account # 50 cannnot "
                                  "be found.\rThe Account name selected is Brown, Ann.\rProceed with this account # anyway ?"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const FeeAccountCheck check = CheckFeeAccount(*club, c.typed, row);
        EXPECT_EQ(check.outcome, c.outcome) << c.typed;
        EXPECT_EQ(check.accountText, c.text) << c.typed;
        EXPECT_EQ(check.message, c.message) << c.typed;
    }
    // The same row was accepted for account 42 in the loop, so the sex alone turns the outcome
    // into a question.
    row.impSex = "M"; // the sex must agree
    EXPECT_EQ(CheckFeeAccount(*club, "42", row).outcome, O::AskFirst);
}

} // namespace
} // namespace zt
