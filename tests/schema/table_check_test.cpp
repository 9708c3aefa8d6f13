// The table check at open: missing club tables are created, code tables
// created here get their default rows, and a failed creation stops the check.
#include "club_test_support.h"
#include "support/queued_input.h"

#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "schema/club_table_creators.h"
#include "schema/club_tables.h"
#include "schema/new_database.h"
#include "schema/table_check.h"
#include "shell/ui/connection.h"

namespace zt::test {
namespace {

class TableCheckTest : public ClubDbTest
{
protected:
    // All 28 tables, as a complete club database has them.
    void createAll() { ASSERT_TRUE(CheckDataTables(*db)); }
};

// A click queued while the tables are made waits until the check is done.
TEST_F(TableCheckTest, QueuedClicksAndCommandsWaitUntilTheCheckEnds)
{
    QueuedInput queued;
    ASSERT_TRUE(CheckDataTables(*db));
    EXPECT_EQ(queued.delivered, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(queued.delivered, QueuedInput::kQueued);
}

TEST_F(TableCheckTest, EmptyDatabaseGetsEveryTableAndTheCodeTablesTheirRows)
{
    ASSERT_TRUE(CheckDataTables(*db));
    for (const db::TableDef &t : ClubTableDefs())
        EXPECT_TRUE(db->hasTable(t.name)) << t.name.toStdString();
    EXPECT_TRUE(db->hasTable("TEAM"));
    EXPECT_EQ(db->tableNames().size(), 29);

    // Ten tables have default rows here; ChkAccount gets its rows only in a new database.
    for (const char *filled : {"AGEGROUPS", "ChkCategories", "ChkSubCategories", "GroupCodes", "InvoiceCodes",
                               "InvoiceMsg", "InvoiceEmailMsg", "InvoiceSubCategories", "PoolCodes", "SpecialPayCodes"})
        EXPECT_GT(count(filled), 0) << filled;
    for (const char *empty : {"ChkAccount", "Family", "AthleteZT", "OPTIONS", "Descriptions"})
        EXPECT_EQ(count(empty), 0) << empty;
    EXPECT_EQ(count("AGEGROUPS"), 7);
    EXPECT_EQ(count("GroupCodes"), 12);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(TableCheckTest, CompleteDatabaseIsLeftExactlyAsItWas)
{
    createAll();
    db->execute(R"(DELETE FROM "GroupCodes")"); // an existing, empty code table stays empty
    const QStringList schema = schemaOf(*db);
    const QStringList rows = contentsOf(*db);

    EXPECT_TRUE(CheckDataTables(*db));
    EXPECT_EQ(schemaOf(*db), schema);
    EXPECT_EQ(contentsOf(*db), rows);
    EXPECT_EQ(count("GroupCodes"), 0);
}

TEST_F(TableCheckTest, MissingTablesAreAddedAndOthersKeptWhateverTheirLayoutOrCase)
{
    // A database made before ChkCategories and ChkAccount existed.
    for (const db::TableDef &t : ClubTableDefs()) {
        if (!QStringList{"ChkCategories", "ChkAccount", "Family"}.contains(t.name)) {
            ASSERT_TRUE(ClubTableCreatorFor(t.name)(*db));
        }
    }
    // An older "family" of another layout and spelling counts as present and is not touched.
    db->executeScript(R"(CREATE TABLE "family" (zt2003 INTEGER, primary_lastname TEXT))");
    db->execute(R"(INSERT INTO "family" VALUES (0, 'Ames'))");

    ASSERT_TRUE(CheckDataTables(*db));
    EXPECT_GT(count("ChkCategories"), 0);
    EXPECT_EQ(count("ChkAccount"), 0);
    EXPECT_EQ(db->fields("family").size(), 2);
    EXPECT_EQ(db->scalar(R"(SELECT primary_lastname FROM "family")").toString(), "Ames");
    EXPECT_TRUE(DataTableExists(*db, "FAMILY"));
    EXPECT_TRUE(DataTableExists(*db, "chkcategories"));
    EXPECT_TRUE(DataTableExists(*db, "TEAM"));
}

// A club whose TEAM table is missing (made by an older creation that was cut
// short) and whose code table was removed by hand without its index records
// is completed at the open, with the code table's default rows.
TEST_F(TableCheckTest, AClubWithoutTeamOrWithAStaleIndexRecordIsCompleted)
{
    const QString path = dir.file("Cut.zdb");
    {
        std::unique_ptr<db::Database> created;
        ASSERT_TRUE(CreateNewDataDatabase(path, created));
        created->executeScript(R"(DROP TABLE "TEAM"; DROP TABLE "PoolCodes")");
    }
    resetGlobals();
    gSingleUser = true;
    gDBPath = path;
    ASSERT_TRUE(OpenLocalDB()) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(gDataDB->hasTable("TEAM"));
    EXPECT_EQ(gDataDB->fields("TEAM").size(), 22);
    EXPECT_EQ(gDataDB->scalar(R"(SELECT COUNT(*) FROM "PoolCodes")").toInt(), 1);
    EXPECT_EQ(gDataDB->tableNames().size(), 29);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(" | ").toStdString();
    CloseCurrentDB();
}

TEST_F(TableCheckTest, FailedCreationStopsTheCheckWithItsMessage)
{
    // Something else by the name of the fourth table in the list makes its creator fail.
    db->executeScript(R"(CREATE VIEW "ChkTrans" AS SELECT 1 AS x)");
    prompter.press(ui::Button::Ignore).press(ui::Button::Ok);

    EXPECT_FALSE(CheckDataTables(*db));
    ASSERT_EQ(prompter.shown().size(), 2);
    EXPECT_EQ(prompter.shown()[0].title, "Program Error");
    EXPECT_TRUE(prompter.shown()[0].text.contains("basSetup.CreateZTChkTransTable"));
    EXPECT_EQ(prompter.shown()[1].text, "Didn't create Database");
    EXPECT_EQ(prompter.shown()[1].buttons, ui::Buttons::Ok);

    // Entries 1 to 3 were created (AGEGROUPS with its rows); nothing after the failed one.
    EXPECT_TRUE(db->hasTable("AGEGROUPS"));
    EXPECT_TRUE(db->hasTable("AthleteZT"));
    EXPECT_TRUE(db->hasTable("ChkAccount"));
    EXPECT_EQ(count("AGEGROUPS"), 7);
    EXPECT_FALSE(db->hasTable("ChkSplitTran"));
    EXPECT_FALSE(db->hasTable("Transaction"));
}

// The check runs at the end of every open: a club database whose missing
// table cannot be made is not opened.
TEST_F(TableCheckTest, AFailedCheckFailsTheOpen)
{
    const QString path = dir.file("Sharks.zdb");
    {
        std::unique_ptr<db::Database> created;
        ASSERT_TRUE(CreateNewDataDatabase(path, created));
        db::dropTable(*created, "ChkTrans");
        created->executeScript(R"(CREATE VIEW "ChkTrans" AS SELECT 1 AS x)");
    }
    resetGlobals();
    gSingleUser = true;
    gDBPath = path;
    prompter.press(ui::Button::Ignore).press(ui::Button::Ok);

    EXPECT_FALSE(OpenLocalDB());
    EXPECT_FALSE(gDBOpen);
    EXPECT_FALSE(gDataDB);
    EXPECT_EQ(gDBPath, path);
    EXPECT_EQ(boxTexts().last(), "Didn't create Database");
    EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join("; ").toStdString();
    // The file is let go: it opens again exclusively.
    EXPECT_NO_THROW(db::Database(path, db::OpenMode::Exclusive));
}

TEST(SystemTableCheck, SystemTablesAreFoundByAnyCase)
{
    TempDir dir;
    db::Database sys = db::Database::create(dir.file("Sys.db"));
    sys.executeScript(R"(CREATE TABLE "LocalOptions" (x INTEGER))");
    EXPECT_TRUE(SystemTableExists(sys, "LOCALOPTIONS"));
    EXPECT_FALSE(SystemTableExists(sys, "DBLIST"));
}

} // namespace
} // namespace zt::test
