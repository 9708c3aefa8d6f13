// The count of changes of each checkbook account's rows that a new club
// keeps: moved by every write of another connection (a plain SQLite
// connection, as another workstation), in the write's own transaction.
#include "club_test_support.h"
#include "plain_connection.h"

#include "platform/db/transaction.h"
#include "schema/chk_change_counts.h"
#include "schema/new_database.h"

#include <array>

namespace zt::test {
namespace {

// The checkbook accounts 7, 8 and 9 and the categories the tests' rows name
// (a row naming one the club lacks is refused).
const char *const kNamed = "INSERT OR IGNORE INTO ChkAccount (acct_no, acct_name, acct_type) VALUES "
                           "(7, 'Seven', 'B'), (8, 'Eight', 'B'), (9, 'Nine', 'B');"
                           "INSERT OR IGNORE INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES "
                           "(4, 'Four', 'X'), (5, 'Five', 'X'), (11, 'Eleven', 'X'), (13, 'Thirteen', 'X')";

// The steps run through the plain connection and the counts are read through the shared one, so it
// is the triggers in the file that have to move them, not code around the shared connection. The
// expected values are running totals: a step added or moved in the middle shifts the figures of
// the steps after it, and the rows they find.
TEST(ChkChangeCounts, EveryWriteOfAnotherConnectionMovesTheCountsOfTheAccountsItTouches)
{
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    const QString path = dir.file("Club.zdb");
    {
        // This handle goes at the end of the block, so the creating connection is gone before the
        // file is opened again as shared.
        std::unique_ptr<db::Database> made;
        ASSERT_TRUE(CreateNewDataDatabase(path, made));
        EXPECT_TRUE(HasChkChangeCounts(*made));
    }
    db::Database club(path, db::OpenMode::Shared);
    const PlainConnection other(path);
    ASSERT_TRUE(other.isOpen());
    ASSERT_EQ(other.run(kNamed), QString());
    struct Step
    {
        const char *name;
        const char *sql;
        qint64 seven, eight; // the counts of accounts 7 and 8 after it
    };
    // 'Rent' gets key 1, 'Pool' and 'Lane' get 2 and 3, and the split steps name rows by those
    // keys. A count moves once for each row written, so the UPDATE of two rows takes account 7
    // from 3 to 5. A split write moves the split's account and its row's account, old and new, but
    // an account met twice moves once: taking the split from row 1 (account 8) to row 2 (account
    // 7) gives 9 to 10 and 5 to 6.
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
        // ASSERT, because the later totals build on this step having gone through; the text that
        // run gives back then appears in the failure message.
        ASSERT_EQ(other.run(step.sql), QString());
        // Both counts come from one state of the file, and the transaction ends with this pass,
        // before the other connection writes again.
        db::ReadTransaction read(club);
        EXPECT_EQ(ChkChangeCount(club, 7), step.seven);
        EXPECT_EQ(ChkChangeCount(club, 8), step.eight);
    }
    // A Null account is counted under 0, so the 'Loose' row leaves accounts 7 and 8 at 10 and 9.
    EXPECT_EQ(ChkChangeCount(club, 0), 1); // the row without an account
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// By default SQLite fires no delete trigger for a row that REPLACE removes, so the account losing
// the row would go unnoticed without triggers made for that case. This test takes differences, not
// totals, but the rows still carry over from step to step.
TEST(ChkChangeCounts, AWriteThatReplacesARowOrSplitOfAnotherAccountMovesThatAccountsCount)
{
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    const QString path = dir.file("Club.zdb");
    {
        std::unique_ptr<db::Database> made;
        ASSERT_TRUE(CreateNewDataDatabase(path, made));
    }
    db::Database club(path, db::OpenMode::Shared);
    const PlainConnection other(path);
    ASSERT_TRUE(other.isOpen());
    ASSERT_EQ(other.run(kNamed), QString());
    // Rows 1 and 2 in account 7, row 3 in account 8, each with one split
    // (splits 1, 2 and 3 by rowid); row 4 in account 9, with no split.
    ASSERT_EQ(other.run("INSERT INTO ChkTrans (splittran_ptr, acct_no, check_desc) VALUES (1, 7, 'Rent'), "
                        "(2, 7, 'Pool'), (3, 8, 'Lane'), (4, 9, 'Fees');"
                        "INSERT INTO ChkSplitTran (rowid, acct_no, splittran_ptr, split_order, cat_ptr) VALUES "
                        "(1, 7, 1, 1, 4), (2, 7, 2, 1, 4), (3, 8, 3, 1, 4)"),
              QString());
    struct Step
    {
        const char *name;
        const char *sql;
        qint64 seven, eight, nine; // how far the counts of accounts 7, 8 and 9 move
    };
    // The last steps depend on where the earlier ones left the rows. Row 1 went to account 9 in
    // the first step, row 3 in the second, and row 4 took key 2 in the fourth. Split 2 still names
    // account 7 but now hangs on a row of account 9, so replacing it moves 7 once and 9 once, and
    // the new split, with account 9 on both sides, moves 9 once more: 1, 0, 2.
    const Step steps[] = {
        {"INSERT OR REPLACE of a row under the key of another account's row",
         "INSERT OR REPLACE INTO ChkTrans (splittran_ptr, acct_no, check_desc) VALUES (1, 9, 'Taken')", 1, 0, 1},
        {"REPLACE INTO, the same", "REPLACE INTO ChkTrans (splittran_ptr, acct_no, check_desc) VALUES (3, 9, 'Too')", 0,
         1, 1},
        {"INSERT OR REPLACE of a row under the key of a row of its own account",
         "INSERT OR REPLACE INTO ChkTrans (splittran_ptr, acct_no, check_desc) VALUES (2, 7, 'Again')", 1, 0, 0},
        {"UPDATE OR REPLACE of a row's key to that of another account's row",
         "UPDATE OR REPLACE ChkTrans SET splittran_ptr = 2 WHERE splittran_ptr = 4", 1, 0, 1},
        {"UPDATE OR REPLACE that replaces nothing",
         "UPDATE OR REPLACE ChkTrans SET check_desc = 'Same' WHERE "
         "splittran_ptr = 2",
         0, 0, 1},
        {"INSERT OR REPLACE of a split under the rowid of another account's split",
         "INSERT OR REPLACE INTO ChkSplitTran (rowid, acct_no, splittran_ptr, split_order) VALUES (2, 9, 1, 2)", 1, 0,
         2}, // account 9 twice: the row of the split replaced, and the split written
        {"UPDATE OR REPLACE of a split's rowid to that of another account's split",
         "INSERT INTO ChkSplitTran (rowid, acct_no, splittran_ptr, split_order) VALUES (10, 8, 99, 1);"
         "UPDATE OR REPLACE ChkSplitTran SET rowid = 3 WHERE rowid = 10",
         0, 3, 1}, // 8: the split added, the one replaced, the one moved; 9: the row of the one replaced
        {"a REPLACE refused whole",
         "BEGIN; INSERT OR REPLACE INTO ChkTrans (splittran_ptr, acct_no) VALUES (2, 8);"
         "ROLLBACK",
         0, 0, 0},
    };
    // The three counts are read in one transaction, which is over when the lambda returns, so none
    // is open while the other connection writes.
    const auto counts = [&] {
        db::ReadTransaction read(club);
        return std::array<qint64, 3>{ChkChangeCount(club, 7), ChkChangeCount(club, 8), ChkChangeCount(club, 9)};
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Taken afresh for every step, so a wrong count in one step does not spoil the differences
        // of the next.
        const std::array<qint64, 3> before = counts();
        ASSERT_EQ(other.run(step.sql), QString());
        const std::array<qint64, 3> after = counts();
        EXPECT_EQ(after[0] - before[0], step.seven);
        EXPECT_EQ(after[1] - before[1], step.eight);
        EXPECT_EQ(after[2] - before[2], step.nine);
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST(ChkChangeCounts, AClubCountingOnlyTheRowsWritesIsToldShortAndGetsTheSplitsCountedKeepingItsCounts)
{
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    const QString path = dir.file("Club.zdb");
    std::unique_ptr<db::Database> club;
    // The creating handle is kept here and does the writes itself; no second connection takes
    // part.
    ASSERT_TRUE(CreateNewDataDatabase(path, club));
    // As a club counted before splits and replacing writes were: the
    // triggers of the split table and those of a REPLACE gone.
    for (const char *t : {"split_insert", "split_delete", "split_update", "replace_insert", "replace_update",
                          "split_replace_insert", "split_replace_update"})
        club->execute(QStringLiteral("DROP TRIGGER \"%1_%2\"").arg(QLatin1String(ChkChangeCountsTable), t));
    club->executeScript(QLatin1String(kNamed));
    // The first row of a new table, so its key is 1, the key that the split below and the later
    // REPLACE name.
    club->execute("INSERT INTO ChkTrans (acct_no, check_desc) VALUES (7, 'Rent')");
    club->execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr) VALUES (7, 1, 1, 11)");
    // The row moved the count to 1; the split did not, as its triggers are gone.
    EXPECT_EQ(ChkChangeCount(*club, 7), 1);
    // The row triggers and the counts are still there, so their presence alone must not pass for
    // the full set.
    EXPECT_FALSE(HasChkChangeCounts(*club));

    // The missing triggers are added, but what was written without them is not counted afterwards:
    // account 7 stays at 1.
    AddChkChangeCounts(*club);
    EXPECT_TRUE(HasChkChangeCounts(*club));
    EXPECT_EQ(ChkChangeCount(*club, 7), 1);
    // The split and its row both stand in account 7, so this is one move, from 1 to 2.
    club->execute("UPDATE ChkSplitTran SET cat_ptr = 13 WHERE splittran_ptr = 1");
    EXPECT_EQ(ChkChangeCount(*club, 7), 2);
    // Key 1 belongs to the row of account 7, which this write removes; the move from 2 to 3 shows
    // that the REPLACE triggers are back too.
    club->execute("INSERT OR REPLACE INTO ChkTrans (splittran_ptr, acct_no) VALUES (1, 8)");
    EXPECT_EQ(ChkChangeCount(*club, 7), 3);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

} // namespace
} // namespace zt::test
