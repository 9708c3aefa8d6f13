#include "core/globals.h"
#include "interchange/read/athlete_matcher.h"
#include "platform/db/database.h"
#include "schema/club_table_creators.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

class MatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        club = std::make_unique<db::Database>(db::Database::create(dir.file("Club.zdb")));
        ASSERT_TRUE(CreateZTFamilyTable(*club));
        ASSERT_TRUE(CreateZTAthleteTable(*club));
        ASSERT_TRUE(CreateZTGroupCodesTable(*club));
        club->execute("INSERT INTO Family (family_no, acct_no) VALUES (7, 1007)");
        gGroupArray = {GroupCodeEntry{"SEN ", "Seniors", 1, 2}, GroupCodeEntry{}};
    }

    // Adds an athlete; `initial` "<null>" stores Null. Returns its key.
    qint32 athlete(const QString &last, const QString &first, const QString &initial, const QString &sex,
                   const QString &regId = {}, qint32 accountKey = 7)
    {
        club->execute("INSERT INTO athletezt (family_no, last_name, first_name, initial, ath_sex, reg_id) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                      {accountKey, last, first, initial == "<null>" ? QVariant() : QVariant(initial), sex,
                       regId.isEmpty() ? QVariant() : QVariant(regId)});
        return qint32(club->lastInsertRowId());
    }

    qint32 match(const QString &regId, const QString &last, const QString &first, const QString &middle,
                 const QString &sex)
    {
        familyNo = -1;
        acctNo = -1;
        return gFindAthMatch(*club, regId, last, first, middle, sex, familyNo, acctNo);
    }

    test::TempDir dir;
    std::unique_ptr<db::Database> club;
    qint32 familyNo = -1, acctNo = -1;
};

TEST_F(MatcherTest, RegistrationIdentifier)
{
    const qint32 other = athlete("Jones", "Ann", "", "F", "REG1");
    const qint32 second = athlete("Smith", "John", "", "M", "REG1");
    const qint32 byName = athlete("SMITH", "JOHN", "", "M");
    // The first athlete with the identifier has another last name: the name
    // steps decide, and find the first athlete of that name.
    EXPECT_EQ(match("REG1", "Smith", "John", " ", "M"), second);
    EXPECT_EQ(familyNo, 7);
    EXPECT_EQ(acctNo, 1007);
    EXPECT_NE(second, byName);
    EXPECT_EQ(match("REG1", "JONES  ", "Mary", " ", "F"), other); // by identifier: first names not compared
    EXPECT_TRUE(FindAthleteMatch(*club, "reg1", "jones", "x", "", "F").byRegistrationId);
    EXPECT_EQ(match("REG1", "Jones", "Mary", " ", "M"), 0); // identifier's sex differs, no such name
    EXPECT_EQ(familyNo, -1);
    EXPECT_EQ(acctNo, -1);
}

TEST_F(MatcherTest, NamesAndInitials)
{
    struct Case
    {
        const char *what;
        QStringList club;
        const char *middle;
        int expected;
    };
    // Club athletes as "initial/sex"; expected is the 1-based row of the
    // match, 0 for none.
    const Case cases[] = {
        {"blank initial stored empty", {"/M"}, " ", 1},
        {"blank initial stored null", {"<null>/M"}, "", 1},
        {"both blank, first of the other sex", {"/F", "/M"}, " ", 0},
        {"walk to the right sex", {"A/F", "A/M"}, "A", 2},
        {"file blank, club B", {"B/M"}, " ", 1},
        {"file A, club B", {"B/M"}, "A", 0},
        {"file A, club empty initial", {"/M"}, "A", 1},
        {"file A, club null initial followed by others", {"<null>/M", "C/F"}, "A", 1},
        {"lower case and trailing blanks", {"a/M"}, "A ", 1},
    };
    for (const Case &c : cases) {
        club->execute("DELETE FROM athletezt");
        QList<qint32> keys;
        for (const QString &a : c.club) {
            const QStringList parts = a.split('/');
            keys << athlete("SMITH", "JOHN", parts[0], parts[1]);
        }
        athlete("SMITHERS", "JOHN", "", "M"); // another name after them in index order
        const qint32 expected = c.expected ? keys[c.expected - 1] : 0;
        EXPECT_EQ(match(" ", "smith  ", "john", QString::fromLatin1(c.middle), "M"), expected) << c.what;
    }
    // First names must agree in full.
    EXPECT_EQ(match("", "Smith", "Jon", "", "M"), 0);
}

TEST_F(MatcherTest, MissingAccountKeepsTheCallersNumber)
{
    const qint32 orphan = athlete("Lee", "Kim", "", "F", {}, 99);
    EXPECT_EQ(match("", "Lee", "Kim", "", "F"), orphan);
    EXPECT_EQ(familyNo, 99);
    EXPECT_EQ(acctNo, -1);
}

TEST_F(MatcherTest, GroupCodesAreAddedOnceAndBound)
{
    AddImportGroupCode(*club, 2, "sen", "Seniors Group");    // in the list, other case and trailing blank
    AddImportGroupCode(*club, 3, "SEN", "Seniors Subgroup"); // same letters, other type
    AddImportGroupCode(*club, 3, "SEN", "again");
    AddImportGroupCode(*club, 2, "O'B", "O'Brien's Group"); // an apostrophe is stored as it stands
    const db::ResultSet rs = club->select("SELECT Abbr, Type, \"Desc\" FROM GROUPCODES ORDER BY Type, Abbr");
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.rows[0], (QVariantList{"O'B", 2, "O'Brien's Group"}));
    EXPECT_EQ(rs.rows[1], (QVariantList{"SEN", 3, "Seniors Subgroup"}));
}

} // namespace
} // namespace zt
