// Compact and repair keep every row, and never lose the only copy.
#include "db_fixtures.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

using namespace zt;
using namespace zt::db;
using namespace zt::db::test;

namespace {

constexpr int RowCount = 3000;

QString makeClub(const zt::test::TempDir &dir)
{
    const QString path = dir.file("club.zdb");
    Database db = Database::create(path);
    createTable(db, accountsDef());
    createTable(db, transactionDef());
    Transaction tx(db);
    Statement ins(db, "INSERT INTO Family(last_name, acct_no, comment_1) VALUES (?, ?, ?)");
    for (int i = 1; i <= RowCount; ++i)
        ins.bindAll({QString("Name %1").arg(i), i, QString(300, QChar('a' + i % 26))}).execute();
    db.execute("INSERT INTO \"Transaction\"(family_no, trans_abbr) VALUES (1, 'C'), (2, 'P')");
    tx.commit();
    // Leave free pages behind, so that compacting has something to do.
    db.execute("DELETE FROM Family WHERE acct_no > ?", {RowCount});
    db.execute("INSERT INTO Family(last_name, acct_no) VALUES ('Gap', 0)");
    db.execute("DELETE FROM Family WHERE acct_no = 0");
    return path;
}

QStringList leftovers(const zt::test::TempDir &dir)
{
    QStringList names = QDir(dir.path()).entryList(QDir::Files);
    names.removeAll("club.zdb");
    names.removeAll("club.zdb.lck");
    return names;
}

} // namespace

TEST(Maintenance, CompactKeepsEveryRowAndTheKeyCounter)
{
    zt::test::TempDir dir;
    const QString path = makeClub(dir);
    {
        Database db(path, OpenMode::Exclusive);
        db.execute("DELETE FROM Family WHERE acct_no > 1000");
    }
    const qint64 before = QFile(path).size();
    compact(path);
    EXPECT_LT(QFile(path).size(), before);
    EXPECT_TRUE(leftovers(dir).isEmpty()) << leftovers(dir).join(",").toStdString();
    Database db(path, OpenMode::Exclusive);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Family").toInt(), 1000);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Transaction\"").toInt(), 2);
    // AutoNumber keys are not handed out again after compacting.
    db.execute("INSERT INTO Family(last_name) VALUES ('New')");
    EXPECT_EQ(db.scalar("SELECT family_no FROM Family WHERE last_name = 'New'").toInt(), RowCount + 2);
    const db::TableDef familyLayout = db.tableDef("Family");
    EXPECT_NE(familyLayout.index("familyno"), nullptr);
}

TEST(Maintenance, CompactIsRefusedWhileTheFileIsOpenAndChangesNothing)
{
    zt::test::TempDir dir;
    const QString path = makeClub(dir);
    Database other(path, OpenMode::Shared);
    const qint64 before = QFile(path).size();
    try {
        compact(path);
        FAIL() << "compacted a file another connection has open";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::FileInUse);
    }
    EXPECT_EQ(QFile(path).size(), before);
    EXPECT_EQ(other.scalar("SELECT count(*) FROM Family").toInt(), RowCount);
    EXPECT_THROW(compact(dir.file("missing.zdb")), FileError);
}

TEST(Maintenance, RepairOfAHealthyFileKeepsEveryRow)
{
    zt::test::TempDir dir;
    const QString path = makeClub(dir);
    const RepairResult r = repair(path);
    EXPECT_FALSE(r.wasDamaged);
    Database db(path, OpenMode::Exclusive);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Family").toInt(), RowCount);
}

TEST(Maintenance, RepairSalvagesTheReadableRowsOfADamagedFile)
{
    zt::test::TempDir dir;
    const QString path = makeClub(dir);
    EXPECT_TRUE(integrityOk(path));

    // Overwrite a page in the middle of the accounts' data with rubbish.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    const qint64 pages = f.size() / pageSize;
    ASSERT_GT(pages, 100);
    f.seek(pageSize * (pages / 2));
    f.write(QByteArray(int(pageSize), '\xA5'));
    f.close();
    EXPECT_FALSE(integrityOk(path));

    const RepairResult r = repair(path);
    EXPECT_TRUE(r.wasDamaged);
    EXPECT_TRUE(r.damagedTables.contains("Family"));
    EXPECT_TRUE(integrityOk(path));
    EXPECT_TRUE(leftovers(dir).isEmpty()) << leftovers(dir).join(",").toStdString();

    Database db(path, OpenMode::Exclusive);
    const int kept = db.scalar("SELECT count(*) FROM Family").toInt();
    EXPECT_GT(kept, RowCount / 2);
    EXPECT_LT(kept, RowCount);
    EXPECT_EQ(r.rowsCopied, kept + 2 + db.scalar("SELECT count(*) FROM \"_zt_indexes\"").toInt());
    // Rows on both sides of the damage are there, with their keys and values.
    EXPECT_EQ(db.scalar("SELECT last_name FROM Family WHERE family_no = 1").toString(), "Name 1");
    EXPECT_EQ(db.scalar("SELECT acct_no FROM Family WHERE family_no = ?", {RowCount}).toInt(), RowCount);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Transaction\"").toInt(), 2);
    // The schema came along: the size rule and the indexes still hold.
    EXPECT_THROW(db.execute("INSERT INTO Family(facility_abbr) VALUES ('WXYZ')"), DbError);
    EXPECT_EQ(db.tableDef("Family").indexes.size(), 3);
    db.execute("INSERT INTO Family(last_name) VALUES ('After')");
    // Keys handed out before the damage are not handed out again.
    EXPECT_EQ(db.scalar("SELECT family_no FROM Family WHERE last_name = 'After'").toInt(), RowCount + 2);
}

// The integrity check (a restore's check of its copy, the repair's first
// step) keeps the file's pages in the club's page cache: SQLite's memory
// grows to about the size of the file while it runs. With SQLite's small
// default cache it stays near two MB, and the check reads the index pages
// from the file again and again as it looks up each row's entries.
TEST(Maintenance, TheIntegrityCheckKeepsTheFilesPagesInTheClubsPageCache)
{
    zt::test::TempDir dir;
    const QString path = dir.file("wide.zdb");
    {
        Database db = Database::create(path);
        db.executeScript("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); CREATE INDEX t_b ON t(b);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                         "INSERT INTO t SELECT i, printf('%0300d', i * 7919 % 20011) FROM n");
    }
    const qint64 fileBytes = QFile(path).size();
    ASSERT_GT(fileBytes, 10'000'000);
    sqlite3_int64 before = 0, peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &peak, 1);
    EXPECT_TRUE(integrityOk(path));
    sqlite3_int64 after = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &after, &peak, 0);
    EXPECT_GT(peak - before, fileBytes / 2)
        << "SQLite's memory grew by " << (peak - before) << " bytes for a file of " << fileBytes;
}
