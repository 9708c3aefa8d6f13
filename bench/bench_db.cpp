// Times the database layer beside raw SQLite doing the same work, and prints
// the ratio of each pair (goal: at most 1.5). Run by hand:
//   build-dir/bench/bench_db [--benchmark_filter=...]
#include "bench_support.h"
#include "club_rows.h"
#include "club_tables.h"

#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace zt;

namespace {

// Both the length of the shared row list and the item count each insert benchmark reports, so the
// reported rates follow if it is changed.
constexpr int InsertRows = 50000;

// Made on first use and kept until the process exits, when QTemporaryDir removes the folder and
// the databases in it.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The counter rises before it is used, giving bench-1.zdb, then bench-2.zdb, so no two insert
// iterations share a file and each starts from an empty table.
QString freshPath()
{
    static int n = 0;
    return workDir().filePath(QStringLiteral("bench-%1.zdb").arg(++n));
}

// Chosen by position: if the list is reordered, the insert benchmarks create some other table
// while InsertSql still names Transaction.
db::TableDef postingDef()
{
    return bench::clubTableDefs().at(2);
}

// The same rows for every contender: as the program's callers hold them
// (QVariant) and as a hand-written loop would (plain values).
struct PlainPosting
{
    // Text is held ready as UTF-8 and amounts as the raw integers of Money, so the raw loop binds
    // them without converting anything while the clock runs.
    qint64 familyNo;
    QByteArray postingDate, abbr, description, enteredDate;
    qint64 tax, debit, credit;
    int include;
};

// Built once and then shared. The number passed to posting cycles from 1 to 1000: i = 999 gives
// 1000 and i = 1000 gives 1 again, so 50,000 rows use each number 50 times.
const QList<QVariantList> &variantRows()
{
    static const QList<QVariantList> rows = [] {
        bench::ClubRows maker(7);
        QList<QVariantList> out;
        for (int i = 0; i < InsertRows; ++i)
            out << maker.posting(1 + i % 1000);
        return out;
    }();
    return rows;
}

// Derived from variantRows, so both sides insert equal values. The initializers follow the field
// order of PlainPosting, not the column order: the entered date, r[7], comes before the amounts in
// r[4] to r[6].
const std::vector<PlainPosting> &plainRows()
{
    static const std::vector<PlainPosting> rows = [] {
        std::vector<PlainPosting> out;
        for (const QVariantList &r : variantRows())
            out.push_back({r[0].toLongLong(), db::dateToText(r[1].toDate()).toUtf8(), r[2].toString().toUtf8(),
                           r[3].toString().toUtf8(), db::dateTimeToText(r[7].toDateTime()).toUtf8(),
                           r[4].value<Money>().raw(), r[5].value<Money>().raw(), r[6].value<Money>().raw(),
                           r[8].toBool() ? 1 : 0});
        return out;
    }();
    return rows;
}

// The column order here must match both the element order of the variant rows, which are bound as
// a whole list, and the parameter numbers 1 to 9 in rawInsert.
const char *InsertSql =
    "INSERT INTO \"Transaction\"(family_no, posting_date, trans_abbr, trans_description, "
    "tax_amount, debit_amount, credit_amount, entered_date, yes_include) VALUES (?,?,?,?,?,?,?,?,?)";

// Ends the process on failure, so no timing comes from a half-done run. Call it straight after the
// SQLite call, since the message is the connection's latest error.
void check(int rc, sqlite3 *h)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(h));
        std::abort();
    }
}

// One transaction and one prepared statement serve all rows, matching the shape of the layer's
// loop.
void rawInsert(sqlite3 *h)
{
    check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h);
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(h, InsertSql, -1, &s, nullptr), h);
    for (const PlainPosting &p : plainRows()) {
        sqlite3_bind_int64(s, 1, p.familyNo);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. The bytes must
        // outlive the step, which they do because the plain rows are static and not changed after
        // they are built.
        sqlite3_bind_text(s, 2, p.postingDate.constData(), int(p.postingDate.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 3, p.abbr.constData(), int(p.abbr.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 4, p.description.constData(), int(p.description.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 5, p.tax);
        sqlite3_bind_int64(s, 6, p.debit);
        sqlite3_bind_int64(s, 7, p.credit);
        sqlite3_bind_text(s, 8, p.enteredDate.constData(), int(p.enteredDate.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 9, p.include);
        check(sqlite3_step(s), h);
        // A stepped statement must be reset before its parameters can be bound again for the next
        // row.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
}

void BM_BulkInsert_Layer(benchmark::State &state)
{
    // Builds the shared rows before the loop; otherwise the first timed iteration would also pay
    // for making them.
    variantRows();
    for (auto _ : state) {
        // Creating the file and its table is left out of the time. The database is local to the
        // iteration, so closing it falls after timing resumes, here and in the raw benchmarks.
        state.PauseTiming();
        db::Database db = db::Database::create(freshPath());
        db::createTable(db, postingDef());
        state.ResumeTiming();
        db::Transaction tx(db);
        db::Statement ins(db, QString::fromLatin1(InsertSql));
        for (const QVariantList &r : variantRows())
            ins.bindAll(r).execute();
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * InsertRows);
}

void BM_BulkInsert_Raw(benchmark::State &state)
{
    plainRows();
    for (auto _ : state) {
        state.PauseTiming();
        db::Database db = db::Database::create(freshPath());
        db::createTable(db, postingDef());
        state.ResumeTiming();
        rawInsert(db.handle());
    }
    state.SetItemsProcessed(state.iterations() * InsertRows);
}

// The same table and indexes without the Text(n) size checks: the price of
// enforcing the sizes in the file itself.
void BM_BulkInsert_RawNoSizeChecks(benchmark::State &state)
{
    plainRows();
    for (auto _ : state) {
        state.PauseTiming();
        db::Database db = db::Database::create(freshPath());
        // A copy belonging to this iteration, so the changed field types don't reach the other
        // insert benchmarks.
        db::TableDef def = postingDef();
        for (db::FieldDef &f : def.fields)
            if (f.type == db::JetType::Text)
                f.type = db::JetType::Memo;
        db::createTable(db, def);
        state.ResumeTiming();
        rawInsert(db.handle());
    }
    state.SetItemsProcessed(state.iterations() * InsertRows);
}

// Filled on the first call and shared by both walks. The filling connection closes when the lambda
// returns, before a walk opens the file exclusively.
const QString &walkDbPath()
{
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("walk.zdb"));
        db::Database db = db::Database::create(p);
        bench::createClubTables(db);
        bench::ClubSize size;
        size.accounts = 1000;
        size.athletesPerAccount = 2;
        size.postingsPerAccount = 100;
        bench::fillClub(db, size, 3);
        return p;
    }();
    return path;
}

void BM_IndexedWalk_Layer(benchmark::State &state)
{
    db::Database db(walkDbPath(), db::OpenMode::Exclusive);
    qint64 rows = 0;
    for (auto _ : state) {
        qint64 sum = 0;
        int n = 0;
        // Opened inside the timed loop, as the raw walk prepares its statement there, so both pay
        // for setup on every pass.
        db::TableCursor c(db, QStringLiteral("Transaction"), QStringLiteral("familynodate"));
        for (; !c.eof(); c.moveNext(), ++n) {
            sum += c.int64(QStringLiteral("family_no")) + c.money(QStringLiteral("debit_amount")).raw();
            sum += c.text(QStringLiteral("trans_abbr")).size();
        }
        benchmark::DoNotOptimize(sum);
        rows += n;
    }
    state.SetItemsProcessed(rows);
}

void BM_IndexedWalk_Raw(benchmark::State &state)
{
    db::Database db(walkDbPath(), db::OpenMode::Exclusive);
    sqlite3 *h = db.handle();
    qint64 rows = 0;
    for (auto _ : state) {
        qint64 sum = 0;
        int n = 0;
        sqlite3_stmt *s = nullptr;
        // The rowid settles the order of postings with the same account and date.
        check(sqlite3_prepare_v2(h, "SELECT rowid, * FROM \"Transaction\" ORDER BY family_no, posting_date, rowid", -1,
                                 &s, nullptr),
              h);
        for (; sqlite3_step(s) == SQLITE_ROW; ++n) {
            sum += sqlite3_column_int64(s, 1) + sqlite3_column_int64(s, 7);
            // The text is fetched before its byte count, so the count belongs to the UTF-8 form.
            // Building a QString below charges the raw side for that conversion too.
            const unsigned char *t = sqlite3_column_text(s, 3);
            sum += QString::fromUtf8(reinterpret_cast<const char *>(t), sqlite3_column_bytes(s, 3)).size();
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(sum);
        // Added up over all passes, because SetItemsProcessed expects the total for the run and
        // not a count per iteration.
        rows += n;
    }
    state.SetItemsProcessed(rows);
}

// A fixed number of iterations per repetition keeps a round short; the
// ratios come from the medians of the repetitions.
BENCHMARK(BM_BulkInsert_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BulkInsert_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BulkInsert_RawNoSizeChecks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IndexedWalk_Layer)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_IndexedWalk_Raw)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// The rounds must finish before any median is read, since the reporter gathers its timings while
// they run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zt::bench::initialize(argc, argv);
    zt::bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\n");
    using zt::bench::printRatio;
    printRatio("bulk insert", reporter.median("BM_BulkInsert_Layer"), reporter.median("BM_BulkInsert_Raw"),
               zt::bench::kGoal);
    printRatio("indexed walk", reporter.median("BM_IndexedWalk_Layer"), reporter.median("BM_IndexedWalk_Raw"),
               zt::bench::kGoal);
    // Both sides raw: what the size checks cost, not a ratio held to a goal.
    const zt::bench::Timing with = reporter.median("BM_BulkInsert_Raw"),
                            without = reporter.median("BM_BulkInsert_RawNoSizeChecks");
    // A benchmark filter can leave either one out, so the line is printed only when both have
    // timings.
    if (with.valid() && without.valid())
        std::printf("raw insert with size checks %.2f ms CPU, without %.2f ms CPU (no goal)\n", with.cpuMs,
                    without.cpuMs);
    benchmark::Shutdown();
    return 0;
}
