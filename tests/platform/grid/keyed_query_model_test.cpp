// The lazy keyed grid model: rows in the key query's order, fields read a
// block at a time (never inside data(): a row not read shows blank and is
// read when the event loop runs), typed cells and ticks written back by key,
// failures reported through the runner it is given, a block kept out by
// another connection's lock read again once it is gone, and its signals
// checked by QAbstractItemModelTester.
#include "platform/db/database.h"
#include "platform/db/lock_retry.h"
#include "platform/grid/keyed_query_model.h"
#include "support/other_workstation.h"
#include "support/test_support.h"
#include "support/waits_begun.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace zt {
namespace {

// How long another connection holds on while the model tries again by
// itself: many of its tries, which come a few milliseconds apart.
constexpr int kHeldAcrossTriesMs = 300;

QStringList g_testerMessages;
void collectTesterMessages(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category).startsWith("qt.modeltest"))
        g_testerMessages << message;
}

class KeyedQueryModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<db::Database>(db::Database::create(dir.file("grid.zdb")));
        db->execute("CREATE TABLE Athlete (ath_no INTEGER PRIMARY KEY AUTOINCREMENT, last_name TEXT, "
                    "pay_code TEXT, is_inactive BOOLEAN NOT NULL DEFAULT 0)");
        // 200 athletes; "Name000" has the highest key, so the list order is not the key order.
        for (int i = 0; i < 200; ++i)
            db->execute("INSERT INTO Athlete (last_name, pay_code) VALUES (?, ?)",
                        {QStringLiteral("Name%1").arg(199 - i, 3, 10, QLatin1Char('0')), QStringLiteral("P")});
        QList<GridColumn> columns(3);
        columns[0].caption = QStringLiteral("Last Name");
        columns[0].field = QStringLiteral("last_name");
        columns[0].text = [](const GridRow &r) { return r.text(QStringLiteral("LAST_NAME")).toUpper(); };
        columns[1].caption = QStringLiteral("PayCode");
        columns[1].field = QStringLiteral("pay_code");
        columns[1].typed = true;
        columns[2].caption = QStringLiteral("Inact");
        columns[2].field = QStringLiteral("is_inactive");
        columns[2].checkBox = true;
        model.setColumns(columns);
    }

    KeyedQueryModel::Source source(const QString &table = QStringLiteral("Athlete")) const
    {
        KeyedQueryModel::Source s;
        s.db = db.get();
        s.table = table;
        s.keyField = QStringLiteral("ath_no");
        s.keySql = QStringLiteral("SELECT ath_no, last_name FROM Athlete WHERE last_name >= ? ORDER BY last_name");
        s.params = {QStringLiteral("Name")};
        s.rowSql = QStringLiteral("SELECT ath_no, last_name, pay_code, is_inactive FROM Athlete WHERE ath_no IN (%1)");
        return s;
    }

    // The model's failures land in `reported` under their contexts
    // ("Grid.Fetch" for a block read, "Grid.Write" for a typed cell).
    void reportFailuresTo(QStringList &reported)
    {
        model.setErrorHandling(
            [&reported](const QString &context, const std::function<void()> &step) {
                try {
                    step();
                    return true;
                } catch (const std::exception &) {
                    reported << context;
                    return false;
                }
            },
            QStringLiteral("Grid.Fetch"), QStringLiteral("Grid.Write"));
    }

    qint64 keyOf(const QString &name) const
    {
        return db->scalar("SELECT ath_no FROM Athlete WHERE last_name = ?", {name}).toLongLong();
    }

    test::TempDir dir;
    std::unique_ptr<db::Database> db;
    KeyedQueryModel model;
};

TEST_F(KeyedQueryModelTest, PassesTheModelTesterThroughEveryChange)
{
    g_testerMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectTesterMessages);
    {
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setSource(source());
        for (int r = 0; r < model.rowCount(); r += 37)
            for (int c = 0; c < model.columnCount(); ++c)
                model.data(model.index(r, c));
        model.setData(model.index(3, 1), QStringLiteral("Q"));
        model.ToggleFlag(4, 2);
        model.setHighlightedColumn(1);
        model.setHighlightedColumn(0);
        model.refetch();
        model.clear();
        model.refetch();
        model.setSource(source());
        EXPECT_THROW(model.setSource([this] {
            auto s = source();
            s.keySql = QStringLiteral("SELECT ath_no FROM NoSuchTable");
            return s;
        }()),
                     DbError);
        // A read that did not land leaves the rows shown, and they still read.
        ASSERT_EQ(model.rowCount(), 200);
        EXPECT_EQ(model.cellText(199, 0), "NAME199");
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_testerMessages.isEmpty()) << g_testerMessages.join('\n').toStdString();
}

TEST_F(KeyedQueryModelTest, ReadsOnlyTheBlocksShownInTheKeyQuerysOrder)
{
    model.setSource(source());
    ASSERT_EQ(model.rowCount(), 200);
    EXPECT_EQ(model.blocksFetched(), 1) << "only the keys and the first screen are read at first";
    EXPECT_EQ(model.key(0), keyOf("Name000"));
    EXPECT_EQ(model.rowOfKey(keyOf("Name150")), 150);
    EXPECT_EQ(model.searchValue(7, 0).toString(), "Name007");
    EXPECT_EQ(model.findFirst([&](int row) { return model.searchValue(row, 0).toString() >= "Name120"; }, 3), 120);
    EXPECT_EQ(model.findFirst([](int) { return false; }), -1);

    // data() reads nothing: the row shows blank, its block is read when the
    // loop runs and its rows are told as changed.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model.data(model.index(150, 0)).toString(), "");
    EXPECT_FALSE(model.data(model.index(150, 2), Qt::CheckStateRole).isValid()) << "no tick before the row is read";
    EXPECT_EQ(model.blocksFetched(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.blocksFetched(), 2);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 128);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 191);
    EXPECT_EQ(model.data(model.index(150, 0)).toString(), "NAME150");
    EXPECT_EQ(model.data(model.index(150, 1), Qt::EditRole).toString(), "P");
    EXPECT_EQ(model.cellText(130, 0), "NAME130") << "same block";
    EXPECT_EQ(model.field(0, QStringLiteral("Pay_Code")).toString(), "P");
    EXPECT_EQ(model.blocksFetched(), 2);
    // A command's read reads the block there and then.
    EXPECT_EQ(model.cellText(70, 0), "NAME070");
    EXPECT_EQ(model.blocksFetched(), 3);

    // A row deleted after its block was read stays listed; it shows what it
    // showed until its block is read again, then empty cells.
    db->execute("DELETE FROM Athlete WHERE last_name = 'Name150'");
    model.refetch();
    EXPECT_EQ(model.data(model.index(150, 0)).toString(), "NAME150") << "blanked before it was read again";
    EXPECT_EQ(model.cellText(150, 0), "");
    EXPECT_EQ(model.cellText(151, 0), "NAME151");
}

// Two search columns a row: each row's values and key stay its own, and
// whatever lies outside the list reads as nothing.
TEST_F(KeyedQueryModelTest, KeepsEachRowsSearchColumnsAndKey)
{
    auto s = source();
    s.keySql = QStringLiteral("SELECT ath_no, last_name, pay_code || ath_no FROM Athlete ORDER BY last_name DESC");
    s.params.clear();
    model.setSource(s);
    ASSERT_EQ(model.rowCount(), 200);
    for (const int row : {0, 1, 77, 199}) {
        const QString name = QStringLiteral("Name%1").arg(199 - row, 3, 10, QLatin1Char('0'));
        const qint64 key = keyOf(name);
        EXPECT_EQ(model.key(row), key);
        EXPECT_EQ(model.rowOfKey(key), row);
        EXPECT_EQ(model.searchValue(row, 0).toString(), name);
        EXPECT_EQ(model.searchValue(row, 1).toString(), QStringLiteral("P%1").arg(key));
        EXPECT_FALSE(model.searchValue(row, 2).isValid());
    }
    EXPECT_EQ(model.rowOfKey(-5), -1);
    EXPECT_FALSE(model.searchValue(200, 0).isValid());
    EXPECT_FALSE(model.searchValue(-1, 0).isValid());

    // Each storage class comes back as the row query's own values would.
    s.keySql = QStringLiteral("SELECT ath_no, NULL, 7, 2.5, '', x'00ff', 'Zoë' FROM Athlete ORDER BY ath_no");
    model.setSource(s);
    EXPECT_TRUE(model.searchValue(2, 0).isNull());
    EXPECT_EQ(model.searchValue(2, 1), QVariant(qlonglong(7)));
    EXPECT_EQ(model.searchValue(2, 2), QVariant(2.5));
    EXPECT_EQ(model.searchValue(2, 3), QVariant(QString()));
    EXPECT_EQ(model.searchValue(2, 4), QVariant(QByteArray("\x00\xff", 2)));
    EXPECT_EQ(model.searchValue(199, 5), QVariant(QStringLiteral("Zoë")));

    // A list of keys alone has no search columns.
    s.keySql = QStringLiteral("SELECT ath_no FROM Athlete ORDER BY ath_no");
    model.setSource(s);
    EXPECT_EQ(model.rowOfKey(model.key(3)), 3);
    EXPECT_FALSE(model.searchValue(3, 0).isValid());
    model.clear();
    EXPECT_EQ(model.rowOfKey(keyOf("Name001")), -1);
}

TEST_F(KeyedQueryModelTest, WritesTypedCellsAndTicksByKey)
{
    model.setSource(source());
    EXPECT_FALSE(model.flags(model.index(5, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(5, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(5, 0), QStringLiteral("X"))) << "not a typed column";

    ASSERT_TRUE(model.setData(model.index(5, 1), QStringLiteral("Q")));
    EXPECT_EQ(db->scalar("SELECT pay_code FROM Athlete WHERE last_name = 'Name005'").toString(), "Q");
    EXPECT_EQ(model.data(model.index(5, 1)).toString(), "Q");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Athlete WHERE pay_code = 'Q'").toInt(), 1);

    EXPECT_EQ(model.data(model.index(6, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model.data(model.index(6, 2)).isNull()) << "a tick shows no text";
    EXPECT_TRUE(model.ToggleFlag(6, 2));
    EXPECT_EQ(db->scalar("SELECT is_inactive FROM Athlete WHERE last_name = 'Name006'").toInt(), 1);
    EXPECT_EQ(model.data(model.index(6, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model.ToggleFlag(6, 2));
    EXPECT_EQ(db->scalar("SELECT is_inactive FROM Athlete WHERE last_name = 'Name006'").toInt(), 0);
    EXPECT_FALSE(model.ToggleFlag(6, 1)) << "not a check-box column";
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Athlete WHERE is_inactive <> 0").toInt(), 0);

    model.setHighlightedColumn(1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Inact");
}

TEST_F(KeyedQueryModelTest, FailuresGoThroughTheRunnerUnderTheirContexts)
{
    QStringList reported;
    reportFailuresTo(reported);

    // Writes go to a table that is not there: nothing changes on screen.
    model.setSource(source(QStringLiteral("Missing")));
    EXPECT_FALSE(model.setData(model.index(2, 1), QStringLiteral("Q")));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "P");
    EXPECT_EQ(reported, QStringList{"Grid.Write"});

    // A list whose first screen cannot be read is not taken: the rows shown stay.
    reported.clear();
    auto broken = source();
    broken.rowSql = QStringLiteral("SELECT ath_no FROM Gone WHERE ath_no IN (%1)");
    EXPECT_THROW(model.setSource(broken), DbError);
    ASSERT_EQ(model.rowCount(), 200);
    EXPECT_EQ(model.cellText(2, 0), "NAME002");

    // The rows' table gone after the list was read. A command's read is
    // reported once for the command and shows empty cells; the next command asks again.
    const auto copied = [this](const QString &table) {
        db->execute(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM Athlete").arg(table));
        auto s = source();
        s.rowSql = QStringLiteral("SELECT ath_no, last_name, pay_code, is_inactive FROM %1 WHERE ath_no IN (%2)")
                       .arg(table, QStringLiteral("%1"));
        return s;
    };
    model.setSource(copied(QStringLiteral("Copy")));
    db->execute("DROP TABLE Copy");
    EXPECT_EQ(model.cellText(100, 0), "");
    EXPECT_EQ(model.cellText(150, 0), "");
    EXPECT_EQ(reported, QStringList{"Grid.Fetch"});
    QCoreApplication::processEvents();
    EXPECT_EQ(model.cellText(100, 0), "");
    EXPECT_EQ(reported, QStringList({"Grid.Fetch", "Grid.Fetch"}));
    // Painting reports once, then asks for nothing until the list is read again.
    reported.clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.data(model.index(100, 0)).toString(), "");
        EXPECT_EQ(model.data(model.index(150, 0)).toString(), "");
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(reported, QStringList{"Grid.Fetch"});
    db->execute("CREATE TABLE Copy AS SELECT * FROM Athlete");
    model.refetch();
    EXPECT_TRUE(test::runEventsUntil([&] {
        return model.data(model.index(150, 0)).toString() == "NAME150"
            && model.data(model.index(100, 0)).toString() == "NAME100";
    }));
    EXPECT_EQ(reported, QStringList{"Grid.Fetch"});

    // Without a runner the same failures stay inside the model.
    KeyedQueryModel plain;
    plain.setColumns(model.columns());
    plain.setSource(copied(QStringLiteral("Copy2")));
    db->execute("DROP TABLE Copy2");
    EXPECT_EQ(plain.cellText(100, 0), "");
    EXPECT_EQ(plain.data(plain.index(150, 0)).toString(), "");
    QCoreApplication::processEvents();
    plain.setSource(source(QStringLiteral("Missing")));
    EXPECT_FALSE(plain.setData(plain.index(2, 1), QStringLiteral("Q")));
}

// Another connection keeps every reader out for longer than the busy
// time-out: painting (data()) and the event loop never wait for it and
// report nothing; the rows not read show blank and fill in once it is
// gone. A command's read waits and reports, once for the command.
TEST_F(KeyedQueryModelTest, ABlockKeptOutByALockFillsInOnceTheLockIsGone)
{
    const QString path = db->path();
    db.reset();
    db = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    db->setBusyTimeout(1000);
    QStringList reported;
    reportFailuresTo(reported);
    model.setSource(source());
    const QModelIndex far = model.index(150, 0);
    {
        test::OtherWorkstation other(path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        // Each step is checked for the waits for the lock it began (one
        // would last the busy time-out), not for how long it took.
        test::WaitsBegun waits;
        // Past many of the model's own tries, a few milliseconds apart.
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < kHeldAcrossTriesMs) {
            waits.step(QStringLiteral("data()"), [&] { EXPECT_EQ(model.data(far).toString(), ""); });
            waits.step(QStringLiteral("a turn of the event loop"), [] { QCoreApplication::processEvents(); });
            QThread::msleep(20);
        }
        EXPECT_EQ(waits.count(), 0) << waits.firstWaiting().toStdString() << " waited for the other connection's lock";
        EXPECT_TRUE(reported.isEmpty());
        EXPECT_EQ(model.data(model.index(3, 0)).toString(), "NAME003") << "rows read before stay";

        EXPECT_EQ(model.cellText(150, 0), "");
        EXPECT_FALSE(model.field(100, QStringLiteral("last_name")).isValid());
        EXPECT_EQ(reported, QStringList{"Grid.Fetch"});
    }
    EXPECT_TRUE(test::runEventsUntil([&] { return model.data(far).toString() == "NAME150"; }));
    EXPECT_EQ(reported, QStringList{"Grid.Fetch"});
}

// Painting's read of a block that another connection keeps out is tried
// again on its own, a few milliseconds apart and never further apart than
// the spacing's ceiling, and nothing on show is drawn again while it is
// kept out; once the other connection is done the rows are drawn with what
// they hold. The lock is held for a count of tries, not a length of time.
TEST_F(KeyedQueryModelTest, AKeptOutBlockIsTriedAgainOnItsOwnAFewMillisecondsApart)
{
    const QString path = db->path();
    db.reset();
    db = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    model.setSource(source());
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(test::runEventsUntil([&] { return model.data(model.index(0, 0)).toString() == "NAME000"; }));
    const auto *spacing = model.findChild<QTimer *>(QStringLiteral("keptOutRetry"));
    ASSERT_NE(spacing, nullptr);

    // Every run of the block query is a try; the wait the model set for the
    // try before it is what its timer waited.
    struct Tries
    {
        const QTimer *spacing;
        int count = 0;
        std::vector<int> waits;
    } tries{spacing, 0, {}};
    const auto counting = [](unsigned, void *context, void *, void *sql) {
        auto *t = static_cast<Tries *>(context);
        if (!QByteArray(static_cast<const char *>(sql)).contains("WHERE ath_no IN ("))
            return 0;
        if (t->count++ > 0 && !t->spacing->isActive())
            t->waits.push_back(t->spacing->interval());
        return 0;
    };
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, counting, &tries);
    const std::shared_ptr<void> untrace(nullptr,
                                        [this](void *) { sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr); });
    test::EventCount paints(QEvent::Paint);
    view.viewport()->installEventFilter(&paints);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    constexpr int kTriesHeld = 60;
    {
        test::OtherWorkstation other(path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        view.scrollTo(model.index(150, 0));
        ASSERT_TRUE(test::runEventsUntil([&] { return tries.count > 0; })) << "the rows on show asked for nothing";
        const int paintsBefore = paints.count;
        // The give-up only ends a run that fails: at the spacing's ceiling
        // the tries take under a second.
        EXPECT_TRUE(test::runEventsUntil([&] { return tries.count > kTriesHeld; }, 20000)) << tries.count << " tries";
        EXPECT_FALSE(model.loadedField(150, QStringLiteral("last_name")).isValid());
        EXPECT_EQ(changed.count(), 0) << "the rows on show were drawn again while the block was kept out";
        EXPECT_LE(paints.count - paintsBefore, 2) << "the list was painted again while the block was kept out";
        ASSERT_FALSE(tries.waits.empty());
        const int ceilingMs =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(db::LockRetry::kCeiling).count());
        const auto [shortest, longest] = std::minmax_element(tries.waits.cbegin(), tries.waits.cend());
        EXPECT_GE(*shortest, 1);
        EXPECT_LE(*longest, ceilingMs) << "tries further apart than the spacing's ceiling";
    }
    changed.clear();
    const int paintsHeld = paints.count;
    ASSERT_TRUE(test::runEventsUntil([&] { return model.loadedField(150, QStringLiteral("last_name")).isValid(); }));
    EXPECT_EQ(model.loadedField(150, QStringLiteral("last_name")).toString(), "Name150");
    ASSERT_GE(changed.count(), 1) << "the rows were not drawn again once the block was read";
    const auto first = changed.first().at(0).value<QModelIndex>();
    const auto last = changed.first().at(1).value<QModelIndex>();
    EXPECT_TRUE(first.row() <= 150 && last.row() >= 150) << first.row() << "-" << last.row();
    EXPECT_TRUE(test::runEventsUntil([&] { return paints.count > paintsHeld; })) << "not painted once read";
    EXPECT_EQ(model.data(model.index(150, 0)).toString(), "NAME150");
}

// A read in the background: the list is empty until the loop runs (or
// settle() is called), the rows of the first screen come with the keys, a
// write that follows the read shows its value in the rows while it goes on,
// and a failure of either is reported under the read's context: a failed read
// leaves the list empty, a failed write leaves it whole as stored.
TEST_F(KeyedQueryModelTest, ReadsInTheBackgroundAndShowsTheRowsWhenTheLoopRuns)
{
    g_testerMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectTesterMessages);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QStringList reported;
    reportFailuresTo(reported);
    int settled = 0;
    QObject::connect(&model, &KeyedQueryModel::settled, [&] { ++settled; });
    db::Database *club = db.get();
    const auto inactive = [&](const QString &name) {
        return db->scalar("SELECT is_inactive FROM Athlete WHERE last_name = ?", {name}).toInt();
    };

    // The write (clearing a flag) is held until the rows are on show.
    db->execute("UPDATE Athlete SET is_inactive = 1 WHERE last_name IN ('Name001', 'Name150')");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto written = std::make_shared<std::atomic<bool>>(false);
    model.setSourceInBackground(source(), QStringLiteral("Grid.Open"),
                                {[club, released, written] {
                                     // A bound wait: a list that reads the table here fails rather than hangs.
                                     released.wait_for(std::chrono::seconds(5));
                                     club->execute("UPDATE Athlete SET is_inactive = 0 WHERE is_inactive <> 0");
                                     *written = true;
                                 },
                                 QStringLiteral("IS_INACTIVE"), 0});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.isReading());
    EXPECT_TRUE(test::runEventsUntil([&] { return settled > 0; }));
    EXPECT_EQ(settled, 1);
    EXPECT_FALSE(model.isReading());
    ASSERT_EQ(model.rowCount(), 200);
    EXPECT_EQ(model.cellText(1, 0), "NAME001");
    EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(model.blocksFetched(), 1);
    EXPECT_FALSE(*written); // the first screen did not wait for the write
    release.set_value();
    // A tick waits for the write, then writes over it.
    EXPECT_TRUE(model.ToggleFlag(1, 2));
    EXPECT_EQ(inactive("Name001"), 1);
    EXPECT_EQ(inactive("Name150"), 0);
    // Rows read after the write show what is stored, the new tick with them.
    EXPECT_EQ(model.field(150, QStringLiteral("is_inactive")).toInt(), 0);
    EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    db->execute("UPDATE Athlete SET is_inactive = 1 WHERE last_name = 'Name180'");
    model.refetch();
    EXPECT_TRUE(test::runEventsUntil(
        [&] { return model.data(model.index(180, 2), Qt::CheckStateRole).toInt() == int(Qt::Checked); }));
    EXPECT_TRUE(reported.isEmpty());

    // settle() shows the rows at once; a write waits for the read first.
    model.setSourceInBackground(source(), QStringLiteral("Grid.Open"));
    EXPECT_TRUE(model.ToggleFlag(0, 2));
    EXPECT_EQ(model.rowCount(), 200);
    EXPECT_EQ(inactive("Name000"), 1);
    EXPECT_EQ(settled, 2);
    QCoreApplication::processEvents(); // the read's own notice finds nothing more to do
    EXPECT_EQ(settled, 2);

    // A failing write: the failure is reported, and the list read stays,
    // its rows showing what is stored rather than what the write was to leave.
    model.setSourceInBackground(source(), QStringLiteral("Grid.Open"),
                                {[club] { club->execute("UPDATE Gone SET x = 1"); }, QStringLiteral("is_inactive"), 0});
    EXPECT_TRUE(test::runEventsUntil([&] { return !model.isReading(); }));
    model.settle();
    EXPECT_EQ(reported, QStringList{"Grid.Open"});
    ASSERT_EQ(model.rowCount(), 200);
    EXPECT_FALSE(model.readFailed());
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(model.index(2, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(model.field(180, QStringLiteral("is_inactive")).toInt(), 1);

    // A failing read: reported once, nothing listed, and nothing written after it.
    KeyedQueryModel::Source broken = source();
    broken.keySql = QStringLiteral("SELECT ath_no FROM Gone");
    for (const bool loopFirst : {true, false}) {
        reported.clear();
        model.setSourceInBackground(
            broken, QStringLiteral("Grid.Open"),
            {[club] { club->execute("UPDATE Athlete SET is_inactive = 0"); }, QStringLiteral("is_inactive"), 0});
        if (loopFirst) {
            EXPECT_TRUE(test::runEventsUntil([&] { return !model.isReading(); }));
        }
        model.settle();
        QCoreApplication::processEvents();
        EXPECT_EQ(reported, QStringList{"Grid.Open"});
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_TRUE(model.readFailed());
        EXPECT_EQ(inactive("Name000"), 1);
    }
    model.setSourceInBackground(source(), QStringLiteral("Grid.Open"));
    model.settle();
    EXPECT_FALSE(model.readFailed());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_testerMessages.isEmpty()) << g_testerMessages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace zt
