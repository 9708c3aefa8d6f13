// The count of changes of each checkbook account's rows that a new club
// keeps: moved by every write of another connection (a plain SQLite
// connection, as another workstation), in the write's own transaction.
#include "club_test_support.h"

#include "platform/db/transaction.h"
#include "schema/chk_change_counts.h"
#include "schema/new_database.h"

#include <sqlite3.h>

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
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(other, 5000);
    const auto run = [other](const char *sql) {
        char *error = nullptr;
        const int rc = sqlite3_exec(other, sql, nullptr, nullptr, &error);
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        return rc == SQLITE_OK ? QString() : text;
    };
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
        {"a split written", "INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order) VALUES (7, 1, 1)", 7, 1},
        {"a row added and rolled back",
         "BEGIN; INSERT INTO ChkTrans (acct_no, check_desc) VALUES (7, 'Gone'); ROLLBACK", 7, 1},
        {"deleted", "DELETE FROM ChkTrans WHERE acct_no = 8", 7, 2},
        {"a row without an account", "INSERT INTO ChkTrans (check_desc) VALUES ('Loose')", 7, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(run(step.sql), QString());
        db::ReadTransaction read(club);
        EXPECT_EQ(ChkChangeCount(club, 7), step.seven);
        EXPECT_EQ(ChkChangeCount(club, 8), step.eight);
    }
    EXPECT_EQ(ChkChangeCount(club, 0), 1); // the row without an account
    sqlite3_close(other);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

} // namespace
} // namespace zt::test
