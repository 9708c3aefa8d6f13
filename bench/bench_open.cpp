// Opening a large club as the program does after the log-in: the open with
// its table check, then the settings load (code lists, club and workstation
// settings, favourite filter) and the recomputation of every athlete's age
// (writing those that changed); beside raw SQLite with the program's pragmas
// reading the same rows and writing the same ages, and once more with
// SQLite's defaults. Prints the ratio of the medians of five runs (goal: at most 1.5).
// Run by hand, with TZ unset as on a desktop:
//   env -u TZ build-dir/bench/bench_open [--club=PATH.zdb] [--benchmark_filter=...]
// Without --club a club of make_club's default size is written first.
#include "bench_support.h"
#include "raw_sqlite.h"
#include "real_club.h"

#include "core/connections.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/system_db.h"
#include "shell/ui/connection.h"
#include "shell/ui/startup.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace zt;

namespace {

QString g_club;

void check(int rc, sqlite3 *h)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(h));
}

qint64 g_athletes = 0; // with a birth date, counted once before the runs

void BM_OpenAndLoad_Program(benchmark::State &state)
{
    for (auto _ : state) {
        gDBPath = g_club;
        gSingleUser = true;
        if (!OpenLocalDB()) {
            state.SkipWithError("the club database did not open");
            return;
        }
        LoadDatabaseSettings();
        CloseCurrentDB();
    }
    state.SetItemsProcessed(state.iterations() * g_athletes);
}

// Reads every row of a statement, touching each column as text.
qint64 readAll(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(h, sql, -1, &s, nullptr), h);
    qint64 sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            sum +=
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c))
                    .size();
    }
    sqlite3_finalize(s);
    return sum;
}

int ageOn(const QDate &birth, const QDate &today)
{
    int age = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --age;
    return age;
}

// The pragmas of the program's single-user connection to the club, so that
// the two sides differ only by the program's own work: the same journal and
// syncing, the same page cache (each page read into a cache that has not
// filled up yet costs fresh memory) and the same locking.
const char *const ProgramPragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                                   "PRAGMA cache_size=-65536; PRAGMA locking_mode=EXCLUSIVE";

// The tables the program's table check looks for on every open.
const char *const kClubTables[] = {"AGEGROUPS",
                                   "ATHLETEZT",
                                   "CHKACCOUNT",
                                   "CHKTRANS",
                                   "CHKSPLITTRAN",
                                   "CHKCATEGORIES",
                                   "CHKSUBCATEGORIES",
                                   "CHKMEMORIZEDTRAN",
                                   "CHKEMPLOYEELIST",
                                   "CHKPAYROLLPERCENTAGES",
                                   "DESCRIPTIONS",
                                   "FAMILY",
                                   "FAVORITES",
                                   "GROUPCODES",
                                   "GROUPPAYCODES",
                                   "HISTORY",
                                   "CLOSEOUTHISTORY",
                                   "INVOICECODES",
                                   "INVOICEMSG",
                                   "INVOICEEMAILMSG",
                                   "INVOICESPLITTRAN",
                                   "INVOICESUBCATEGORIES",
                                   "ITEMCODES",
                                   "OPTIONS",
                                   "POOLCODES",
                                   "SPECIALPAYCODES",
                                   "TRANEDIT",
                                   "TRANSACTION",
                                   "TEAM"};

void openAndLoadRaw(benchmark::State &state, const char *pragmas)
{
    const QByteArray path = QFile::encodeName(g_club);
    const QByteArray sysPath = QFile::encodeName(gSysDB->path());
    qint64 athletes = 0;
    for (auto _ : state) {
        sqlite3 *h = nullptr;
        check(sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE | bench::kProgramOpenFlags, nullptr), h);
        if (pragmas)
            check(sqlite3_exec(h, pragmas, nullptr, nullptr, nullptr), h);
        qint64 sum = 0;
        // The table list (is it a club?), then the table check: each of the
        // club's tables looked for by name, whatever its case.
        sum += readAll(h, "SELECT name FROM sqlite_master WHERE type = 'table'");
        {
            sqlite3_stmt *exists = nullptr;
            check(sqlite3_prepare_v2(h, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                                     -1, &exists, nullptr),
                  h);
            for (const char *table : kClubTables) {
                sqlite3_bind_text(exists, 1, table, -1, SQLITE_STATIC);
                if (sqlite3_step(exists) != SQLITE_ROW)
                    throw std::runtime_error(std::string("no table ") + table);
                sqlite3_reset(exists);
            }
            sqlite3_finalize(exists);
        }
        // The code lists and the club's settings row.
        sum += readAll(h, "SELECT * FROM GroupCodes ORDER BY \"TYPE\", ABBR");
        sum += readAll(h, "SELECT * FROM PoolCodes ORDER BY pool_abbr");
        sum += readAll(h, "SELECT * FROM SpecialPayCodes ORDER BY pay_code");
        sum += readAll(h, "SELECT * FROM InvoiceCodes ORDER BY row_no");
        sum += readAll(h, "SELECT * FROM InvoiceSubCategories ORDER BY invsub_desc");
        sum += readAll(h, "SELECT * FROM ChkCategories");
        sum += readAll(h, "SELECT * FROM ChkSubCategories");
        sum += readAll(h, "SELECT * FROM ChkAccount");
        sum += readAll(h, "SELECT * FROM OPTIONS LIMIT 1");
        {
            sqlite3 *sys = nullptr;
            check(sqlite3_open_v2(sysPath.constData(), &sys, SQLITE_OPEN_READONLY | bench::kProgramOpenFlags, nullptr),
                  sys);
            sum += readAll(sys, "SELECT * FROM LocalOptions LIMIT 1");
            sqlite3_close(sys);
        }
        // Every athlete's age, in one transaction; only the ages that differ
        // from the stored ones are written.
        const QDate today = QDate::currentDate();
        check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h);
        sqlite3_stmt *read = nullptr;
        sqlite3_stmt *write = nullptr;
        check(sqlite3_prepare_v2(h, "SELECT ath_no, birth_date, ath_Age FROM AthleteZT WHERE birth_date IS NOT NULL",
                                 -1, &read, nullptr),
              h);
        check(sqlite3_prepare_v2(h, "UPDATE AthleteZT SET ath_Age = ? WHERE ath_no = ?", -1, &write, nullptr), h);
        std::vector<std::pair<sqlite3_int64, int>> changed;
        while (sqlite3_step(read) == SQLITE_ROW) {
            // "YYYY-MM-DD ..." read by hand, as a hand-written loop would.
            const unsigned char *t = sqlite3_column_text(read, 1);
            const auto num = [t](int from, int len) {
                int v = 0;
                for (int i = from; i < from + len; ++i)
                    v = v * 10 + (t[i] - '0');
                return v;
            };
            const QDate birth(num(0, 4), num(5, 2), num(8, 2));
            const int age = ageOn(birth, today);
            if (sqlite3_column_type(read, 2) == SQLITE_NULL || sqlite3_column_int64(read, 2) != age)
                changed.emplace_back(sqlite3_column_int64(read, 0), age);
            ++athletes;
        }
        for (const auto &[athNo, age] : changed) {
            sqlite3_bind_int(write, 1, age);
            sqlite3_bind_int64(write, 2, athNo);
            check(sqlite3_step(write), h);
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
        sqlite3_close(h);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(athletes);
}

void BM_OpenAndLoad_Raw(benchmark::State &state)
{
    openAndLoadRaw(state, ProgramPragmas);
}

// SQLite's own defaults (a 2 MB cache, normal locking), for comparison.
void BM_OpenAndLoad_RawDefaults(benchmark::State &state)
{
    openAndLoadRaw(state, nullptr);
}

BENCHMARK(BM_OpenAndLoad_Program)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAndLoad_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAndLoad_RawDefaults)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Our own option first; the rest belongs to the benchmark library.
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, g_club);
    int restCount = int(rest.size());
    QApplication app(restCount, rest.data());
    zt::bench::initialize(restCount, rest.data());

    // Any message box would be a failure of the run, never a wait for a click.
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);

    QTemporaryDir work;
    try {
        if (g_club.isEmpty()) {
            g_club = work.filePath(QStringLiteral("BigClub.zdb"));
            std::printf("writing a large club to %s ...\n", qPrintable(g_club));
            const bench::RealClubCounts n = bench::makeRealClub(g_club, bench::RealClubSize{});
            std::printf("%lld accounts, %lld athletes, %lld postings\n", static_cast<long long>(n.accounts),
                        static_cast<long long>(n.athletes), static_cast<long long>(n.transactions + n.history));
        }
        // Shared, as the program opens it: the raw side reads it beside.
        gSysDB = std::make_unique<db::Database>(
            db::Database::create(work.filePath(QStringLiteral("sys.db")), db::OpenMode::Shared));
        if (!CreateSysLocalOptionsTable(*gSysDB))
            throw std::runtime_error("no workstation settings table");
        db::Database club(g_club, db::OpenMode::Shared);
        g_athletes =
            club.scalar(QStringLiteral("SELECT COUNT(*) FROM AthleteZT WHERE birth_date IS NOT NULL")).toLongLong();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_open: %s\n", e.what());
        return 1;
    }
    // One untimed open first brings every stored age up to today's, so that
    // no timed run is the one that writes them: with the runs of the two
    // sides shuffled, that would be whichever side happened to run first.
    gDBPath = g_club;
    gSingleUser = true;
    if (!OpenLocalDB()) {
        std::fprintf(stderr, "bench_open: the club database did not open\n");
        return 1;
    }
    LoadDatabaseSettings();
    CloseCurrentDB();
    gDBPath.clear();

    zt::bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\nTZ %s\n", qEnvironmentVariableIsSet("TZ") ? "set" : "unset");
    zt::bench::printRatio("open, table check, settings, code lists, ages", reporter.median("BM_OpenAndLoad_Program"),
                          reporter.median("BM_OpenAndLoad_Raw"), zt::bench::kGoal);
    const zt::bench::Timing defaults = reporter.median("BM_OpenAndLoad_RawDefaults");
    if (defaults.valid())
        std::printf("raw SQLite with its default pragmas: %.2f ms (CPU %.2f ms), no goal\n", defaults.wallMs,
                    defaults.cpuMs);
    if (!prompts.shown().isEmpty())
        std::fprintf(stderr, "bench_open: a message box was shown: %s\n", qPrintable(prompts.shown().first().text));
    ui::setPrompter(nullptr);
    gSysDB.reset();
    benchmark::Shutdown();
    return prompts.shown().isEmpty() ? 0 : 1;
}
