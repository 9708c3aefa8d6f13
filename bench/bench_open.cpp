// Opening a large club as the program does after the log-in: the open with
// its table check, then the settings load (code lists, club and workstation
// settings, favourite filter) and the recomputation of every athlete's age;
// beside raw SQLite reading the same rows and writing the same ages. Prints
// both times and the ratio. Run by hand:
//   build-dir/bench/bench_open [--club=PATH.zdb] [--benchmark_filter=...]
// Without --club a club of make_club's default size is written first.
#include "bench_support.h"
#include "real_club.h"

#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "platform/ui/scripted_prompter.h"
#include "schema/system_db.h"
#include "shell/connection.h"
#include "shell/globals.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

using namespace zt;

namespace {

QString g_club;

void check(int rc, sqlite3 *h)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(h));
}

void BM_OpenAndLoad_Program(benchmark::State &state)
{
    qint64 athletes = 0;
    for (auto _ : state) {
        gDBPath = g_club;
        gSingleUser = true;
        if (!OpenLocalDB()) {
            state.SkipWithError("the club database did not open");
            return;
        }
        LoadDatabaseSettings();
        athletes += gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM AthleteZT WHERE birth_date IS NOT NULL"))
                        .toLongLong();
        CloseCurrentDB();
    }
    state.SetItemsProcessed(athletes);
}

// Reads every row of a statement, touching each column as text.
qint64 readAll(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(h, sql, -1, &s, nullptr), h);
    qint64 sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                     sqlite3_column_bytes(s, c))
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

void BM_OpenAndLoad_Raw(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(g_club);
    const QByteArray sysPath = QFile::encodeName(gSysDB->path());
    qint64 athletes = 0;
    for (auto _ : state) {
        sqlite3 *h = nullptr;
        check(sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h);
        qint64 sum = 0;
        // The table list, the code lists and the club's settings row.
        sum += readAll(h, "SELECT name FROM sqlite_master WHERE type = 'table'");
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
            check(sqlite3_open_v2(sysPath.constData(), &sys, SQLITE_OPEN_READONLY, nullptr), sys);
            sum += readAll(sys, "SELECT * FROM LocalOptions LIMIT 1");
            sqlite3_close(sys);
        }
        // Every athlete's age, written in one transaction.
        const QDate today = QDate::currentDate();
        check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h);
        sqlite3_stmt *read = nullptr;
        sqlite3_stmt *write = nullptr;
        check(sqlite3_prepare_v2(h, "SELECT ath_no, birth_date FROM AthleteZT WHERE birth_date IS NOT NULL", -1,
                                 &read, nullptr),
              h);
        check(sqlite3_prepare_v2(h, "UPDATE AthleteZT SET ath_Age = ? WHERE ath_no = ?", -1, &write, nullptr), h);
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
            sqlite3_bind_int(write, 1, ageOn(birth, today));
            sqlite3_bind_int64(write, 2, sqlite3_column_int64(read, 0));
            check(sqlite3_step(write), h);
            sqlite3_reset(write);
            ++athletes;
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
        sqlite3_close(h);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(athletes);
}

BENCHMARK(BM_OpenAndLoad_Program)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_OpenAndLoad_Raw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Our own option first; the rest belongs to the benchmark library.
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, g_club);
    int restCount = int(rest.size());
    QApplication app(restCount, rest.data());
    benchmark::Initialize(&restCount, rest.data());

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
        gSysDB = std::make_unique<db::Database>(db::Database::create(work.filePath(QStringLiteral("sys.db"))));
        if (!CreateSysLocalOptionsTable(*gSysDB))
            throw std::runtime_error("no workstation settings table");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_open: %s\n", e.what());
        return 1;
    }
    gDBPath.clear();

    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.times.count("BM_OpenAndLoad_Program") && reporter.times.count("BM_OpenAndLoad_Raw")) {
        const double a = reporter.times["BM_OpenAndLoad_Program"];
        const double b = reporter.times["BM_OpenAndLoad_Raw"];
        std::printf("\nopen, table check, settings, code lists, ages: program %.1f ms, raw SQLite %.1f ms, "
                    "ratio %.2f\n",
                    a, b, a / b);
    }
    if (!prompts.shown().isEmpty())
        std::fprintf(stderr, "bench_open: a message box was shown: %s\n", qPrintable(prompts.shown().first().text));
    ui::setPrompter(nullptr);
    gSysDB.reset();
    benchmark::Shutdown();
    return prompts.shown().isEmpty() ? 0 : 1;
}
