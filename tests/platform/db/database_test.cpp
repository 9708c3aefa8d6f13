// The connection: open modes and their locks, error numbers, bound values,
// typed reads, transactions, and a writer that dies before committing.
#include "db_fixtures.h"
#include "platform/db/background_work.h"
#include "platform/db/database.h"
#include "platform/db/landed_writes.h"
#include "platform/db/no_lock_wait.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <QFile>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zt;
using namespace zt::db;

namespace {

int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

QString makeDb(const zt::test::TempDir &dir, const QString &name = QStringLiteral("club.zdb"))
{
    const QString path = dir.file(name);
    Database db = Database::create(path);
    createTable(db, zt::db::test::accountsDef());
    return path;
}

} // namespace

struct ModeCase
{
    OpenMode first;
    OpenMode second;
    int expected; // 0: the second open succeeds
};

class OpenModeTest : public ::testing::TestWithParam<ModeCase>
{ };

TEST_P(OpenModeTest, SecondOpenerGetsTheMappedNumber)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    Database first(path, GetParam().first);
    // Idle: no transaction is running on the first connection.
    EXPECT_EQ(errorOf([&] { Database second(path, GetParam().second); }), GetParam().expected);
    EXPECT_EQ(errorOf([&] { first.reopen(GetParam().second); }), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Combinations, OpenModeTest,
                         ::testing::Values(ModeCase{OpenMode::Exclusive, OpenMode::Exclusive, dberr::LockedExclusive},
                                           ModeCase{OpenMode::Exclusive, OpenMode::Shared, dberr::LockedExclusive},
                                           ModeCase{OpenMode::Shared, OpenMode::Exclusive, dberr::FileInUse},
                                           ModeCase{OpenMode::Shared, OpenMode::Shared, 0}));

TEST(DatabaseOpen, LockIsReleasedWhenTheConnectionCloses)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    {
        Database shared(path, OpenMode::Shared);
        EXPECT_EQ(errorOf([&] { Database ex(path, OpenMode::Exclusive); }), dberr::FileInUse);
    }
    Database ex(path, OpenMode::Exclusive);
    ex.close();
    Database again(path, OpenMode::Exclusive);
    EXPECT_TRUE(again.isOpen());
}

TEST(DatabaseOpen, ExclusiveOpenIsRefusedToAnotherProcess)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    Database first(path, OpenMode::Exclusive);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 0;
        try {
            Database second(path, OpenMode::Shared);
        } catch (const DbError &e) {
            code = e.number() == dberr::LockedExclusive ? 7 : 1;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(DatabaseOpen, FileProblemsMapOntoTheirNumbers)
{
    zt::test::TempDir dir;
    EXPECT_EQ(errorOf([&] { Database db(dir.file("missing.zdb"), OpenMode::Shared); }), dberr::FileNotFound);
    EXPECT_EQ(errorOf([&] { Database db(dir.path(), OpenMode::Shared); }), dberr::PathAccess);

    QFile text(dir.file("notes.zdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("This is a letter to the members, not a database at all.\n").repeated(200));
    text.close();
    EXPECT_EQ(errorOf([&] { Database db(dir.file("notes.zdb"), OpenMode::Exclusive); }), dberr::NotADatabase);

    const QString path = makeDb(dir);
    EXPECT_EQ(errorOf([&] { Database::create(path); }), dberr::FileExists);
    EXPECT_EQ(errorOf([&] { Database::create(dir.file("no/such/folder/x.zdb")); }), dberr::PathAccess);
}

TEST(DatabaseStatements, RowsAndNoRowsAreKeptApart)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    EXPECT_EQ(db.execute("INSERT INTO Family(last_name) VALUES (?), (?)", {"Ames", "Bond"}), 2);
    EXPECT_EQ(errorOf([&] { db.execute("SELECT * FROM Family"); }), dberr::ReturnsRows);
    EXPECT_EQ(errorOf([&] { db.select("UPDATE Family SET acct_no = 1"); }), dberr::NoRows);
    // The refused UPDATE did not run.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Family WHERE acct_no = 1").toInt(), 0);
    EXPECT_EQ(db.execute("UPDATE Family SET acct_no = 5 WHERE last_name = ?", {"ames"}), 1);
    EXPECT_EQ(errorOf([&] { db.select("SELECT * FROM Nowhere"); }), dberr::NoSuchTable);
    EXPECT_EQ(errorOf([&] { db.execute("UPDAT Family SET x = 1"); }), dberr::SyntaxError);
    // A second statement in one text is refused, not silently dropped.
    EXPECT_EQ(errorOf([&] { db.execute("DELETE FROM Family; DROP TABLE Family"); }), dberr::CharactersAfterEnd);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Family;").toInt(), 2);
}

TEST(DatabaseStatements, AKeptSelectNamesTheColumnsAnotherWorkstationGaveTheTable)
{
    // A statement kept from an earlier read is prepared again by the engine
    // when the table changed at another connection: the names read back are
    // those of the values, as the table stands now.
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    Database here(path, OpenMode::Shared);
    Database there(path, OpenMode::Shared);
    here.execute("INSERT INTO Family(last_name) VALUES (?)", {"Ames"});
    const QString sql = QStringLiteral("SELECT * FROM Family");
    const ResultSet before = here.select(sql);
    ASSERT_EQ(before.size(), 1);
    there.executeScript("CREATE TABLE Family2 AS SELECT 'x' AS nick, * FROM Family; DROP TABLE Family; "
                        "ALTER TABLE Family2 RENAME TO Family;");
    const ResultSet after = here.select(sql);
    ASSERT_EQ(after.size(), 1);
    ASSERT_EQ(after.columns.size(), before.columns.size() + 1);
    EXPECT_EQ(after.columns.first(), QStringLiteral("nick"));
    EXPECT_EQ(after.value(0, QStringLiteral("nick")).toString(), QStringLiteral("x"));
    EXPECT_EQ(after.value(0, QStringLiteral("last_name")).toString(), QStringLiteral("Ames"));
    EXPECT_EQ(after.rows.first().size(), after.columns.size());
}

TEST(DatabaseStatements, MisspeltQuotedColumnIsAnErrorNotATextValue)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    Database db(path, OpenMode::Exclusive);
    db.execute("INSERT INTO Family(last_name) VALUES ('Ames')");
    // Left to itself the engine would store the text "last_nme" here.
    EXPECT_EQ(errorOf([&] { db.execute("UPDATE Family SET first_name = \"last_nme\""); }), dberr::NoSuchItem);
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Family(last_name) VALUES (\"Bond\")"); }), dberr::NoSuchItem);
    EXPECT_EQ(errorOf([&] { db.select("SELECT * FROM Family WHERE last_name = \"Ames\""); }), dberr::NoSuchItem);
    EXPECT_EQ(errorOf([&] { db.executeScript("CREATE INDEX named ON Family(last_name) WHERE last_name <> \"x\""); }),
              dberr::NoSuchItem);
    const ResultSet rs = db.select("SELECT last_name, first_name FROM Family");
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), "Ames");
    EXPECT_FALSE(rs.rows[0][1].isValid());
    // A properly quoted column still reads as the column.
    EXPECT_EQ(db.execute("UPDATE Family SET first_name = \"last_name\""), 1);
    EXPECT_EQ(db.scalar("SELECT first_name FROM Family").toString(), "Ames");
}

TEST(DatabaseStatements, FileWhoseSchemaQuotesATextStillOpensAndWrites)
{
    zt::test::TempDir dir;
    const QString path = dir.file("older.zdb");
    {
        Database db = Database::create(path);
        // Written the way an older build could have written it.
        sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
        db.executeScript("CREATE TABLE Notes(body TEXT CHECK(body <> \"none\"))");
    }
    Database db(path, OpenMode::Shared);
    EXPECT_EQ(db.execute("INSERT INTO Notes(body) VALUES (?)", {"kept"}), 1);
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Notes(body) VALUES (?)", {"none"}); }), dberr::ValidationRule);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Notes").toInt(), 1);
}

TEST(DatabaseStatements, QuotesAndSemicolonsAreBoundAsPlainValues)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    const QStringList nasty = {"O'Brien", "x'); DROP TABLE Family; --", "\"quoted\"", "semi;colon", "%_*?"};
    Statement insert(db, "INSERT INTO Family(comment_1) VALUES (:name)");
    for (const QString &name : nasty)
        insert.bind("name", name).execute();
    ASSERT_TRUE(db.hasTable("Family"));
    const ResultSet rs = db.select("SELECT comment_1 FROM Family ORDER BY family_no");
    ASSERT_EQ(rs.size(), nasty.size());
    for (int i = 0; i < nasty.size(); ++i)
        EXPECT_EQ(rs.rows[i][0].toString(), nasty[i]);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Family WHERE comment_1 = ?", {"O'BRIEN"}).toInt(), 1);
}

// One parameter bound text after text, as a bulk insert does: each value
// lands whole, whatever came before it in the parameter's buffer (longer or
// shorter, plain ASCII, accented, outside the basic plane, with a NUL inside).
TEST(DatabaseStatements, TextsBoundInTurnToOneParameterLandWhole)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    db.execute("CREATE TABLE Texts (t TEXT)");
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QStringList texts = {QStringLiteral("Smith"),
                               QString(3000, u'x') + QString::fromUtf8("é"),
                               QStringLiteral("ab"),
                               QString::fromUtf8("Müller-Çelik"),
                               QString(),
                               QString::fromUtf8("x\U0001F600y日本"),
                               withNul,
                               QStringLiteral("z")};
    Statement insert(db, "INSERT INTO Texts (t) VALUES (?)");
    for (const QString &t : texts)
        insert.bind(1, t).execute();
    Statement read(db, "SELECT t, length(CAST(t AS BLOB)) FROM Texts ORDER BY rowid");
    for (const QString &t : texts) {
        ASSERT_TRUE(read.next());
        EXPECT_FALSE(read.isNull(0));
        EXPECT_EQ(read.text(0), t);
        EXPECT_EQ(read.int64(1), t.toUtf8().size());
    }
    EXPECT_FALSE(read.next());
}

TEST(DatabaseStatements, StoredFormsReadBackTyped)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    Statement insert(db,
                     "INSERT INTO Family(last_name, first_name, start_date, curbal_1, is_inactive) VALUES (?,?,?,?,?)");
    insert.bindAll({QString(""), QVariant(), QDate(2024, 2, 29), QVariant::fromValue(Money::fromRaw(-123456)), true})
        .execute();
    insert
        .bindAll(
            {QVariant(), QString("Kim"), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)), QVariant(), QVariant()})
        .execute();

    EXPECT_EQ(db.scalar("SELECT start_date FROM Family WHERE family_no = 1").toString(), "2024-02-29 00:00:00");
    EXPECT_EQ(db.scalar("SELECT curbal_1 FROM Family WHERE family_no = 1").toLongLong(), -123456);

    Statement read(db,
                   "SELECT last_name, first_name, start_date, curbal_1, is_inactive FROM Family ORDER BY family_no");
    ASSERT_TRUE(read.next());
    EXPECT_FALSE(read.isNull(0)); // empty text stays empty, not Null
    EXPECT_TRUE(read.text(0).isEmpty());
    EXPECT_TRUE(read.isNull(1));
    EXPECT_EQ(read.date(2), QDate(2024, 2, 29));
    EXPECT_EQ(read.money(3), Money::fromRaw(-123456));
    EXPECT_TRUE(read.boolean(4));
    ASSERT_TRUE(read.next());
    EXPECT_TRUE(read.isNull(0));
    EXPECT_EQ(read.dateTime(2), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
    EXPECT_TRUE(read.money(3).isZero());
    EXPECT_FALSE(read.isNull(4)); // a Null written to Yes/No reads as No
    EXPECT_FALSE(read.boolean(4));
    EXPECT_FALSE(read.next());
}

// Stored date texts are read digit by digit into a calendar date and a time
// of day. The zone here starts its summer time at midnight, so a local
// date-time would have no 2018-11-04 00:00 at all; the stored date must come
// back unchanged all the same.
TEST(DatabaseStatements, StoredDateTextsReadTheSameInEveryZone)
{
    struct Case
    {
        const char *text;
        QDate date; // invalid: the text is no stored date
        QTime time;
    };
    const Case cases[] = {
        {"2018-11-04 00:00:00", QDate(2018, 11, 4), QTime(0, 0)},
        {"2018-11-04", QDate(2018, 11, 4), QTime(0, 0)},
        {"2024-02-29 23:59:58", QDate(2024, 2, 29), QTime(23, 59, 58)},
        {"1999-12-31T08:07:06", QDate(1999, 12, 31), QTime(8, 7, 6)},
        {"2024-01-05 10:11:12.500", QDate(2024, 1, 5), QTime(10, 11, 12)},
        {"2023-02-29 00:00:00", {}, {}},
        {"2024-01-05 24:00:00", {}, {}},
        {"2024-01-05 10:11", {}, {}},
        {"2024-1-05", {}, {}},
        {"2024/01/05", {}, {}},
        {"20x4-01-05", {}, {}},
        {"0000-01-01", {}, {}},
        {"", {}, {}},
    };
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();

    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    db.executeScript("CREATE TABLE Dates (d TEXT)");
    for (const Case &c : cases)
        db.execute("INSERT INTO Dates (d) VALUES (?)", {QString::fromLatin1(c.text)});
    Statement read(db, "SELECT d FROM Dates ORDER BY rowid");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(read.next());
        const StoredDate fromText = storedDateFromText(QString::fromLatin1(c.text));
        const StoredDate fromRow = read.storedDate(0);
        EXPECT_EQ(fromText.date, c.date);
        EXPECT_EQ(fromRow.date, c.date);
        EXPECT_EQ(read.date(0), c.date);
        EXPECT_EQ(dateFromText(QString::fromLatin1(c.text)), c.date);
        const StoredDateParts parts = storedDatePartsFromText(QByteArrayView(c.text));
        EXPECT_EQ(parts.valid, c.date.isValid());
        if (parts.valid) {
            EXPECT_EQ(QDate(parts.year, parts.month, parts.day), c.date);
            EXPECT_EQ(QTime(parts.hour, parts.minute, parts.second), c.time);
        }
        if (c.date.isValid()) {
            EXPECT_EQ(fromText.time, c.time);
            EXPECT_EQ(fromRow.time, c.time);
        }
    }

    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(DatabaseStatements, UcaseUpperCasesBeyondAscii)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    EXPECT_EQ(db.scalar("SELECT ucase(?)", {QString::fromUtf8("Müller-çé")}).toString(),
              QString::fromUtf8("MÜLLER-ÇÉ"));
    EXPECT_FALSE(db.scalar("SELECT ucase(NULL)").isValid());
}

// One statement that changes thousands of rows, at the end of a
// transaction that has written many more, keeps a large sub-journal of the
// pages it changes; it commits, not "Disk full".
TEST(DatabaseTransactions, AStatementChangingManyRowsInsideATransactionCommits)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    db.execute("CREATE TABLE Big (id INTEGER PRIMARY KEY, name TEXT, name_key TEXT)");
    db.execute("CREATE INDEX BigKey ON Big (name_key)");
    Transaction tx(db);
    Statement add(db, "INSERT INTO Big (name) VALUES (?)");
    for (int i = 0; i < 20000; ++i)
        add.bindAll({QStringLiteral("name %1 ").arg(i).repeated(8)}).execute();
    EXPECT_NO_THROW(db.execute("UPDATE Big SET name_key = ucase(trim(name))"));
    tx.commit();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Big WHERE name_key LIKE 'NAME %' COLLATE BINARY").toInt(), 20000);
}

TEST(DatabaseTransactions, LeavingTheScopeWithoutCommitRollsBack)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    {
        Transaction tx(db);
        db.execute("INSERT INTO Family(last_name) VALUES ('Gone')");
    }
    EXPECT_FALSE(db.inTransaction());
    try {
        Transaction tx(db);
        db.execute("INSERT INTO Family(last_name) VALUES ('Also gone')");
        db.execute("INSERT INTO Family(facility_abbr) VALUES ('TOOLONG')"); // throws 3163
        tx.commit();
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::FieldTooSmall);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Family").toInt(), 0);

    Transaction tx(db);
    db.execute("INSERT INTO Family(last_name) VALUES ('Kept')");
    {
        Savepoint inner(db);
        db.execute("INSERT INTO Family(last_name) VALUES ('Inner, undone')");
    }
    {
        Savepoint inner(db);
        db.execute("INSERT INTO Family(last_name) VALUES ('Inner, kept')");
        inner.release();
    }
    {
        // An operation with a transaction of its own, called from inside this one.
        Transaction nested(db);
        db.execute("INSERT INTO Family(last_name) VALUES ('Nested, undone')");
    }
    {
        Transaction nested(db);
        db.execute("INSERT INTO Family(last_name) VALUES ('Nested, kept')");
        nested.commit();
    }
    EXPECT_TRUE(db.inTransaction());
    tx.commit();
    const ResultSet rs = db.select("SELECT last_name FROM Family ORDER BY family_no");
    ASSERT_EQ(rs.size(), 3);
    EXPECT_EQ(rs.rows[0][0].toString(), "Kept");
    EXPECT_EQ(rs.rows[1][0].toString(), "Inner, kept");
    EXPECT_EQ(rs.rows[2][0].toString(), "Nested, kept");
}

TEST(DatabaseTransactions, SecondWriterWaitsThenGetsLocked)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    Database a(path, OpenMode::Shared);
    Database b(path, OpenMode::Shared);
    b.setBusyTimeout(50);
    Transaction tx(a);
    a.execute("INSERT INTO Family(last_name) VALUES ('A')");
    EXPECT_EQ(errorOf([&] { Transaction other(b); }), dberr::Locked);
    // Its box says what became of the work it was begun for.
    try {
        Transaction other(b);
    } catch (const DbError &e) {
        EXPECT_TRUE(e.description().endsWith("Nothing was saved.")) << e.description().toStdString();
    }
    EXPECT_EQ(errorOf([&] { b.execute("INSERT INTO Family(last_name) VALUES ('B')"); }), dberr::Locked);
    tx.commit();
    EXPECT_EQ(b.execute("INSERT INTO Family(last_name) VALUES ('B')"), 1);
    EXPECT_EQ(a.scalar("SELECT count(*) FROM Family").toInt(), 2);
}

// A commit kept waiting by another connection's read waits for it, told to
// the listener, for as long as the busy time-out. A read that ends in time
// lets it land. A read that outlasts it: the commit rolls back, so that
// every other connection reads and writes at once, and throws 3218 saying
// that nothing was saved. A savepoint begun outside a transaction lands the
// same way when released.
TEST(DatabaseTransactions, ACommitKeptWaitingByAReadLandsOrRollsBackBeforeItFails)
{
    for (const bool readEnds : {true, false}) {
        for (const bool savepoint : {false, true}) {
            SCOPED_TRACE(std::string(readEnds ? "read ends" : "read outlasts") + (savepoint ? ", savepoint" : ""));
            zt::test::TempDir dir;
            const QString path = makeDb(dir);
            Database writer(path, OpenMode::Shared);
            Database reader(path, OpenMode::Shared);
            Database third(path, OpenMode::Shared);
            writer.setBusyTimeout(300);
            reader.execute("BEGIN");
            EXPECT_EQ(reader.scalar("SELECT count(*) FROM Family").toInt(), 0); // the read is held from here
            // The read ends, where it does, once the commit has waited a while.
            QList<qint64> told;
            setCommitWaitListener([&](qint64 waited) {
                told << waited;
                if (readEnds && waited >= 50 && reader.inTransaction())
                    reader.execute("COMMIT");
            });
            const auto write = [&] {
                for (int i = 0; i < 100; ++i)
                    writer.execute("INSERT INTO Family(last_name) VALUES (?)", {QStringLiteral("Row %1").arg(i)});
            };
            int error = 0;
            QString description;
            try {
                if (savepoint) {
                    Savepoint sp(writer);
                    write();
                    sp.release();
                } else {
                    Transaction tx(writer);
                    write();
                    tx.commit();
                }
            } catch (const DbError &e) {
                error = e.number();
                description = e.description();
            }
            setCommitWaitListener({});
            EXPECT_FALSE(writer.inTransaction());
            ASSERT_GE(told.size(), 2);
            EXPECT_EQ(told.last(), -1);
            EXPECT_GT(told.at(told.size() - 2), 0);
            if (readEnds) {
                EXPECT_EQ(error, 0);
            } else {
                EXPECT_EQ(error, dberr::Locked);
                EXPECT_TRUE(description.contains("Nothing was saved.")) << description.toStdString();
                // The writer holds nothing any more: another connection
                // reads at once, and writes at once when the read is over.
                third.setBusyTimeout(0);
                EXPECT_EQ(third.scalar("SELECT count(*) FROM Family").toInt(), 0);
                reader.execute("COMMIT");
                EXPECT_NO_THROW(third.execute("INSERT INTO Family(last_name) VALUES ('Other')"));
            }
            EXPECT_EQ(third.scalar("SELECT count(*) FROM Family WHERE last_name LIKE 'Row %'").toInt(),
                      readEnds ? 100 : 0);
        }
    }
}

// A write of its own, outside a transaction, kept from landing by a read
// says that nothing was saved, and nothing was.
TEST(DatabaseTransactions, AWriteOfItsOwnKeptWaitingByAReadSaysNothingWasSaved)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    Database writer(path, OpenMode::Shared);
    Database reader(path, OpenMode::Shared);
    writer.setBusyTimeout(50);
    reader.execute("BEGIN");
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM Family").toInt(), 0); // the read is held from here
    QString description;
    try {
        writer.execute("INSERT INTO Family(last_name) VALUES ('Mine')");
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::Locked);
        description = e.description();
    }
    EXPECT_TRUE(description.endsWith("Nothing was saved.")) << description.toStdString();
    EXPECT_FALSE(writer.inTransaction());
    reader.execute("COMMIT");
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM Family").toInt(), 0);
}

// The count of writes that landed tells a caller whether anything was
// stored in between: a commit and a write of its own count once each; a
// read, a transaction rolled back, and a commit or a write that a read kept
// out (rolled back whole) leave it as it was.
TEST(DatabaseTransactions, OnlyWritesThatLandedAreCounted)
{
    struct Case
    {
        const char *name;
        std::function<void(Database &)> work;
        bool heldRead; // another connection reads across the work
        int landed;
    };
    const auto insert = [](Database &db) { db.execute("INSERT INTO Family(last_name) VALUES ('Mine')"); };
    const Case cases[] = {
        {"read", [](Database &db) { db.scalar("SELECT count(*) FROM Family"); }, false, 0},
        {"write of its own", insert, false, 1},
        {"transaction committed",
         [&](Database &db) {
             Transaction tx(db);
             insert(db);
             insert(db);
             tx.commit();
         },
         false, 1},
        {"transaction rolled back",
         [&](Database &db) {
             Transaction tx(db);
             insert(db);
         },
         false, 0},
        {"write of its own kept out", insert, true, 0},
        {"commit kept out",
         [&](Database &db) {
             Transaction tx(db);
             insert(db);
             tx.commit();
         },
         true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::TempDir dir;
        const QString path = makeDb(dir);
        Database writer(path, OpenMode::Shared);
        Database reader(path, OpenMode::Shared);
        writer.setBusyTimeout(50);
        if (c.heldRead) {
            reader.execute("BEGIN");
            reader.scalar("SELECT count(*) FROM Family");
        }
        const qint64 before = WritesLanded(writer);
        try {
            c.work(writer);
        } catch (const DbError &e) {
            EXPECT_TRUE(c.heldRead) << e.description().toStdString();
        }
        EXPECT_EQ(WritesLanded(writer) - before, c.landed);
        if (c.heldRead)
            reader.execute("COMMIT");
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM Family").toInt() > 0, c.landed > 0);
    }
}

// A statement of its own kept out by another workstation: a write's wait
// (and a transaction's beginning) is told to the wait listener as a
// commit's is (the window shows the wait strip; a read waits inside the
// engine, where no event may be let in), and its error says what was not
// done. A write kept from writing saved nothing; a read, or a write kept
// from even reading (the club held exclusively), could not read the list:
// it never claims a save.
TEST(DatabaseTransactions, AStatementKeptOutShowsItsWaitAndSaysWhatWasNotDone)
{
    struct Case
    {
        const char *name;
        const char *held; // what the other workstation holds
        const char *sql;
        bool write;
        const char *said;
    };
    const Case cases[] = {
        {"write under the write lock", "BEGIN IMMEDIATE", "UPDATE Family SET last_name = 'Mine'", true,
         "Nothing was saved."},
        {"write under the exclusive lock", "BEGIN EXCLUSIVE", "UPDATE Family SET last_name = 'Mine'", true,
         "The list could not be read."},
        {"read under the exclusive lock", "BEGIN EXCLUSIVE", "SELECT last_name FROM Family", false,
         "The list could not be read."},
        {"a transaction's beginning under the write lock", "BEGIN IMMEDIATE", "", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::TempDir dir;
        const QString path = makeDb(dir);
        Database mine(path, OpenMode::Shared);
        Database other(path, OpenMode::Shared);
        mine.execute("INSERT INTO Family(last_name) VALUES ('Kept')");
        mine.setBusyTimeout(80);
        other.execute(c.held);
        if (QByteArray(c.held) == "BEGIN EXCLUSIVE")
            other.execute("INSERT INTO Family(last_name) VALUES ('Other')");
        QList<qint64> told;
        setCommitWaitListener([&](qint64 waited) { told << waited; });
        int error = 0;
        QString description;
        try {
            if (!*c.sql) {
                Transaction tx(mine);
            } else if (c.write) {
                mine.execute(c.sql);
            } else {
                (void)mine.select(c.sql);
            }
        } catch (const DbError &e) {
            error = e.number();
            description = e.description();
        }
        setCommitWaitListener({});
        EXPECT_EQ(error, dberr::Locked);
        EXPECT_FALSE(mine.inTransaction());
        if (c.write) {
            ASSERT_GE(told.size(), 2) << "the wait is shown";
            EXPECT_GT(told.at(told.size() - 2), 0);
            EXPECT_EQ(told.last(), -1);
        } else {
            EXPECT_TRUE(told.isEmpty());
        }
        if (*c.said) {
            EXPECT_TRUE(description.endsWith(c.said)) << description.toStdString();
        }
        other.execute("ROLLBACK");
        EXPECT_EQ(mine.scalar("SELECT count(*) FROM Family WHERE last_name = 'Kept'").toInt(), 1);
    }
}

// A wait for another workstation's lock lets the program's windows repaint
// and its timers run while it lasts (its listener), on the thread whose
// statement waits. Whatever they try on the connection that waits, however
// many distinct statements (more than the statement cache holds), is
// refused as kept out and leaves the statement that waits as it was; the
// statement freed by its owner meanwhile lives on until its run is over;
// the write lands once the other workstation lets go, and the reads refused
// in the wait run as usual after it.
TEST(DatabaseTransactions, NothingRunDuringAWaitTouchesTheStatementThatWaits)
{
    enum class Write {
        OfItsOwn,          // a write outside a transaction, from the statement cache
        OwnStatement,      // the same by a statement of its caller, freed during the wait
        TransactionBegins, // a transaction waiting for the write lock
    };
    const struct
    {
        const char *name;
        Write write;
    } cases[] = {
        {"a write of its own", Write::OfItsOwn},
        {"a statement its owner frees during the wait", Write::OwnStatement},
        {"a transaction's beginning", Write::TransactionBegins},
    };
    constexpr int kReads = 70;
    const auto read = [](Database &db, int i) {
        return db.scalar(QStringLiteral("SELECT count(*) + %1 FROM Family").arg(i)).toInt();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::TempDir dir;
        const QString path = makeDb(dir);
        Database mine(path, OpenMode::Shared);
        Database other(path, OpenMode::Shared);
        mine.execute("INSERT INTO Family(last_name) VALUES ('Kept')");
        // The statement cache at its edge before the wait.
        for (int i = 0; i < 63; ++i)
            (void)read(mine, 1000 + i);
        other.execute("BEGIN IMMEDIATE");
        other.execute("INSERT INTO Family(last_name) VALUES ('Other')");
        std::optional<Statement> own;
        if (c.write == Write::OwnStatement)
            own.emplace(mine, QStringLiteral("UPDATE Family SET last_name = 'Mine' WHERE last_name = 'Kept'"));
        int refused = 0;
        int runningSeen = 0;
        int otherErrors = 0;
        bool done = false;
        setCommitWaitListener([&](qint64 waited) {
            if (waited < 0 || done)
                return;
            done = true;
            runningSeen += isRunningHere(mine) ? 1 : 0;
            for (int i = 0; i < kReads; ++i) {
                const int error = errorOf([&] { (void)read(mine, i); });
                if (error == dberr::Locked)
                    ++refused;
                else
                    ++otherErrors;
            }
            own.reset();
            other.execute("COMMIT");
        });
        int error = 0;
        try {
            if (c.write == Write::OfItsOwn) {
                mine.execute("UPDATE Family SET last_name = 'Mine' WHERE last_name = 'Kept'");
            } else if (c.write == Write::OwnStatement) {
                own->execute();
            } else {
                Transaction tx(mine);
                mine.execute("UPDATE Family SET last_name = 'Mine' WHERE last_name = 'Kept'");
                tx.commit();
            }
        } catch (const DbError &e) {
            error = e.number();
        }
        setCommitWaitListener({});
        EXPECT_TRUE(done) << "the write waited";
        EXPECT_EQ(error, 0);
        EXPECT_EQ(runningSeen, 1);
        EXPECT_EQ(refused, kReads);
        EXPECT_EQ(otherErrors, 0);
        EXPECT_FALSE(isRunningHere(mine));
        EXPECT_FALSE(mine.inTransaction());
        // The write landed, beside the other workstation's.
        EXPECT_EQ(other.scalar("SELECT count(*) FROM Family WHERE last_name = 'Mine'").toInt(), 1);
        EXPECT_EQ(other.scalar("SELECT count(*) FROM Family WHERE last_name = 'Other'").toInt(), 1);
        for (int i = 0; i < kReads; ++i)
            EXPECT_EQ(read(mine, i), 2 + i);
    }
}

// A transaction that changes more pages than the connection's cache holds
// spills some to the file before its commit; in a scope with room for its
// changes it spills none, and after the scope the connection's own cache is
// back (and spills again when full).
TEST(DatabaseTransactions, APageCacheScopeKeepsALargeWriteFromSpilling)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Shared);
    db.setPageCache(64);
    const auto writeMany = [&db](int from) {
        const Database::PageWrites before = db.pageWrites();
        Transaction tx(db);
        for (int i = from; i < from + 3000; ++i)
            db.execute("INSERT INTO Family(last_name, comment_1) VALUES (?, ?)",
                       {QStringLiteral("%1").arg(i, 20, 10, QChar('0')), QString(200, QChar('c'))});
        tx.commit();
        const Database::PageWrites after = db.pageWrites();
        EXPECT_GT(after.written - before.written, 150);
        return after.spilled - before.spilled;
    };
    EXPECT_GT(writeMany(0), 0);
    {
        const PageCacheScope roomy(db, 8 * 1024);
        EXPECT_EQ(db.pageCacheKiB(), 8 * 1024);
        EXPECT_EQ(writeMany(3000), 0);
    }
    EXPECT_EQ(db.pageCacheKiB(), 64);
    EXPECT_GT(writeMany(6000), 0);
    {
        const PageCacheScope smaller(db, 32);
        EXPECT_EQ(db.pageCacheKiB(), 64); // a larger cache stays
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Family").toInt(), 9000);
}

// A long write's scope leaves spilling on at every page size: cache_spill
// reads back as about the scope's cache in pages, so a write larger than the
// cache spills once it is full. (SQLite reads a cache_spill argument that is
// a multiple of 256 pages, as the long writes' cache is at 1, 4 and 64 KiB
// pages, as "off", and the write would grow without bound.)
TEST(DatabaseTransactions, ALongWritesScopeLeavesSpillingOnAtEveryPageSize)
{
    for (const int pageSize : {1024, 4096, 65536}) {
        SCOPED_TRACE(pageSize);
        zt::test::TempDir dir;
        Database db = Database::create(dir.file(QStringLiteral("Paged.zdb")));
        db.executeScript(QStringLiteral("PRAGMA page_size=%1; VACUUM; CREATE TABLE t(x)").arg(pageSize));
        ASSERT_EQ(db.pageSize(), pageSize);
        db.setPageCache(ClubPageCacheKiB);
        // A cache given in KiB holds a little fewer pages than its size
        // divided by the page size: each page takes its header besides.
        const auto spillsAboutAt = [&db, pageSize](int cacheKiB) {
            const qint64 pages = qint64(cacheKiB) * 1024 / pageSize;
            const qint64 spill = db.scalar(QStringLiteral("PRAGMA cache_spill")).toLongLong();
            EXPECT_GT(spill, pages * 8 / 10);
            EXPECT_LE(spill, pages);
        };
        {
            const PageCacheScope scope(db, LongWritePageCacheKiB);
            spillsAboutAt(LongWritePageCacheKiB);
        }
        spillsAboutAt(ClubPageCacheKiB);
        EXPECT_EQ(db.pageCacheKiB(), ClubPageCacheKiB);
    }
}

// One transaction that changes more than its scope's cache holds spills
// pages to the file and keeps its cache near that size, rather than holding
// every changed page (1 MiB of 4 KiB pages: a count of 256 pages).
TEST(DatabaseTransactions, AWriteLargerThanItsScopesCacheSpillsRatherThanGrows)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Shared);
    ASSERT_EQ(db.pageSize(), 4096);
    db.setPageCache(64);
    const PageCacheScope scope(db, 1024);
    const Database::PageWrites before = db.pageWrites();
    int mostCached = 0;
    {
        Transaction tx(db);
        for (int i = 0; i < 8000; ++i) {
            db.execute("INSERT INTO Family(last_name, comment_1) VALUES (?, ?)",
                       {QStringLiteral("%1").arg(i, 20, 10, QChar('0')), QString(400, QChar('c'))});
            int used = 0;
            int highest = 0;
            ASSERT_EQ(sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0), SQLITE_OK);
            mostCached = std::max(mostCached, used);
        }
        tx.commit();
    }
    EXPECT_GT(db.pageWrites().spilled - before.spilled, 0);
    EXPECT_LT(mostCached, 3 * 1024 * 1024 / 2) << "about 3.5 MiB changed";
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Family").toInt(), 8000);
}

// A transaction larger than its page cache while another connection reads:
// the pages it would spill stay in memory instead of each waiting for the
// read to end, and only its commit waits.
TEST(DatabaseTransactions, AWriteLargerThanItsCacheWaitsOnlyAtItsCommit)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    Database writer(path, OpenMode::Shared);
    Database reader(path, OpenMode::Shared);
    writer.setBusyTimeout(2000);
    writer.executeScript("PRAGMA cache_size=20");
    reader.execute("BEGIN");
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM Family").toInt(), 0);
    std::thread ending;
    {
        Transaction tx(writer);
        for (int i = 0; i < 3000; ++i)
            writer.execute("INSERT INTO Family(last_name) VALUES (?)",
                           {QStringLiteral("%1").arg(i, 20, 10, QChar('0'))});
        EXPECT_EQ(writer.lockPauses(), 0);
        ending = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            reader.execute("COMMIT");
        });
        tx.commit();
    }
    ending.join();
    EXPECT_GT(writer.lockPauses(), 0);
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM Family").toInt(), 3000);
}

// In both open modes: an exclusive open keeps SQLite's own lock and its
// journal file between transactions.
class WriterKilled : public ::testing::TestWithParam<OpenMode>
{
protected:
    // Runs `work` in a child process that dies right after it, closing
    // nothing; gives the child's exit code (2 when `work` threw).
    static int inDyingChild(const std::function<void()> &work)
    {
        const pid_t pid = fork();
        if (pid < 0)
            return -1;
        if (pid == 0) {
            try {
                work();
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Many rows of about 400 bytes in the transaction open on `db`.
    static void addRows(Database &db)
    {
        Statement ins(db, "INSERT INTO Family(last_name, comment_1) VALUES (?, ?)");
        for (int i = 0; i < 3000; ++i)
            ins.bindAll({QString("Child %1").arg(i), QString(400, QChar('x'))}).execute();
    }
};

INSTANTIATE_TEST_SUITE_P(BothModes, WriterKilled, ::testing::Values(OpenMode::Shared, OpenMode::Exclusive));

TEST_P(WriterKilled, BeforeCommitLeavesFileIntact)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    {
        Database db(path, GetParam());
        db.execute("INSERT INTO Family(last_name) VALUES ('Before')");
    }
    // The child writes many rows in one transaction and dies before COMMIT.
    ASSERT_EQ(inDyingChild([&] {
                  Database db(path, GetParam());
                  db.executeScript("BEGIN IMMEDIATE");
                  addRows(db);
                  db.execute("UPDATE Family SET acct_no = 99");
              }),
              0);

    Database db(path, OpenMode::Exclusive);
    EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
    const ResultSet rs = db.select("SELECT last_name, acct_no FROM Family");
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), "Before");
    EXPECT_FALSE(rs.rows[0][1].isValid());
}

TEST_P(WriterKilled, AfterCommitKeepsTheCommittedRows)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    // Two committed transactions, then the process dies with the file open.
    ASSERT_EQ(inDyingChild([&] {
                  Database db(path, GetParam());
                  db.execute("INSERT INTO Family(last_name) VALUES ('First')");
                  Transaction tx(db);
                  addRows(db);
                  tx.commit();
              }),
              0);

    {
        Database db(path, GetParam());
        EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(db.scalar("SELECT count(*) FROM Family").toInt(), 3001);
        db.execute("INSERT INTO Family(last_name) VALUES ('After')");
    }
    // A clean close leaves the database file alone, without a journal beside it.
    EXPECT_FALSE(QFile::exists(path + "-journal"));
}

// Work lent to a thread of its own: the owner's uses of the connection wait
// for it (they see what it wrote), its failure comes back once from wait(),
// and closing the connection waits for it too.
TEST(BackgroundWorkTest, OwnersUsesWaitForTheWorkAndSeeWhatItWrote)
{
    zt::test::TempDir dir;
    Database db(makeDb(dir), OpenMode::Exclusive);
    // A work that pauses, then adds an account named `name`.
    const auto addAfterPause = [&db](const char *name, int ms) {
        return [&db, name, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            db.execute(QStringLiteral("INSERT INTO Family (last_name) VALUES (?)"), {QString::fromLatin1(name)});
        };
    };
    std::atomic<bool> finished{false};
    {
        BackgroundWork work(db, addAfterPause("Worker", 100), [&] { finished = true; });
        // Each kind of use: a cached statement, a statement of its own, the raw handle.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Family")).toInt(), 1);
        EXPECT_TRUE(work.isFinished());
        EXPECT_NO_THROW(work.wait());
    }
    EXPECT_TRUE(finished);

    BackgroundWork second(db, addAfterPause("Second", 50));
    {
        Statement count(db, QStringLiteral("SELECT count(*) FROM Family"));
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.int64(0), 2);
    }

    BackgroundWork third(db, addAfterPause("Third", 50));
    EXPECT_EQ(sqlite3_changes(db.handle()), 1);
    EXPECT_TRUE(third.isFinished());

    BackgroundWork failing(db, [&] { db.execute(QStringLiteral("SELECT nothing FROM Gone")); });
    EXPECT_NE(errorOf([&] { failing.wait(); }), 0);
    EXPECT_NO_THROW(failing.wait()); // reported once

    BackgroundWork last(db, addAfterPause("Last", 50));
    db.close();
    EXPECT_TRUE(last.isFinished());
    Database again(dir.file("club.zdb"), OpenMode::Exclusive);
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT count(*) FROM Family")).toInt(), 4);
}

// The connection may be closed the moment a work gives it back, while the
// worker is still on its way out (many times over, so that a checking
// build catches a worker that touches what the connection took with it).
TEST(BackgroundWorkTest, TheConnectionClosesAsTheWorkGivesItBack)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    for (int round = 0; round < 200; ++round) {
        auto db = std::make_unique<Database>(path, OpenMode::Exclusive);
        Database *lent = db.get();
        BackgroundWork work(*lent, [lent] { lent->scalar(QStringLiteral("SELECT count(*) FROM Family")); });
        lent->close(); // waits at the gate, then closes at once
        db.reset();
        work.wait();
    }
}

// A work kept waiting by another connection's lock: its owner can cut the
// wait short (a window closing), and the work then fails at once with the
// lock's error instead of waiting out the busy time-out. A work destroyed
// unfinished is cut short the same way.
TEST(BackgroundWorkTest, AWaitForALockIsCutShortByItsOwner)
{
    zt::test::TempDir dir;
    const QString path = makeDb(dir);
    Database db(path, OpenMode::Shared);
    Database other(path, OpenMode::Shared);
    db.setBusyTimeout(20000);
    other.execute("BEGIN EXCLUSIVE");
    const auto write = [&db] { db.execute(QStringLiteral("INSERT INTO Family (last_name) VALUES ('Waiting')")); };
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "cut and waited for");
        std::atomic<bool> finished{false};
        const auto started = std::chrono::steady_clock::now();
        {
            BackgroundWork work(db, write, [&] { finished = true; });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(work.isFinished()); // still waiting for the lock
            if (!destroyed) {
                work.cutWaits();
                EXPECT_EQ(errorOf([&] { work.wait(); }), dberr::Locked);
            }
        }
        EXPECT_TRUE(finished);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    // The owner's own waits are not cut: its next statement waits its time-out.
    db.setBusyTimeout(200);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf(write), dberr::Locked);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(190));
    other.execute("COMMIT");
    EXPECT_NO_THROW(write());
}
