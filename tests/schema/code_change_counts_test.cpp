// The count of changes of its code tables that a club keeps: moved by every
// write of another connection (a plain SQLite connection, as another
// workstation) to a column the code lists read, in the write's own
// transaction; made by a new club, added by the upgrade to a club without
// it, and added again where a table was made anew.
#include "club_test_support.h"
#include "plain_connection.h"

#include "schema/club_table_creators.h"
#include "schema/club_tables.h"
#include "schema/code_change_counts.h"
#include "schema/new_database.h"
#include "schema/reference_checks.h"
#include "schema/system_db.h"
#include "schema/upgrade.h"

namespace zt::test {
namespace {

TEST(CodeChangeCounts, EveryWriteOfAnotherConnectionToWhatTheListsReadMovesItsTablesCount)
{
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    const QString path = dir.file("Club.zdb");
    {
        std::unique_ptr<db::Database> made;
        ASSERT_TRUE(CreateNewDataDatabase(path, made));
        EXPECT_TRUE(HasCodeChangeCounts(*made));
    }
    db::Database club(path, db::OpenMode::Shared);
    const PlainConnection other(path);
    ASSERT_TRUE(other.isOpen());
    QHash<QString, qint64> expected = CodeChangeCounts(club);
    const struct
    {
        const char *name;
        const char *sql;
        const char *table; // whose count moves, nullptr when none does
        int by;
    } steps[] = {
        {"a group added", "INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('PR', 'Public Relations', 0)",
         "GroupCodes", 1},
        {"a group renamed", "UPDATE GroupCodes SET DESC = 'Press' WHERE ABBR = 'PR'", "GroupCodes", 1},
        {"a facility added", "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('NOR', 'North')", "PoolCodes", 1},
        {"a facility's payee changed", "UPDATE PoolCodes SET pool_payck2 = 'Parks' WHERE pool_abbr = 'NOR'",
         "PoolCodes", 1},
        {"a facility deleted", "DELETE FROM PoolCodes WHERE pool_abbr = 'NOR'", "PoolCodes", 1},
        {"a special fee changed", "UPDATE SpecialPayCodes SET std_1 = 10000", "SpecialPayCodes", 1},
        {"an invoice category renamed", "UPDATE InvoiceCodes SET invoice_desc = 'Fees' WHERE row_no = 1",
         "InvoiceCodes", 1},
        {"two invoice subcategories in one transaction",
         "BEGIN; INSERT INTO InvoiceSubCategories (invsub_desc) VALUES ('Caps'), ('Shirts'); COMMIT",
         "InvoiceSubCategories", 2},
        {"a checkbook category added", "INSERT INTO ChkCategories (cat_desc, income_expense) VALUES ('Raffle', 'I')",
         "ChkCategories", 1},
        {"a checkbook subcategory renamed",
         "UPDATE ChkSubCategories SET sub_desc = 'Ads' WHERE sub_ptr = (SELECT MIN(sub_ptr) FROM ChkSubCategories)",
         "ChkSubCategories", 1},
        {"a checkbook account added", "INSERT INTO ChkAccount (acct_no, acct_name, acct_type) VALUES (9, 'Sav', 'A')",
         "ChkAccount", 1},
        {"a checkbook account's balance",
         "UPDATE ChkAccount SET cur_balance = 500, begin_balance = 5 WHERE acct_no = 9", nullptr, 0},
        {"a checkbook account's type", "UPDATE ChkAccount SET acct_type = 'B' WHERE acct_no = 9", "ChkAccount", 1},
        {"a description added", "INSERT INTO Descriptions (desc_name) VALUES ('Raffle')", "Descriptions", 1},
        {"a group added and rolled back",
         "BEGIN; INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('X', 'X', 0); ROLLBACK", nullptr, 0},
        {"an account's row", "INSERT INTO Family (acct_no) VALUES (1)", nullptr, 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(other.run(step.sql), QString());
        if (step.table)
            expected[QLatin1String(step.table)] += step.by;
        EXPECT_EQ(CodeChangeCounts(club), expected);
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

class CodeChangeCountsAdded : public ClubDbTest
{
protected:
    void SetUp() override
    {
        ClubDbTest::SetUp();
        sys = std::make_unique<db::Database>(db::Database::create(dir.file("Sys.db")));
        db::createTable(*sys, *FindSystemTableDef(sys::LocalOptions));
        db::createTable(*sys, *FindSystemTableDef(sys::DBList));
    }
    // Every club table in its present layout; the code tables by their
    // creators when `byCreators`, else as a club made before the counts has them.
    void makeClubTables(bool byCreators)
    {
        for (const db::TableDef &t : ClubTableDefs()) {
            if (byCreators && CountedCodeTables().contains(t.name))
                ASSERT_TRUE(ClubTableCreatorFor(t.name)(*db)) << t.name.toStdString();
            else
                db::createTable(*db, t);
        }
    }
    std::unique_ptr<db::Database> sys;
};

// A club made before the counts (its tables made without them) gets them
// from the upgrade, every table's triggers; a second upgrade changes nothing.
TEST_F(CodeChangeCountsAdded, TheUpgradeAddsThemToAClubWithoutThemOnce)
{
    makeClubTables(false);
    ASSERT_FALSE(HasCodeChangeCounts(*db));
    // The reference checks come the same road.
    ASSERT_FALSE(HasReferenceChecks(*db));
    UpgradeDatabases(*db, *sys);
    ASSERT_TRUE(HasCodeChangeCounts(*db));
    EXPECT_TRUE(HasReferenceChecks(*db));
    EXPECT_TRUE(CodeChangeCounts(*db).isEmpty());
    const QStringList schema = schemaOf(*db);
    UpgradeDatabases(*db, *sys);
    EXPECT_EQ(schemaOf(*db), schema);
    db->execute("INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('PR', 'Public Relations', 0)");
    EXPECT_EQ(CodeChangeCounts(*db).value("GroupCodes"), 1);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('\n').toStdString();
}

// Each missing piece is found by the check and put back by the upgrade: the
// table of counts, and one trigger of one table.
TEST_F(CodeChangeCountsAdded, AMissingPieceIsFoundAndPutBack)
{
    makeClubTables(true);
    ASSERT_TRUE(HasCodeChangeCounts(*db));
    for (const char *drop :
         {"DROP TRIGGER \"_zt_code_changes_ChkAccount_update\"", "DROP TABLE \"_zt_code_changes\""}) {
        SCOPED_TRACE(drop);
        db->execute(QLatin1String(drop));
        EXPECT_FALSE(HasCodeChangeCounts(*db));
        UpgradeDatabases(*db, *sys);
        EXPECT_TRUE(HasCodeChangeCounts(*db));
    }
    db->execute("UPDATE ChkAccount SET acct_name = 'x'"); // no rows: nothing counted
    db->execute("INSERT INTO ChkAccount (acct_no, acct_name) VALUES (3, 'Sav')");
    db->execute("UPDATE ChkAccount SET acct_name = 'Savings'");
    EXPECT_EQ(CodeChangeCounts(*db), (QHash<QString, qint64>{{"ChkAccount", 2}}));
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('\n').toStdString();
}

} // namespace
} // namespace zt::test
