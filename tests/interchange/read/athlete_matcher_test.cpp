#include "core/code_list_state.h"
#include "interchange/read/athlete_matcher.h"
#include "platform/db/database.h"
#include "schema/club_table_creators.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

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

// Names with accents in the club and in the file, each side in its own
// letter case: the matcher upper-cases both as the program does.
TEST_F(MatcherTest, AccentedNamesMatchInEitherCase)
{
    const qint32 jose = athlete("José", "Zoë", "", "F");
    const qint32 byId = athlete("Müller", "Zoë", "", "F", "ÉTÉ1");
    struct Case
    {
        const char *what;
        QString regId, last, first;
        qint32 expected;
    };
    const Case cases[] = {
        {"upper case in the file", " ", "JOSÉ  ", "ZOË", jose},
        {"lower case in the file", "", "josé", "zoë", jose},
        {"identifier and last name in another case", "été1", "MÜLLER", "Ann", byId},
        {"an accent is not its plain letter", "", "Jose", "Zoe", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(match(c.regId, c.last, c.first, "", "F"), c.expected) << c.what;
    club->execute("UPDATE athletezt SET last_name = 'JOSÉ', first_name = 'ZOË' WHERE ath_no = ?", {jose});
    EXPECT_EQ(match("", "José", "zoë", "", "F"), jose);
}

// A club opened for reading only: the keys cannot be written, so the names
// are compared as they stand, and nothing is written.
TEST_F(MatcherTest, AReadOnlyClubIsMatchedWithoutWritingKeys)
{
    const qint32 jose = athlete("José", "Zoë", "", "F", "ÉTÉ1");
    const QString path = club->path();
    club.reset();
    db::Database readOnly(path, db::OpenMode::ReadOnly);
    AthleteMatcher matcher(readOnly);
    EXPECT_EQ(matcher.find("", "JOSÉ", "zoë", "", "F").athNo, jose);
    EXPECT_EQ(matcher.find("été1", "josé", "Ann", "", "F").athNo, jose);
    EXPECT_EQ(matcher.find("", "Jose", "Zoe", "", "F").athNo, 0);
    EXPECT_TRUE(readOnly.scalar("SELECT last_name_key FROM athletezt WHERE ath_no = ?", {jose}).isNull());
}

// The keys are plain columns: a connection without the program's upper-case
// function (another tool) writes athletes and checks the file, and the
// matcher brings the keys of what it wrote up to date.
TEST_F(MatcherTest, KeysWrittenElsewhereAreBroughtUpToDate)
{
    const qint32 kim = athlete("Lee", "Kim", "", "F");
    EXPECT_EQ(match("", "LEE", "KIM", "", "F"), kim);
    const QString path = club->path();
    club.reset();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    auto run = [raw](const char *sql) {
        char *error = nullptr;
        const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    };
    run("UPDATE athletezt SET last_name = 'Łukasz' WHERE last_name = 'Lee'");
    run("INSERT INTO athletezt (family_no, last_name, first_name, initial, ath_sex) VALUES (7, 'Öz', 'Ayşe', '', 'F')");
    sqlite3_stmt *check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    run(("VACUUM INTO '" + path + ".copy'").toUtf8().constData());
    sqlite3_close(raw);
    club = std::make_unique<db::Database>(path, db::OpenMode::Exclusive);
    EXPECT_EQ(match("", "ŁUKASZ", "Kim", "", "F"), kim);
    EXPECT_EQ(match("", "LEE", "Kim", "", "F"), 0);
    EXPECT_EQ(match("", "öz", "AYŞE", "", "F"), kim + 1);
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
