// The import table set: what it opens and on which connection, that the
// system database cannot be written through it, the retry / go on / abandon
// answers to a table that will not open, and what each close leaves open.
#include "core/connections.h"
#include "interchange/read/import_tables.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/club_table_creators.h"
#include "schema/system_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using ui::Button;

// Gives each test a temporary home folder with a club database and a system database of one row
// per look-up table. Tests queue their answers in the script beforehand; an unexpected or unused
// one fails in TearDown.
class ImportTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldHome = qgetenv("ZENTALLY_HOME");
        // OpenTables takes no path, so this is how it is led to the test's system database.
        qputenv("ZENTALLY_HOME", dir.path().toUtf8());
        club = std::make_unique<db::Database>(db::Database::create(dir.file("Club.zdb")));
        ASSERT_TRUE(CreateZTFamilyTable(*club));
        ASSERT_TRUE(CreateZTAthleteTable(*club));
        ASSERT_TRUE(CreateZTTransactionTable(*club));
        // This connection is local and ends with SetUp; the tests reach the system database
        // through the table set's own.
        db::Database sys = db::Database::create(dir.file(SystemDatabaseFileName), db::OpenMode::Shared);
        ASSERT_TRUE(CreateSysCountryTable(sys));
        ASSERT_TRUE(CreateSysStateTable(sys));
        if (withLsc) {
            ASSERT_TRUE(CreateSysLSCTable(sys));
        }
        sys.execute("INSERT INTO Country (Code, Name) VALUES ('CAN', 'Canada')");
        sys.execute("INSERT INTO States (Code, Name) VALUES ('OH', 'Ohio')");
        if (withLsc)
            sys.execute("INSERT INTO LSC (Code, Name) VALUES ('PV', 'Potomac Valley')");
    }
    void TearDown() override
    {
        // The set holds a plain pointer to the club database, so it must let go before gDataDB is
        // destroyed.
        CloseImportTables();
        gDataDB.reset();
        qputenv("ZENTALLY_HOME", m_oldHome);
        EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
        EXPECT_EQ(script.pending(), 0) << "scripted answers left unused";
    }

    bool withLsc = true;
    // Declared before the club database and so destroyed after it: the connection is closed before
    // its folder is removed.
    test::TempDir dir;
    std::unique_ptr<db::Database> club;
    ui::ScriptedPrompter script;
    ui::ScopedPrompter installed{script};
    QByteArray m_oldHome;
};

TEST_F(ImportTablesTest, OpensTheWholeSetOnTheClubAndTheSystemDatabase)
{
    // OpenTables uses the global connection, so the club database is handed over to it first.
    gDataDB = std::move(club);
    ASSERT_TRUE(OpenTables());
    ImportTables &set = importTables();
    EXPECT_EQ(set.club(), gDataDB.get());
    ASSERT_NE(set.systemDb(), nullptr);
    EXPECT_TRUE(set.hasCountries() && set.hasStates() && set.hasLscs());
    EXPECT_TRUE(set.hasAthletes() && set.hasAccounts() && set.hasTransactions());
    EXPECT_EQ(set.countryName("CAN"), "Canada");
    // The trailing blank does not spoil the match.
    EXPECT_EQ(set.stateName("OH "), "Ohio");
    EXPECT_TRUE(set.isKnownLsc("PV"));
    // A quote in the code must give a plain "unknown", not a broken query.
    EXPECT_FALSE(set.isKnownLsc("P'"));
    EXPECT_FALSE(set.isKnownState("XX"));

    // Look-ups only: nothing written through the set reaches the system database.
    EXPECT_THROW(set.systemDb()->execute("DELETE FROM LSC"), db::DbError);
    // The row is still there after the refused DELETE.
    EXPECT_TRUE(set.isKnownLsc("PV"));

    // A second opening replaces the first.
    ASSERT_TRUE(OpenTables());
    EXPECT_TRUE(set.isKnownLsc("PV"));
}

TEST_F(ImportTablesTest, ClosingTheLookupsLeavesTheClubTablesOpen)
{
    ImportTables &set = importTables();
    ASSERT_TRUE(set.open(club.get(), dir.file(SystemDatabaseFileName)));
    CloseImportLookupTables();
    CloseImportLookupTables(); // closing again is no error
    EXPECT_FALSE(set.hasCountries() || set.hasStates() || set.hasLscs());
    EXPECT_FALSE(set.isKnownLsc("PV"));
    // Closing the look-ups closes tables, not the connection beneath them; that goes with
    // CloseImportTables.
    EXPECT_NE(set.systemDb(), nullptr);
    EXPECT_TRUE(set.hasAthletes() && set.hasAccounts() && set.hasTransactions());

    CloseImportTables();
    CloseImportTables();
    EXPECT_EQ(set.systemDb(), nullptr);
    EXPECT_EQ(set.club(), nullptr);
    EXPECT_FALSE(set.hasAthletes() || set.hasAccounts() || set.hasTransactions());
}

class MissingLscTest : public ImportTablesTest
{
protected:
    // The constructor runs before SetUp, so the flag is already off when the tables are created.
    MissingLscTest() { withLsc = false; }
};

TEST_F(MissingLscTest, GoingOnLeavesTheTableOutAndAbandoningFails)
{
    ImportTables &set = importTables();
    script.press(Button::Ignore);
    ASSERT_TRUE(set.open(club.get(), dir.file(SystemDatabaseFileName)));
    // One box for the one missing table; the others open without asking.
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_TRUE(script.shown().at(0).text.contains("basImpDX.OpenTables"));
    EXPECT_FALSE(set.hasLscs());
    EXPECT_FALSE(set.isKnownLsc("PV"));
    EXPECT_TRUE(set.hasStates() && set.hasAthletes() && set.hasTransactions());

    script.press(Button::Abort);
    // The set was open from the first call, so the missing athletes below also show that a failed
    // reopening does not keep the earlier tables.
    EXPECT_FALSE(set.open(club.get(), dir.file(SystemDatabaseFileName)));
    EXPECT_FALSE(set.hasAthletes()); // nothing after the abandoned step is opened
}

TEST_F(ImportTablesTest, WithoutAClubDatabaseTheClubTablesFail)
{
    // With gDataDB empty, each of the three club tables asks once. Two are passed over and the
    // third is abandoned, which makes OpenTables fail; TearDown confirms that all three answers
    // were used. The look-ups need no club database and stay open.
    script.press(Button::Ignore).press(Button::Ignore).press(Button::Abort);
    EXPECT_FALSE(OpenTables());
    EXPECT_TRUE(importTables().hasLscs());
    EXPECT_FALSE(importTables().hasAthletes() || importTables().hasAccounts());
}

} // namespace
} // namespace zt
