// The count of changes of each checkbook account's rows that a new club
// keeps: moved by every write of another connection (a plain SQLite
// connection, as another workstation), in the write's own transaction.
#include "club_test_support.h"
#include "plain_connection.h"

#include "platform/db/transaction.h"
#include "schema/chk_change_counts.h"
#include "schema/new_database.h"

namespace zt::test {
namespace {

TEST(ChkChangeCounts, EveryWriteOfAnotherConnectionMovesTheCountsOfTheAccountsItTouches)
{
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    const QString path = dir.file("Club.zdb");
    {
        std::unique_ptr<db::Database> made;
        ASSERT_TRUE(CreateNewDataDatabase(path, made));
        EXPECT_TRUE(HasChkChangeCounts(*made));
    }
    db::Database club(path, db::OpenMode::Shared);
    const PlainConnection other(path);
    ASSERT_TRUE(other.isOpen());
    struct Step
    {
        const char *name;
        const char *sql;
        qint64 seven, eight; // the counts of accounts 7 and 8 after it
    };
    const Step steps[] = {
        {"a row added", "INSERT INTO ChkTrans (acct_no, check_desc, debit_amount) VALUES (7, 'Rent', 5000)", 1, 0},
        {"two more in one transaction",
         "BEGIN; INSERT INTO ChkTrans (acct_no, check_desc) VALUES (7, 'Pool'), (7, 'Lane'); COMMIT", 3, 0},
        {"its balances, two rows in one statement",
         "UPDATE ChkTrans SET check_balance = 1 WHERE acct_no = 7 AND check_desc <> 'Rent'", 5, 0},
        {"an amount changed", "UPDATE ChkTrans SET debit_amount = 6000 WHERE check_desc = 'Rent'", 6, 0},
        {"moved to another account", "UPDATE ChkTrans SET acct_no = 8 WHERE check_desc = 'Rent'", 7, 1},
        // Row 1 ('Rent') stands in account 8 from here on.
        {"a split of its own account written",
         "INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr) VALUES (8, 1, 1, 4)", 7, 2},
        {"its category changed, nothing else", "UPDATE ChkSplitTran SET cat_ptr = 5 WHERE splittran_ptr = 1", 7, 3},
        {"a split of another account for the row",
         "INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order) VALUES (7, 1, 2)", 8, 4},
        {"that split moved to the row's account",
         "UPDATE ChkSplitTran SET acct_no = 8 WHERE splittran_ptr = 1 AND split_order = 2", 9, 5},
        {"a split moved to a row of another account",
         "UPDATE ChkSplitTran SET splittran_ptr = 2 WHERE splittran_ptr = 1 AND split_order = 2", 10, 6},
        {"a split deleted", "DELETE FROM ChkSplitTran WHERE splittran_ptr = 1", 10, 7},
        {"a split of no row", "INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order) VALUES (8, 99, 1)", 10,
         8},
        {"a row added and rolled back",
         "BEGIN; INSERT INTO ChkTrans (acct_no, check_desc) VALUES (7, 'Gone'); ROLLBACK", 10, 8},
        {"deleted", "DELETE FROM ChkTrans WHERE acct_no = 8", 10, 9},
        {"a row without an account", "INSERT INTO ChkTrans (check_desc) VALUES ('Loose')", 10, 9},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(other.run(step.sql), QString());
        db::ReadTransaction read(club);
        EXPECT_EQ(ChkChangeCount(club, 7), step.seven);
        EXPECT_EQ(ChkChangeCount(club, 8), step.eight);
    }
    EXPECT_EQ(ChkChangeCount(club, 0), 1); // the row without an account
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST(ChkChangeCounts, AClubCountingOnlyTheRowsWritesIsToldShortAndGetsTheSplitsCountedKeepingItsCounts)
{
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    const QString path = dir.file("Club.zdb");
    std::unique_ptr<db::Database> club;
    ASSERT_TRUE(CreateNewDataDatabase(path, club));
    // As a club counted before splits were: the triggers of the split table gone.
    for (const char *t : {"split_insert", "split_delete", "split_update"})
        club->execute(QStringLiteral("DROP TRIGGER \"%1_%2\"").arg(QLatin1String(ChkChangeCountsTable), t));
    club->execute("INSERT INTO ChkTrans (acct_no, check_desc) VALUES (7, 'Rent')");
    club->execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr) VALUES (7, 1, 1, 11)");
    EXPECT_EQ(ChkChangeCount(*club, 7), 1);
    EXPECT_FALSE(HasChkChangeCounts(*club));

    AddChkChangeCounts(*club);
    EXPECT_TRUE(HasChkChangeCounts(*club));
    EXPECT_EQ(ChkChangeCount(*club, 7), 1);
    club->execute("UPDATE ChkSplitTran SET cat_ptr = 13 WHERE splittran_ptr = 1");
    EXPECT_EQ(ChkChangeCount(*club, 7), 2);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

} // namespace
} // namespace zt::test
