// Close-out: what lands in History and on the account, who is left alone,
// the closing message, and a close-out failed, stopped or killed part way.
#include "core/connections.h"
#include "invoices/close_out.h"
#include "invoices/statement/statement_fixture.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/failing_disk.h"
#include "support/other_workstation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zt;
using namespace zt::test;

namespace {

class CloseOutTest : public StatementFixture
{
protected:
    // The club opened again as workstations share it.
    void openShared()
    {
        const QString path = club->path();
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        club = gDataDB.get();
    }

    qint64 count(const QString &sql, const QVariantList &params = {}) { return club->scalar(sql, params).toLongLong(); }

    // `accounts` accounts with `linesEach` open lines of 2,500.00 times the
    // account number each, written in one go; their keys in order.
    QList<qint32> addAccounts(int accounts, int linesEach)
    {
        QList<qint32> ids;
        db::Transaction tx(*club);
        db::Statement fam(*club, "INSERT INTO Family (acct_no, curbal_1, curbal_2, prevbal_1) VALUES (?, ?, ?, 0)");
        db::Statement line(*club,
                           "INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, "
                           "trans_description, debit_amount) VALUES (?, ?, 'D', 'Dues', ?)");
        for (int i = 1; i <= accounts; ++i) {
            fam.bindAll({i, qint64(i) * 10000, -qint64(i) * 100});
            fam.execute();
            const qint32 id = qint32(club->lastInsertRowId());
            ids << id;
            for (int k = 0; k < linesEach; ++k) {
                line.bindAll({id, QDate(2024, 9, 1 + k), qint64(i) * 2500});
                line.execute();
            }
        }
        tx.commit();
        return ids;
    }

    // The same, written as monthly billing runs post them: month after month
    // a line for every account, so that each account's lines lie on pages
    // all over the table of open lines. Each account's primary last name
    // sorts opposite to its key.
    QList<qint32> addAccountsInPostingOrder(int accounts, int linesEach)
    {
        QList<qint32> ids;
        db::Transaction tx(*club);
        db::Statement fam(*club,
                          "INSERT INTO Family (acct_no, primary_lastname, curbal_1, prevbal_1) VALUES (?, ?, ?, 0)");
        for (int i = 1; i <= accounts; ++i) {
            fam.bindAll({i, QStringLiteral("Name%1").arg(accounts - i, 6, 10, QChar('0')), qint64(i) * 10000});
            fam.execute();
            ids << qint32(club->lastInsertRowId());
        }
        db::Statement line(*club,
                           "INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, trans_description, "
                           "debit_amount, entered_date) VALUES (?, ?, 'D', 'Monthly dues for a swimmer', ?, ?)");
        for (int k = 0; k < linesEach; ++k)
            for (const qint32 id : ids) {
                line.bindAll({id, QDate(2024, 1 + k, 1), qint64(id) * 2500, QDate(2024, 1 + k, 1)});
                line.execute();
            }
        tx.commit();
        return ids;
    }
};

// A copy of the club file beside it, to run the same close-out again on the
// same pages.
QString CopyOf(const QString &path, const QString &name)
{
    const QString copy = QFileInfo(path).dir().filePath(name);
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(path, copy));
    return copy;
}

// The accounts of `ids` closed out whole through `d`: no open line, their
// lines in History, balances carried and the day stamped.
qint64 ClosedOut(db::Database &d, const QList<qint32> &ids)
{
    qint64 closed = 0;
    for (const qint32 id : ids)
        closed += d.scalar("SELECT (SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?1) = 0 AND "
                           "(SELECT COUNT(*) FROM History WHERE family_no = ?1) > 0 AND EXISTS (SELECT 1 FROM "
                           "Family WHERE family_no = ?1 AND prevbal_1 = curbal_1 AND closeout_date IS NOT NULL)",
                           {id})
                      .toLongLong();
    return closed;
}

TEST_F(CloseOutTest, MovesLinesCarriesBalancesAndStamps)
{
    const qint32 a = addAccount(
        {{"curbal_1", 30.0}, {"curbal_3", -5.0}, {"curbal_6", 7.0}, {"prevbal_6", 1.0}, {"prevbal_1", 99.0}});
    const qint32 idle = addAccount({{"curbal_1", 12.0}});
    post(a, QDate(2024, 9, 2), "D", 40, 0, "Dues");
    post(a, QDate(2024, 9, 1), "T", 0, 0, "Nothing");
    post(a, QDate(2024, 9, 3), "Q", 0, 10, "Unknown code");
    const qint32 other = addAccount({{"curbal_1", 5.0}});
    post(other, QDate(2024, 9, 1), "D", 5, 0);

    const CloseOutResult r = CloseOutAccounts(*club, {a, idle}, false, Money(), QDate(2024, 9, 30));
    EXPECT_EQ(r.accountsClosed, 1);
    EXPECT_EQ(r.transactionsMoved, 3);
    EXPECT_EQ(CloseOutMessage(r), "1 accounts had 3 transactions moved to history.");

    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?", {a}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?", {other}), 1);
    QStringList hist;
    for (const QVariantList &row : club->select("SELECT trans_abbr, trans_abbrdesc, trans_description, tax_amount, "
                                                "debit_amount, credit_amount FROM History ORDER BY tran_ptr")
                                       .rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        hist << cells.join('|');
    }
    EXPECT_EQ(hist, (QStringList{"T|Travel|Nothing|0|0|0", "D|Dues|Dues|0|400000|0", "Q| |Unknown code|0|0|100000"}));
    const db::ResultSet fam =
        club->select("SELECT prevbal_1, prevbal_3, prevbal_6, closeout_date FROM Family WHERE family_no = ?", {a});
    EXPECT_EQ(fam.rows[0][0].toLongLong(), 300000);
    EXPECT_EQ(fam.rows[0][1].toLongLong(), -50000);
    EXPECT_EQ(fam.rows[0][2].toLongLong(), 10000);
    EXPECT_EQ(fam.rows[0][3].toString().left(10), "2024-09-30");
    EXPECT_TRUE(club->scalar("SELECT closeout_date FROM Family WHERE family_no = ?", {idle}).isNull());
}

// History receives the accounts in the order their rows sit (by account
// key), whatever order they were ticked in, each account once however often
// it was ticked.
TEST_F(CloseOutTest, HistoryFollowsTheAccountsOrderOnceWhateverTheTickedOrder)
{
    const qint32 a = addAccount({{"curbal_1", 1.0}});
    const qint32 b = addAccount({{"curbal_1", 2.0}});
    post(a, QDate(2024, 9, 1), "D", 1, 0, "a1");
    post(b, QDate(2024, 9, 2), "D", 2, 0, "b2");
    post(b, QDate(2024, 9, 1), "D", 3, 0, "b1");
    const CloseOutResult r = CloseOutAccounts(*club, {b, a, b}, false, Money(), QDate(2024, 9, 30));
    EXPECT_EQ(r.accountsClosed, 2);
    EXPECT_EQ(r.transactionsMoved, 3);
    QStringList order;
    for (const QVariantList &row : club->select("SELECT trans_description FROM History ORDER BY tran_ptr").rows)
        order << row.value(0).toString();
    EXPECT_EQ(order, (QStringList{"a1", "b1", "b2"}));
}

TEST_F(CloseOutTest, ThresholdLeavesSmallBalancesOpen)
{
    const qint32 owing = addAccount({{"curbal_1", 0.01}});
    const qint32 even = addAccount({{"curbal_1", 0.0}});
    const qint32 credit = addAccount({{"curbal_1", -3.0}});
    for (const qint32 id : {owing, even, credit})
        post(id, QDate(2024, 9, 1), "D", 1, 0);
    const CloseOutResult r = CloseOutAccounts(*club, {owing, even, credit}, true, Money(), QDate(2024, 9, 30));
    EXPECT_EQ(r.accountsClosed, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\""), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE family_no = ?", {owing}), 1);

    const CloseOutResult none = CloseOutAccounts(*club, {owing}, false, Money(), QDate(2024, 9, 30));
    EXPECT_EQ(CloseOutMessage(none), "None of the accounts selected had transactions to move to history.");
}

// An account that fails part way is left untouched, the accounts closed out
// before it stay closed out, and the run stops there whatever the answer:
// the error is asked about once, never again for the accounts after it.
TEST_F(CloseOutTest, FailedAccountIsUntouchedAndEarlierOnesStayClosed)
{
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
        club->execute("DELETE FROM History");
        const qint32 a = addAccount({{"curbal_1", 1.0}});
        const qint32 b = addAccount({{"curbal_1", 2.0}});
        const qint32 c = addAccount({{"curbal_1", 3.0}});
        for (const qint32 id : {a, b, c})
            post(id, QDate(2024, 9, 1), "D", 1, 0);
        club->execute(QStringLiteral("CREATE TEMP TRIGGER fail_b BEFORE INSERT ON History WHEN NEW.family_no = %1 "
                                     "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")
                          .arg(b));
        prompts.press(answer);
        const CloseOutResult r = CloseOutAccounts(*club, {a, b, c}, false, Money(), QDate(2024, 9, 30));
        club->execute("DROP TRIGGER fail_b");
        EXPECT_EQ(r.accountsClosed, 1);
        EXPECT_TRUE(r.notDone);
        EXPECT_EQ(r.abandoned, answer == ui::Button::Abort);
        EXPECT_EQ(CloseOutMessage(r),
                  "The close-out was not finished: 1 accounts had 1 transactions moved to "
                  "history, and the other accounts selected were left as they were.");
        EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE family_no = ?", {a}), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?", {b}), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE family_no = ?", {b}), 0);
        EXPECT_TRUE(club->scalar("SELECT closeout_date FROM Family WHERE family_no = ?", {b}).isNull());
        EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE family_no = ?", {c}), 0);
        // Nothing is left open on the connection.
        EXPECT_FALSE(club->inTransaction());
    }
}

// A long close-out on a shared club lands batch after batch: what another
// workstation reads at each step is what has landed so far, and a stop asked
// part way leaves the accounts closed so far (the first of the ticked order,
// each whole) and the others as they were.
TEST_F(CloseOutTest, StoppedCloseOutLandsWhatItClosedBatchByBatch)
{
    const int accounts = 2500;
    const QList<qint32> ids = addAccounts(accounts, 1);
    const QString path = club->path();
    gDataDB.reset();
    club = nullptr;
    db::Database d(path, db::OpenMode::Shared);
    db::Database other(path, db::OpenMode::Shared);
    QList<qint64> seenByOther;
    const Progress stopAtThird([&](const Progress::State &) {
        seenByOther << other.scalar("SELECT COUNT(*) FROM History").toLongLong();
        return seenByOther.size() < 3;
    });
    const CloseOutResult r = CloseOutAccounts(d, ids, false, Money(), QDate(2024, 9, 30), stopAtThird, 400);
    EXPECT_EQ(seenByOther, (QList<qint64>{400, 800, 1200}));
    EXPECT_EQ(r.accountsClosed, 1200);
    EXPECT_EQ(CloseOutMessage(r), "1200 accounts had 1200 transactions moved to history.");
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(ClosedOut(other, ids.mid(0, r.accountsClosed)), r.accountsClosed);
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM History").toLongLong(), r.accountsClosed);
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM Family WHERE closeout_date IS NOT NULL").toLongLong(),
              r.accountsClosed);
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong(), accounts - r.accountsClosed);
}

// Another workstation reading again and again through a close-out of many
// accounts, on a connection with a small page cache (the changes of the
// whole run outgrow it): it sees the close-out land batch by batch, and its
// reads wait only for a batch's commit, never near its busy time-out.
TEST_F(CloseOutTest, AnotherWorkstationReadsBetweenBatches)
{
    const int accounts = 6000;
    const QList<qint32> ids = addAccounts(accounts, 4);
    const QString path = club->path();
    gDataDB.reset();
    club = nullptr;
    db::Database d(path, db::OpenMode::Shared);
    d.setPageCache(256);
    std::atomic<bool> running{true};
    std::atomic<int> reads{0};
    std::atomic<int> partial{0};
    std::atomic<int> refused{0};
    std::atomic<qint64> longestWaitMs{0};
    std::thread reader([&] {
        db::Database other(path, db::OpenMode::Shared); // the busy time-out of the program
        while (running) {
            QElapsedTimer waited;
            waited.start();
            try {
                const qint64 moved = other.scalar("SELECT COUNT(*) FROM History").toLongLong();
                ++reads;
                if (moved > 0 && moved < accounts * 4)
                    ++partial;
            } catch (const db::DbError &) {
                ++refused;
            }
            longestWaitMs = std::max(longestWaitMs.load(), waited.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const CloseOutResult r = CloseOutAccounts(d, ids, false, Money(), QDate(2024, 9, 30), {}, 50);
    running = false;
    reader.join();
    EXPECT_EQ(r.accountsClosed, accounts);
    EXPECT_EQ(r.transactionsMoved, accounts * 4);
    EXPECT_GT(partial.load(), 0) << "the other workstation saw nothing land before the end";
    EXPECT_EQ(refused.load(), 0);
    EXPECT_LT(longestWaitMs.load(), 2000) << "of " << reads.load() << " reads";
    EXPECT_EQ(ClosedOut(d, ids), accounts);
}

// A club whose open lines were keyed in posting order, as billing runs post
// them: an account's lines lie on pages all over the table, so a batch of a
// few thousand lines changes thousands of pages. With a small page cache for
// the run, every batch is sized to what the cache holds: none spills a
// changed page to the file before its commit, and each batch lands whole
// accounts (what the connection holds between batches has no account
// half moved).
TEST_F(CloseOutTest, BatchesSizedByTheirPagesNeverSpillOnAClubKeyedInPostingOrder)
{
    const int accounts = 1500;
    const int linesEach = 6;
    const QList<qint32> ids = addAccountsInPostingOrder(accounts, linesEach);
    const QString path = club->path();
    gDataDB.reset();
    club = nullptr;
    db::Database d(path, db::OpenMode::Shared);
    const int smallCacheKiB = 1024;
    d.setPageCache(smallCacheKiB / 4);
    int batches = 0;
    qint64 spilledBetween = 0;
    qint64 halfMoved = 0;
    const Progress watching([&](const Progress::State &) {
        ++batches;
        spilledBetween = std::max(spilledBetween, d.pageWrites().spilled);
        halfMoved += d.scalar("SELECT COUNT(*) FROM Family f WHERE EXISTS (SELECT 1 FROM \"Transaction\" t "
                              "WHERE t.family_no = f.family_no) AND (EXISTS (SELECT 1 FROM History h WHERE "
                              "h.family_no = f.family_no) OR f.closeout_date IS NOT NULL)")
                         .toLongLong();
        return true;
    });
    const CloseOutResult r =
        CloseOutAccounts(d, ids, false, Money(), QDate(2024, 9, 30), watching, kCloseOutBatchAccounts, smallCacheKiB);
    EXPECT_EQ(r.accountsClosed, accounts);
    EXPECT_EQ(r.transactionsMoved, accounts * linesEach);
    EXPECT_GT(batches, 2);
    EXPECT_EQ(spilledBetween, 0);
    EXPECT_EQ(d.pageWrites().spilled, 0);
    EXPECT_EQ(halfMoved, 0);
    EXPECT_EQ(ClosedOut(d, ids), accounts);
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM History").toLongLong(), accounts * linesEach);
    // The run's cache is given back.
    EXPECT_EQ(d.pageCacheKiB(), smallCacheKiB / 4);
}

// The accounts ticked as the Invoices window lists them (by name, here the
// opposite of their keys) or in no order at all are closed out as if ticked
// in the order of their keys: the same batches and the same pages written,
// where batches of accounts scattered over the file would each rewrite
// pages all over it.
TEST_F(CloseOutTest, AccountsTickedInAnyOrderCloseOutAsInTheOrderOfTheirRows)
{
    const int accounts = 600;
    const QList<qint32> ids = addAccountsInPostingOrder(accounts, 4);
    const QString path = club->path();
    gDataDB.reset();
    club = nullptr;
    QList<qint32> byName = ids;
    std::reverse(byName.begin(), byName.end());
    QList<qint32> shuffled = ids;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    struct Run
    {
        const char *name;
        QList<qint32> ticked;
    };
    const QList<Run> runs = {{"by key", ids}, {"by name", byName}, {"shuffled", shuffled}};
    QList<qint64> pages;
    QList<int> batches;
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        db::Database d(CopyOf(path, QStringLiteral("%1.zdb").arg(pages.size())), db::OpenMode::Shared);
        d.setPageCache(64);
        int steps = 0;
        const Progress counting([&](const Progress::State &) { return ++steps > 0; });
        const qint64 before = d.pageWrites().written;
        const CloseOutResult r =
            CloseOutAccounts(d, run.ticked, false, Money(), QDate(2024, 9, 30), counting, kCloseOutBatchAccounts, 1024);
        pages << d.pageWrites().written - before;
        batches << steps;
        EXPECT_EQ(r.accountsClosed, accounts);
        EXPECT_EQ(ClosedOut(d, ids), accounts);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM (SELECT family_no, tran_ptr, LAG(family_no) OVER (ORDER BY tran_ptr) "
                           "AS before FROM History) WHERE family_no < before")
                      .toLongLong(),
                  0)
            << "History in the order of the accounts' keys";
    }
    EXPECT_GT(batches.at(0), 2);
    for (qsizetype i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(batches.at(i), batches.at(0)) << runs.at(i).name;
        EXPECT_LE(pages.at(i), pages.at(0) * 11 / 10) << runs.at(i).name;
    }
}

// An account that fails in a later batch: the batches before it land, and
// the accounts of its batch before it; the error is asked about once, and
// on Ignore the run stops there, the failing account and those after it
// left untouched.
TEST_F(CloseOutTest, FailureInALaterBatchKeepsTheBatchesBefore)
{
    const int accounts = 2500;
    const QList<qint32> ids = addAccounts(accounts, 1);
    const qint32 failing = ids.at(accounts - 10);
    club->execute(QStringLiteral("CREATE TEMP TRIGGER fail_one BEFORE INSERT ON History WHEN NEW.family_no = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")
                      .arg(failing));
    prompts.press(ui::Button::Ignore);
    const CloseOutResult r = CloseOutAccounts(*club, ids, false, Money(), QDate(2024, 9, 30));
    club->execute("DROP TRIGGER fail_one");
    EXPECT_EQ(r.accountsClosed, accounts - 10);
    EXPECT_EQ(r.transactionsMoved, accounts - 10);
    EXPECT_TRUE(r.notDone);
    EXPECT_FALSE(r.abandoned);
    EXPECT_FALSE(club->inTransaction());
    EXPECT_EQ(ClosedOut(*club, ids.mid(0, accounts - 10)), accounts - 10);
    EXPECT_EQ(ClosedOut(*club, ids.mid(accounts - 10)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?", {failing}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE family_no = ?", {failing}), 0);
    EXPECT_TRUE(club->scalar("SELECT closeout_date FROM Family WHERE family_no = ?", {failing}).isNull());
}

// The rows of `sql` through `d`, each as its fields joined.
QStringList Rows(db::Database &d, const QString &sql, const QVariantList &params = {})
{
    QStringList out;
    db::Statement q(d, sql);
    q.bindAll(params);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.columnCount(); ++i)
            row << q.value(i).toString();
        out << row.join('|');
    }
    return out;
}

// The write transactions that have landed in the club file: its header's
// change counter.
quint32 CommitsLanded(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = f.read(28);
    if (header.size() < 28)
        return 0;
    return quint32(quint8(header[24])) << 24 | quint32(quint8(header[25])) << 16 | quint32(quint8(header[26])) << 8
        | quint32(quint8(header[27]));
}

// The commits and rollbacks of a connection counted, its second commit
// finding the disk full (each refused try then rolls back).
struct FullAtSecondCommit
{
    FullAtSecondCommit(db::Database &d, const QString &runPath) : path(runPath)
    {
        sqlite3_commit_hook(
            d.handle(),
            [](void *data) {
                auto *t = static_cast<FullAtSecondCommit *>(data);
                if (++t->commits == 2)
                    FailingDisk::fail(t->path, FailingDisk::Full);
                return 0;
            },
            this);
        sqlite3_rollback_hook(
            d.handle(), [](void *data) { ++static_cast<FullAtSecondCommit *>(data)->rollbacks; }, this);
    }
    FullAtSecondCommit(const FullAtSecondCommit &) = delete;
    FullAtSecondCommit &operator=(const FullAtSecondCommit &) = delete;

    QString path;
    int commits = 0;
    int rollbacks = 0;
};

// The disk fills at the commit of the second batch. While the box is up the
// user frees all of the room, room for batches of a tenth or a third of the
// size aimed at, room for one account's journal (each with what the club
// file grows by in the whole run), or none, and answers Retry (Abort when
// asked again). A batch the disk refuses goes again in halves, the box
// comes only once one account alone does not fit, and the batches after it
// grow back from the size that landed: over the whole run the disk refuses
// no more tries than the halvings of the batch it refused first, plus a
// few, not one for each batch that lands. Each room is tried with a disk
// that reports the room it has, with one that reports far more than it can
// give (the free space of the disk under it, as on a share or under a
// quota) and with one that does not say: the batches after the box still
// grow back from what landed, and the run takes no more commits than twice
// those of the honest disk's run (batches at least half the size that fits)
// and the doublings that grow a batch back from one account to the size of
// the aim; its refused tries stay within the halvings down to one account
// and up again, plus a few.
// With all of the room freed the run lands at most the commits of the same
// run without the error, plus one for each refused try, plus two. With room
// freed the club ends as the run without the error leaves it, each account
// closed out once; with none, the accounts of the first batch are closed out
// and the others left as they were.
TEST_F(CloseOutTest, AFullDiskHalvesTheBatchesAndRetryGoesOnFromTheRoomFreed)
{
    const int accounts = 2500;
    const int batch = 400;
    const QList<qint32> ids = addAccounts(accounts, 2);
    const QString path = club->path();
    gDataDB.reset();
    club = nullptr;
    FailingDisk::install();
    const QDate day(2024, 9, 30);
    const QString history = QStringLiteral("SELECT family_no, posting_date, trans_abbr, trans_description, "
                                           "debit_amount, credit_amount FROM History WHERE family_no BETWEEN ? AND "
                                           "? ORDER BY family_no, posting_date");
    const QString family = QStringLiteral("SELECT family_no, curbal_1, curbal_2, prevbal_1, prevbal_2, "
                                          "closeout_date FROM Family WHERE family_no BETWEEN ? AND ? ORDER BY "
                                          "family_no");
    // The accounts of the first batch, the others, all.
    const QVariantList first{ids.first(), ids.at(batch - 1)};
    const QVariantList rest{ids.at(batch), ids.last()};
    const QVariantList all{ids.first(), ids.last()};

    // The run without the error, and how far the file grows in it.
    const QString plainPath = CopyOf(path, QStringLiteral("plain.zdb"));
    const qint64 sizeBefore = QFileInfo(plainPath).size();
    db::Database plain(plainPath, db::OpenMode::Shared);
    const quint32 plainBefore = CommitsLanded(plainPath);
    const CloseOutResult expected = CloseOutAccounts(plain, ids, false, Money(), day, {}, batch);
    const qint64 plainCommits = CommitsLanded(plainPath) - plainBefore;
    ASSERT_EQ(expected.accountsClosed, accounts);
    ASSERT_EQ(plainCommits, (accounts + batch - 1) / batch);
    const qint64 fileGrowth = std::max<qint64>(0, QFileInfo(plainPath).size() - sizeBefore);
    ASSERT_EQ(Rows(plain, history, all).size(), 2 * accounts);

    // The room the close-out of `some` accounts takes on a copy of the club,
    // with how many it closed out.
    const auto closeOutRoom = [&](const QString &name, const QList<qint32> &some) {
        const QString copy = CopyOf(path, name);
        db::Database d(copy, db::OpenMode::Shared);
        FailingDisk::measure(copy);
        const int closed = CloseOutAccounts(d, some, false, Money(), day).accountsClosed;
        const qint64 growth = FailingDisk::peakGrowth();
        FailingDisk::heal();
        return std::pair{closed, growth};
    };
    // The room one account's close-out takes: its journal.
    const auto [oneClosed, oneAccount] = closeOutRoom(QStringLiteral("one.zdb"), {ids.at(accounts / 2)});
    ASSERT_EQ(oneClosed, 1);
    ASSERT_GT(oneAccount, 0);
    // The room a batch of a tenth of the aim takes.
    const auto [tenthClosed, tenthBatch] = closeOutRoom(QStringLiteral("tenth.zdb"), ids.mid(accounts / 2, batch / 10));
    ASSERT_EQ(tenthClosed, batch / 10);
    ASSERT_GT(tenthBatch, oneAccount);
    // The room a batch of a third of the aim takes.
    const auto [thirdClosed, thirdBatch] = closeOutRoom(QStringLiteral("third.zdb"), ids.mid(accounts / 2, batch / 3));
    ASSERT_EQ(thirdClosed, batch / 3);
    ASSERT_GT(thirdBatch, tenthBatch);
    // The disk's room as the disk under the club reports it, and as a disk
    // reports it that gives less than it says: the free space of the disk
    // that holds the failing one.
    const RoomSource honest = [](const QString &folder) {
        const qint64 left = FailingDisk::roomLeft();
        return left >= 0 ? left : FolderRoom(folder);
    };
    const RoomSource overReporting = [](const QString &folder) { return FolderRoom(folder); };
    const RoomSource silent = [](const QString &) { return qint64(-1); };
    const RoomSource doubled = [](const QString &folder) {
        const qint64 left = FailingDisk::roomLeft();
        return left >= 0 ? 2 * left : FolderRoom(folder);
    };
    int halvings = 0;
    for (int n = batch; n > 1; n = (n + 1) / 2)
        ++halvings;
    int doublings = 0;
    for (int n = 1; n < batch; n *= 2)
        ++doublings;

    enum Report {
        AsItIs,
        OverReported,
        Silent,
        Doubled
    };
    struct Freed
    {
        const char *room;
        qint64 bytes; // -1: all of it
        Report report;
    };
    const qint64 tenth = tenthBatch + fileGrowth;
    const qint64 third = thirdBatch + fileGrowth;
    const qint64 one = oneAccount + fileGrowth;
    QHash<QString, qint64> honestCommits;
    for (const Freed &freed :
         {Freed{"all of it", -1, AsItIs}, Freed{"all of it", -1, OverReported},
          Freed{"room for batches of a tenth of the aim", tenth, AsItIs},
          Freed{"room for batches of a tenth of the aim", tenth, OverReported},
          Freed{"room for batches of a tenth of the aim", tenth, Silent},
          Freed{"room for batches of a tenth of the aim", tenth, Doubled},
          Freed{"room for batches of a third of the aim", third, AsItIs},
          Freed{"room for batches of a third of the aim", third, OverReported},
          Freed{"room for batches of a third of the aim", third, Silent},
          Freed{"room for batches of a third of the aim", third, Doubled}, Freed{"one account's journal", one, AsItIs},
          Freed{"one account's journal", one, OverReported}, Freed{"one account's journal", one, Silent},
          Freed{"one account's journal", one, Doubled}, Freed{"none", 0, AsItIs}, Freed{"none", 0, OverReported}}) {
        SCOPED_TRACE(std::string(freed.room)
                     + (freed.report == AsItIs       ? ", room as it is"
                            : freed.report == Silent ? ", room not said"
                                                     : ", room over-reported"));
        const bool none = freed.bytes == 0;
        const QString runPath = CopyOf(path, QStringLiteral("run.zdb"));
        const QStringList restBefore = [&] {
            db::Database before(runPath, db::OpenMode::Shared);
            return Rows(before, family, rest);
        }();
        db::Database d(runPath, db::OpenMode::Shared);
        const quint32 landedBefore = CommitsLanded(runPath);

        // The second commit finds the disk full; each refused try rolls back.
        FullAtSecondCommit tries(d, runPath);

        const qsizetype boxesBefore = prompts.shown().size();
        int boxes = 0;
        const PrompterWithHook freeing(prompts, [&] {
            EXPECT_FALSE(d.inTransaction());
            if (++boxes > 1)
                return;
            if (freed.bytes < 0)
                FailingDisk::heal();
            else
                FailingDisk::freeRoom(freed.bytes);
        });
        prompts.press(ui::Button::Retry);
        if (none)
            prompts.press(ui::Button::Abort);
        const CloseOutResult r = CloseOutAccounts(d, ids, false, Money(), day, {}, batch, kCloseOutCacheKiB,
                                                  freed.report == AsItIs        ? honest
                                                      : freed.report == Silent  ? silent
                                                      : freed.report == Doubled ? doubled
                                                                                : overReporting);
        sqlite3_commit_hook(d.handle(), nullptr, nullptr);
        sqlite3_rollback_hook(d.handle(), nullptr, nullptr);
        FailingDisk::heal();

        // Asked once for the account that did not fit alone, again only when
        // Retry found no more room.
        ASSERT_EQ(prompts.shown().size(), boxesBefore + (none ? 2 : 1));
        const QString box = prompts.shown().last().text;
        EXPECT_TRUE(box.contains("Error Source: frmRptInvoices.DoCloseOut\n")) << box.toStdString();
        EXPECT_TRUE(box.contains("Error Number: 61\n")) << box.toStdString();
        const int refused = tries.rollbacks - boxes;
        const qint64 commits = CommitsLanded(runPath) - landedBefore;
        EXPECT_LE(refused, (freed.report == AsItIs ? 1 : 2) * halvings + 3) << "commits landed: " << commits;
        if (freed.bytes < 0) {
            EXPECT_LE(commits, plainCommits + refused + 2)
                << "refused: " << refused << ", commits tried: " << tries.commits;
        } else if (!none && freed.report == AsItIs) {
            EXPECT_LT(commits, (accounts - batch) / 10) << "batches near the room, not one commit per account";
            honestCommits.insert(freed.room, commits);
        } else if (!none) {
            ASSERT_TRUE(honestCommits.contains(freed.room));
            EXPECT_LE(commits, 2 * honestCommits.value(freed.room) + doublings)
                << "batches near those of the disk that reports its room; refused: " << refused;
        }
        EXPECT_FALSE(d.inTransaction());

        if (none) {
            EXPECT_TRUE(r.notDone);
            EXPECT_TRUE(r.abandoned);
            EXPECT_EQ(r.accountsClosed, batch);
            EXPECT_EQ(r.transactionsMoved, 2 * batch);
            EXPECT_EQ(ClosedOut(d, ids.mid(0, batch)), batch);
            EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong(), 2 * (accounts - batch));
            // The first batch as the run without the error left it, the
            // others as they were.
            EXPECT_TRUE(Rows(d, history, first) == Rows(plain, history, first));
            EXPECT_TRUE(Rows(d, history, rest).isEmpty());
            EXPECT_TRUE(Rows(d, family, first) == Rows(plain, family, first));
            EXPECT_TRUE(Rows(d, family, rest) == restBefore);
            continue;
        }
        EXPECT_EQ(r.accountsClosed, accounts);
        EXPECT_EQ(r.transactionsMoved, 2 * accounts);
        EXPECT_FALSE(r.notDone);
        EXPECT_FALSE(r.abandoned);
        EXPECT_EQ(CloseOutMessage(r), "2500 accounts had 5000 transactions moved to history.");
        EXPECT_EQ(ClosedOut(d, ids), accounts);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong(), 0);
        // Each line moved once, and the club as the run without the error left it.
        EXPECT_TRUE(Rows(d, history, all) == Rows(plain, history, all));
        EXPECT_TRUE(Rows(d, family, all) == Rows(plain, family, all));
    }
}

// The disk fills at the commit of the second batch, and the user frees room
// while the box is up, on a disk that reports the room it has and on one
// that reports twice that: 12 MB on a club laid out as years of billing
// leave it (each account's lines all over the file, which grows as lines
// move to History), 4 MB on one whose accounts' lines lie together (the
// pages each batch empties take the lines the batches after it move). Batches
// are sized by that room, not by the accounts of a batch: the refused tries
// stay within the halvings of a batch down to one account, and up again on
// the disk that reports twice its room, plus a few (once a batch that the
// room reported said fits is refused, the batches grow back towards it
// instead of going straight back to the room reported), not one for every
// other batch that lands; and that disk's run takes no more commits than
// twice those of the honest disk's run and the doublings that grow a batch
// back from one account. Every account is closed out once.
TEST_F(CloseOutTest, ADiskReportingTwiceItsRoomRefusesNoMoreTriesThanTheHalvings)
{
    const int accounts = 3500;
    const int lines = 24;
    enum Layout {
        ByPosting, // month after month a line for every account, the accounts in a different order each month
        ByAccount, // each account's lines one after the other
    };
    // The club of each layout, beside the fixture's; the accounts' keys are the same in both.
    QList<qint32> ids;
    QHash<int, QString> clubs;
    for (const Layout layout : {ByPosting, ByAccount}) {
        {
            db::Transaction tx(*club);
            club->execute("DELETE FROM \"Transaction\"");
            club->execute("DELETE FROM Family");
            ids.clear();
            db::Statement fam(*club,
                              "INSERT INTO Family (family_no, acct_no, curbal_1, prevbal_1) VALUES (?, ?, ?, 0)");
            for (int i = 1; i <= accounts; ++i) {
                fam.bindAll({i, i, qint64(i) * 10000});
                fam.execute();
                ids << qint32(club->lastInsertRowId());
            }
            db::Statement line(*club,
                               "INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, trans_description, "
                               "debit_amount, entered_date) VALUES (?, ?, 'D', 'Monthly dues for a swimmer', ?, ?)");
            const auto post = [&](qint32 id, int k) {
                const QDate posted(2023 + k / 12, 1 + k % 12, 1);
                line.bindAll({id, posted, qint64(id) * 2500, posted});
                line.execute();
            };
            if (layout == ByPosting) {
                std::mt19937 order(7);
                QList<qint32> month = ids;
                for (int k = 0; k < lines; ++k) {
                    std::shuffle(month.begin(), month.end(), order);
                    for (const qint32 id : month)
                        post(id, k);
                }
            } else {
                // Each account's lines one after the other, posted on days
                // all over two years, and as many of the years before in
                // History.
                std::mt19937 days(11);
                db::Statement closed(*club,
                                     "INSERT INTO History (family_no, posting_date, trans_abbr, trans_description, "
                                     "debit_amount, credit_amount, entered_date) VALUES (?, ?, 'D', 'Monthly dues "
                                     "for a swimmer', ?, 0, ?)");
                for (const qint32 id : ids) {
                    for (int k = 0; k < lines; ++k) {
                        const QDate posted = QDate(2021, 1, 1).addDays(qint64(days() % 730));
                        closed.bindAll({id, posted, qint64(id) * 2500, posted});
                        closed.execute();
                    }
                    for (int k = 0; k < lines; ++k) {
                        const QDate posted = QDate(2023, 1, 1).addDays(qint64(days() % 730));
                        line.bindAll({id, posted, qint64(id) * 2500, posted});
                        line.execute();
                    }
                }
            }
            tx.commit();
        }
        club->execute("VACUUM");
        if (layout == ByAccount) {
            // Room inside the file, as rows deleted long ago leave it: the
            // lines moved to History take it, and the file does not grow.
            club->execute("CREATE TABLE Spare (filler BLOB)");
            club->execute("INSERT INTO Spare (filler) SELECT zeroblob(4000) FROM Family");
            club->execute("DROP TABLE Spare");
        }
        clubs.insert(layout,
                     CopyOf(club->path(),
                            layout == ByPosting ? QStringLiteral("by-posting.zdb") : QStringLiteral("by-account.zdb")));
    }
    gDataDB.reset();
    club = nullptr;
    FailingDisk::install();
    // Nine halvings take a batch of 400 accounts down to one, nine doublings
    // back up.
    const int halvings = 9;
    const int doublings = 9;

    // The runs' copies on the system's memory disk where there is one: what
    // is counted does not hang on the disk, and the runs' syncs take no time.
    QTemporaryDir memory(QStringLiteral("/dev/shm/zt-close-out-XXXXXX"));
    const RoomSource honest = [](const QString &folder) {
        const qint64 left = FailingDisk::roomLeft();
        return left >= 0 ? left : FolderRoom(folder);
    };
    const RoomSource twice = [](const QString &folder) {
        const qint64 left = FailingDisk::roomLeft();
        return left >= 0 ? 2 * left : FolderRoom(folder);
    };
    struct Freed
    {
        const char *name;
        Layout layout;
        qint64 bytes;
        bool doubled;
    };
    QHash<qint64, qint64> honestCommits;
    for (const Freed &freed : {Freed{"12 MB by posting, room as it is", ByPosting, 12 * 1024 * 1024, false},
                               Freed{"12 MB by posting, twice the room reported", ByPosting, 12 * 1024 * 1024, true},
                               Freed{"4.6 MB by account, room as it is", ByAccount, 4600000, false},
                               Freed{"4.6 MB by account, twice the room reported", ByAccount, 4600000, true}}) {
        SCOPED_TRACE(freed.name);
        QString runPath;
        if (memory.isValid()) {
            runPath = memory.filePath(QStringLiteral("run.zdb"));
            QFile::remove(runPath);
            ASSERT_TRUE(QFile::copy(clubs.value(freed.layout), runPath));
        } else {
            runPath = CopyOf(clubs.value(freed.layout), QStringLiteral("run.zdb"));
        }
        db::Database d(runPath, db::OpenMode::Shared);
        const quint32 landedBefore = CommitsLanded(runPath);
        // The second commit finds the disk full; each refused try rolls back.
        FullAtSecondCommit tries(d, runPath);
        const qsizetype boxesBefore = prompts.shown().size();
        int boxes = 0;
        const PrompterWithHook freeing(prompts, [&] {
            if (++boxes == 1)
                FailingDisk::freeRoom(freed.bytes);
        });
        prompts.press(ui::Button::Retry);
        const CloseOutResult r =
            CloseOutAccounts(d, ids, false, Money(), QDate(2024, 9, 30), {}, kCloseOutBatchAccounts, kCloseOutCacheKiB,
                             freed.doubled ? twice : honest);
        sqlite3_commit_hook(d.handle(), nullptr, nullptr);
        sqlite3_rollback_hook(d.handle(), nullptr, nullptr);
        FailingDisk::heal();

        const int refused = tries.rollbacks - boxes;
        const qint64 commits = CommitsLanded(runPath) - landedBefore;
        EXPECT_EQ(prompts.shown().size(), boxesBefore + 1);
        EXPECT_LE(refused, (freed.doubled ? 2 : 1) * halvings + 3) << "commits landed: " << commits;
        if (!freed.doubled) {
            honestCommits.insert(freed.bytes, commits);
        } else {
            ASSERT_TRUE(honestCommits.contains(freed.bytes));
            EXPECT_LE(commits, 2 * honestCommits.value(freed.bytes) + doublings)
                << "batches near those of the disk that reports its room; refused: " << refused;
        }
        EXPECT_EQ(r.accountsClosed, accounts);
        EXPECT_EQ(r.transactionsMoved, qint64(lines) * accounts);
        EXPECT_FALSE(r.notDone);
        EXPECT_EQ(ClosedOut(d, ids), accounts);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong(), 0);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM History").toLongLong(),
                  qint64(lines) * accounts * (freed.layout == ByAccount ? 2 : 1));
    }
}

// A club open on one workstation alone keeps its journal between
// transactions. On a disk whose room from the start holds batches of a
// tenth of the aim, the first batch's journal takes all of that room before
// the disk refuses it: the journal gives that room back once the batch is
// rolled back, so that the halves that follow find it for the pages they
// add to the file and the close-out goes on without a box, in no more
// refused tries than the halvings of the first batch, plus a few.
TEST_F(CloseOutTest, ARefusedBatchsJournalGivesItsRoomBackOnAClubOpenAlone)
{
    const int accounts = 2000;
    const int batch = 400;
    const QList<qint32> ids = addAccounts(accounts, 2);
    const QString path = club->path();
    gDataDB.reset();
    club = nullptr;
    FailingDisk::install();
    const QDate day(2024, 9, 30);
    // The room batches of a tenth of the aim take, all of the run's growth
    // of the file with them.
    qint64 room = 0;
    {
        const QString measured = CopyOf(path, QStringLiteral("measured.zdb"));
        db::Database m(measured, db::OpenMode::Exclusive);
        FailingDisk::measure(measured);
        ASSERT_EQ(CloseOutAccounts(m, ids, false, Money(), day, {}, batch / 10).accountsClosed, accounts);
        room = FailingDisk::peakGrowth();
        FailingDisk::heal();
    }
    ASSERT_GT(room, 0);
    int halvings = 0;
    for (int n = batch; n > 1; n = (n + 1) / 2)
        ++halvings;

    const QString runPath = CopyOf(path, QStringLiteral("run.zdb"));
    db::Database d(runPath, db::OpenMode::Exclusive);
    int rollbacks = 0;
    sqlite3_rollback_hook(
        d.handle(), [](void *data) { ++*static_cast<int *>(data); }, &rollbacks);
    FailingDisk::fail(runPath, FailingDisk::Full);
    FailingDisk::freeRoom(room);
    const qsizetype boxesBefore = prompts.shown().size();
    const CloseOutResult r = CloseOutAccounts(d, ids, false, Money(), day, {}, batch);
    sqlite3_rollback_hook(d.handle(), nullptr, nullptr);
    FailingDisk::heal();

    EXPECT_EQ(prompts.shown().size(), boxesBefore) << prompts.shown().last().text.toStdString();
    EXPECT_GE(rollbacks, 1);
    EXPECT_LE(rollbacks, halvings + 3);
    EXPECT_FALSE(r.notDone);
    EXPECT_EQ(r.accountsClosed, accounts);
    EXPECT_EQ(ClosedOut(d, ids), accounts);
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong(), 0);
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM History").toLongLong(), 2 * accounts);
}

// Another workstation holds a read across the close-out's commits for
// longer than the busy time-out. The read is met at the first batch's
// commit, not after the whole run's work: the batch rolls back before the
// user is asked once, under the close-out's name, so that while the box is
// up a third workstation reads and writes the club. Retry (the read has
// ended meanwhile) goes on from that batch, each batch committed once;
// Ignore and Abort leave every account open and the message says so.
TEST_F(CloseOutTest, AReadHeldAcrossTheFirstCommitIsAskedAboutOnceAndRetryGoesOn)
{
    const int accounts = 1500;
    const int batch = 500;
    const QList<ui::Button> answers{ui::Button::Retry, ui::Button::Ignore, ui::Button::Abort};
    const QList<qint32> all = addAccounts(accounts * int(answers.size()), 1);
    const QString path = club->path();
    gDataDB.reset();
    club = nullptr;
    db::Database d(path, db::OpenMode::Shared);
    db::Database other(path, db::OpenMode::Shared);
    db::Database third(path, db::OpenMode::Shared);
    third.setBusyTimeout(0);
    d.setBusyTimeout(200);
    int commits = 0;
    sqlite3_commit_hook(
        d.handle(),
        [](void *count) {
            ++*static_cast<int *>(count);
            return 0;
        },
        &commits);
    for (int i = 0; i < answers.size(); ++i) {
        const ui::Button answer = answers.at(i);
        SCOPED_TRACE(int(answer));
        const QList<qint32> ids = all.mid(i * accounts, accounts);
        const qsizetype boxesBefore = prompts.shown().size();
        const qint64 historyBefore = third.scalar("SELECT COUNT(*) FROM History").toLongLong();
        other.execute("BEGIN");
        ASSERT_EQ(other.scalar("SELECT COUNT(*) FROM Family").toLongLong(), all.size()); // the read is held from here
        int stepsBeforeBox = -1;
        int steps = 0;
        const Progress counting([&](const Progress::State &) {
            ++steps;
            return true;
        });
        const PrompterWithHook hooked(prompts, [&] {
            stepsBeforeBox = steps;
            EXPECT_FALSE(d.inTransaction()); // rolled back before the user is asked
            EXPECT_EQ(third.scalar("SELECT COUNT(*) FROM History").toLongLong(), historyBefore);
            other.execute("COMMIT");
            EXPECT_EQ(third.execute("UPDATE Family SET reference_no = 'x' WHERE family_no = ?", {ids.first()}), 1);
            commits = 0;
        });
        prompts.press(answer);
        const CloseOutResult r = CloseOutAccounts(d, ids, false, Money(), QDate(2024, 9, 30), counting, batch);
        ASSERT_EQ(prompts.shown().size(), boxesBefore + 1);
        EXPECT_EQ(stepsBeforeBox, 0); // asked at the first batch
        const QString box = prompts.shown().last().text;
        EXPECT_TRUE(box.contains("Error Source: frmRptInvoices.DoCloseOut\n")) << box.toStdString();
        EXPECT_TRUE(box.contains("Error Number: 3218\n")) << box.toStdString();
        EXPECT_TRUE(box.contains("Nothing was saved.")) << box.toStdString();
        EXPECT_FALSE(d.inTransaction());
        const bool landed = answer == ui::Button::Retry;
        EXPECT_EQ(commits, landed ? accounts / batch : 0); // each batch once, none redone
        EXPECT_EQ(r.accountsClosed, landed ? accounts : 0);
        EXPECT_EQ(r.transactionsMoved, landed ? accounts : 0);
        EXPECT_FALSE(r.abandoned); // stopped by a lock, even Abort keeps the window
        EXPECT_EQ(r.notDone, !landed);
        EXPECT_EQ(CloseOutMessage(r).toStdString(),
                  landed ? "1500 accounts had 1500 transactions moved to history."
                         : "The close-out was not done: nothing was moved to history.");
        EXPECT_EQ(ClosedOut(other, ids), landed ? accounts : 0);
        EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM History").toLongLong(), accounts);
        EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong(), qint64(all.size()) - accounts);
    }
    sqlite3_commit_hook(d.handle(), nullptr, nullptr);
}

// A read taken by another workstation after the first batch has landed and
// held across the next commit: one box. Retry goes on with the accounts not
// yet moved and the ending counts the whole run; Ignore and Abort keep the
// first batch, leave the rest open, and the message says what was moved and
// that the rest was not.
TEST_F(CloseOutTest, AReadTakenAfterTheFirstBatchStopsTheRestAndTheEndingCountsWhatMoved)
{
    const int accounts = 9;
    const int batch = 3;
    for (const ui::Button answer : {ui::Button::Retry, ui::Button::Ignore, ui::Button::Abort}) {
        SCOPED_TRACE(int(answer));
        openShared();
        club->execute("DELETE FROM History");
        club->execute("DELETE FROM \"Transaction\"");
        club->execute("DELETE FROM Family");
        const QList<qint32> ids = addAccounts(accounts, 2);
        club->setBusyTimeout(200);
        std::optional<OtherWorkstation> reader;
        const Progress readAfterFirst([&](const Progress::State &) {
            if (!reader)
                reader.emplace(club->path(), OtherWorkstation::Reading, std::chrono::seconds(30));
            return true;
        });
        const qsizetype boxesBefore = prompts.shown().size();
        const PrompterWithHook hooked(prompts, [&] {
            EXPECT_EQ(count("SELECT COUNT(*) FROM History"), batch * 2); // the first batch stays
            reader->gone();
        });
        prompts.press(answer);
        const CloseOutResult r =
            CloseOutAccounts(*club, ids, false, Money(), QDate(2024, 9, 30), readAfterFirst, batch);
        reader.reset();
        ASSERT_EQ(prompts.shown().size(), boxesBefore + 1);
        EXPECT_TRUE(prompts.shown().last().text.contains("Error Number: 3218\n"));
        const bool retry = answer == ui::Button::Retry;
        const int closed = retry ? accounts : batch;
        EXPECT_EQ(r.accountsClosed, closed);
        EXPECT_EQ(r.transactionsMoved, closed * 2);
        EXPECT_EQ(ClosedOut(*club, ids.mid(0, closed)), closed);
        EXPECT_EQ(count("SELECT COUNT(*) FROM History"), closed * 2); // no account moved twice
        EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\""), (accounts - closed) * 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Family WHERE closeout_date IS NOT NULL"), closed);
        EXPECT_EQ(CloseOutMessage(r).toStdString(),
                  retry ? "9 accounts had 18 transactions moved to history."
                        : "The close-out was not finished: 3 accounts had 6 transactions moved to history, and the "
                          "other accounts selected were left as they were.");
    }
}

// Another workstation holds the club's write lock for longer than the busy
// time-out: the close-out asks once for the run, never once per account, and
// says that nothing was moved (not that there was nothing to move); Retry,
// once the lock is gone, closes every account out once.
TEST_F(CloseOutTest, AWriteLockIsAskedAboutOnceForTheRun)
{
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        SCOPED_TRACE(int(answer));
        openShared();
        club->execute("DELETE FROM History");
        club->execute("DELETE FROM \"Transaction\"");
        club->execute("DELETE FROM Family");
        const QList<qint32> ids = addAccounts(3, 4);
        club->setBusyTimeout(150);
        std::optional<OtherWorkstation> writer;
        writer.emplace(club->path(), OtherWorkstation::Writing, std::chrono::seconds(30));
        const qsizetype boxesBefore = prompts.shown().size();
        const PrompterWithHook hooked(prompts, [&] {
            if (answer == ui::Button::Retry)
                writer->gone();
        });
        prompts.press(answer);
        const CloseOutResult r = CloseOutAccounts(*club, ids, false, Money(), QDate(2024, 9, 30));
        writer.reset();
        ASSERT_EQ(prompts.shown().size(), boxesBefore + 1);
        EXPECT_TRUE(prompts.shown().last().text.contains("Error Number: 3218\n"));
        const bool retry = answer == ui::Button::Retry;
        EXPECT_FALSE(r.abandoned);
        EXPECT_EQ(r.accountsClosed, retry ? 3 : 0);
        EXPECT_EQ(CloseOutMessage(r).toStdString(),
                  retry ? "3 accounts had 12 transactions moved to history."
                        : "The close-out was not done: nothing was moved to history.");
        EXPECT_EQ(count("SELECT COUNT(*) FROM History"), retry ? 12 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\""), retry ? 0 : 12);
    }
}

// A close-out of many accounts killed at a different moment in each trial
// (each trial goes on from where the last one stopped): every account is
// either closed out whole or untouched.
TEST_F(CloseOutTest, KilledCloseOutLeavesEveryAccountWholeOrUntouched)
{
    const int accounts = qEnvironmentVariableIntValue("ZT_LONG_TESTS") != 0 ? 5000 : 600;
    const int linesEach = 4;
    const QList<qint32> ids = addAccounts(accounts, linesEach);
    const QString path = club->path();
    const int trials = qEnvironmentVariableIntValue("ZT_LONG_TESTS") != 0 ? 30 : 3;
    gDataDB.reset();
    club = nullptr;
    // How long a whole close-out takes here, timed on a copy of the club.
    const QString copy = path + QStringLiteral(".timing");
    ASSERT_TRUE(QFile::copy(path, copy));
    QElapsedTimer timer;
    timer.start();
    {
        db::Database d(copy, db::OpenMode::Exclusive);
        ASSERT_EQ(CloseOutAccounts(d, ids, false, Money(), QDate(2024, 9, 30)).accountsClosed, accounts);
    }
    const qint64 fullRunMs = timer.elapsed();
    int killed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                db::Database d(path, db::OpenMode::Shared);
                CloseOutAccounts(d, ids, false, Money(), QDate(2024, 9, 30));
            } catch (...) {
            }
            ::_exit(3);
        }
        // Kill at a different moment of each trial, most likely inside the
        // run's transaction.
        ::usleep(useconds_t(fullRunMs * 1000 / (trials + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        db::Database d(path, db::OpenMode::Exclusive);
        EXPECT_EQ(d.scalar("PRAGMA integrity_check").toString(), "ok");
        // Closed: no open line, all four in History, balances carried, stamped.
        // Untouched: four open lines, none in History, nothing carried or stamped.
        const qint64 bad = d.scalar("SELECT COUNT(*) FROM Family f WHERE NOT ("
                                    "((SELECT COUNT(*) FROM \"Transaction\" t WHERE t.family_no = f.family_no) = 0"
                                    " AND (SELECT COUNT(*) FROM History h WHERE h.family_no = f.family_no) = ?"
                                    " AND (SELECT SUM(debit_amount) FROM History h WHERE h.family_no = f.family_no)"
                                    "     = f.acct_no * 10000"
                                    " AND f.prevbal_1 = f.curbal_1 AND f.prevbal_2 = f.curbal_2"
                                    " AND f.closeout_date IS NOT NULL)"
                                    " OR ((SELECT COUNT(*) FROM \"Transaction\" t WHERE t.family_no = f.family_no) = ?"
                                    " AND (SELECT COUNT(*) FROM History h WHERE h.family_no = f.family_no) = 0"
                                    " AND f.prevbal_1 = 0 AND f.closeout_date IS NULL))",
                                    {linesEach, linesEach})
                               .toLongLong();
        EXPECT_EQ(bad, 0) << "trial " << trial;
        const qint64 closed = d.scalar("SELECT COUNT(*) FROM Family WHERE closeout_date IS NOT NULL").toLongLong();
        if (WIFSIGNALED(status)) {
            EXPECT_LT(closed, accounts) << "trial " << trial;
            ++killed;
        }
        RecordProperty("closed_after_trial_" + std::to_string(trial), int(closed));
    }
    EXPECT_GT(killed, 0) << "no trial was killed before its close-out ended";
}

} // namespace
