// Times a standard billing run (fees by rank within the account) over every
// account of the large club that make_club writes: building the posting list
// alone, and building and posting it (one transaction row per athlete and the
// balance updates; the ticks stay as they are), beside raw SQLite doing the
// same reads, inserts and updates in one transaction. Prints the ratio (goal:
// at most 1.5) and the time to build the posting list. Also times the
// billing window's opening (every tick cleared, the account list read and
// its first screen painted) beside raw SQLite clearing the same ticks and
// reading the same account list: the later openings, with the club's pages
// in the connection's cache, and the first opening, each side on a newly
// opened connection with the club file's pages dropped from the system's
// cache. Run by hand:
//   build-dir/bench/bench_billing [--club=file.zdb] [--benchmark_filter=...]
// With --club the file is copied first: the benchmark writes to its copy.
#include "bench_support.h"
#include "billing/billing_runs.h"
#include "billing/ui/zudur_window.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/session_state.h"
#include "first_paint.h"
#include "main_window_shown.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/banded_style.h"
#include "read_probe.h"
#include "real_club.h"
#include "shell/code_lists.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <vector>

using namespace zt;

namespace {

const QDate PostingDay(2025, 8, 1);
const char *const PostingDayText = "2025-08-01 00:00:00";

QString g_source;
QTemporaryDir *g_work = nullptr;
// The club is the program's club connection, as the windows find it.
std::unique_ptr<db::Database> &g_club = gDataDB;
qint64 g_athletes = 0;
QString g_code;

db::Database &club()
{
    return *g_club;
}

billing::RunInputs runInputs()
{
    billing::RunInputs in;
    in.style = billing::PostStyle::Standard;
    in.list.activeChoice = 2;
    in.list.userSlot = 1;
    in.code = g_code;
    in.postingDate = PostingDay;
    in.postingDateText = QStringLiteral("8/1/2025");
    in.description = QStringLiteral("Monthly dues");
    in.ignoreSubgroups = true;
    return in;
}

QString clubPath()
{
    return g_work->filePath(QStringLiteral("BigClub.zdb"));
}

// The club opened as the program opens it.
void openConnection()
{
    g_club = std::make_unique<db::Database>(clubPath(), db::OpenMode::Exclusive);
    g_club->setPageCache(db::ClubPageCacheKiB);
}

// The club connection closed and opened anew, with the file's pages
// dropped from the system's cache as well (they are all written back by
// then): the next read finds nothing cached, as the first opening of a
// window after the program's start does.
void reconnectCold()
{
    g_club.reset();
    const int fd = ::open(QFile::encodeName(clubPath()).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    openConnection();
}

bool openClub()
{
    const QString path = clubPath();
    if (g_source.isEmpty()) {
        std::printf("writing a large club to %s ...\n", qPrintable(path));
        const bench::RealClubCounts n = bench::makeRealClub(path, bench::RealClubSize{});
        std::printf("%lld accounts, %lld athletes\n", static_cast<long long>(n.accounts),
                    static_cast<long long>(n.athletes));
    } else if (!QFile::copy(g_source, path)) {
        std::fprintf(stderr, "bench_billing: cannot copy %s\n", qPrintable(g_source));
        return false;
    }
    openConnection();
    LoadCodeLists(*g_club);
    gUserRow = 0;
    g_code = GetInvoiceAbbr(1);
    // Every athlete billed by its group's standard fees, every group priced.
    db::Transaction tx(*g_club);
    g_club->execute(QStringLiteral("UPDATE athletezt SET pay_code = 'STD', is_inactive = 0"));
    g_club->execute(QStringLiteral("DELETE FROM GroupPayCodes"));
    g_club->execute(QStringLiteral("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr, std_1, std_2, std_3, std_4, "
                                   "std_5) SELECT DISTINCT COALESCE(group_abbr, ''), ' ', 1000000, 800000, 600000, "
                                   "500000, 400000 FROM athletezt"));
    tx.commit();
    g_athletes = g_club
                     ->scalar(QStringLiteral("SELECT COUNT(*) FROM athletezt a JOIN Family f "
                                             "ON f.family_no = a.family_no WHERE f.family_no <> 0"))
                     .toLongLong();
    return g_athletes > 0;
}

// Puts back what a round changed: its postings gone with the balance they
// added, and every account ticked again.
void resetRound(db::Database &d)
{
    db::Transaction tx(d);
    d.execute(
        QStringLiteral("UPDATE Family SET curbal_1 = COALESCE(curbal_1, 0) - (SELECT COALESCE(SUM(t.debit_amount), 0) "
                       "FROM \"Transaction\" t WHERE t.family_no = Family.family_no AND t.posting_date = ?)"),
        {PostingDay});
    d.execute(QStringLiteral("DELETE FROM \"Transaction\" WHERE posting_date = ?"), {PostingDay});
    d.execute(QStringLiteral("UPDATE Family SET IsSelected_1 = 1"));
    tx.commit();
}

void BM_BuildList_Layer(benchmark::State &state)
{
    db::Database &d = club();
    resetRound(d);
    const billing::RunInputs in = runInputs();
    for (auto _ : state) {
        const billing::BuiltRun run = billing::BuildRun(d, in, QDateTime(PostingDay, QTime(12, 0)));
        if (run.lineCount() != g_athletes)
            state.SkipWithError("not every athlete got a line");
    }
    state.SetItemsProcessed(state.iterations() * g_athletes);
}

void BM_Billing_Layer(benchmark::State &state)
{
    db::Database &d = club();
    const billing::RunInputs in = runInputs();
    for (auto _ : state) {
        state.PauseTiming();
        resetRound(d);
        state.ResumeTiming();
        const billing::BuiltRun run = billing::BuildRun(d, in, QDateTime(PostingDay, QTime(12, 0)));
        if (billing::PostRun(d, in, run, PostingDay) != g_athletes)
            state.SkipWithError("not every athlete was posted");
    }
    state.SetItemsProcessed(state.iterations() * g_athletes);
}

// The longest a read at another workstation was refused during each
// billing run and posting (read_probe.h), in ms: the posting is one
// transaction, which a run made again would repeat.
std::vector<qint64> g_billingRefusedMs;

// The run and posting of BM_Billing_Layer on a shared open of the club, as
// a workstation opens it, while another workstation reads every 50 ms.
void BM_Billing_ReadRefused(benchmark::State &state)
{
    const billing::RunInputs in = runInputs();
    for (auto _ : state) {
        state.PauseTiming();
        resetRound(club());
        g_club.reset();
        {
            db::Database d(clubPath(), db::OpenMode::Shared);
            d.setPageCache(db::ClubPageCacheKiB);
            bench::ReadProbe other(clubPath());
            const double residentBefore = bench::residentMiB();
            bench::resetPeakMemory();
            state.ResumeTiming();
            const db::Database::PageWrites before = d.pageWrites();
            {
                const billing::BuiltRun run = billing::BuildRun(d, in, QDateTime(PostingDay, QTime(12, 0)));
                if (billing::PostRun(d, in, run, PostingDay) != g_athletes)
                    state.SkipWithError("not every athlete was posted");
                state.PauseTiming();
            }
            g_billingRefusedMs.push_back(other.stop());
            const db::Database::PageWrites after = d.pageWrites();
            // The resident memory after is taken once the write is over and
            // its run's charges let go, as the user goes on working.
            std::printf("billing run + posting: pages written %lld, spilled before the commit %lld; peak memory of the "
                        "process %.0f MiB, resident before %.0f MiB, after %.0f MiB\n",
                        static_cast<long long>(after.written - before.written),
                        static_cast<long long>(after.spilled - before.spilled), bench::peakMemoryMiB(), residentBefore,
                        bench::residentMiB());
        }
        openConnection();
        state.ResumeTiming();
    }
}

void exec(sqlite3 *h, const char *sql)
{
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

sqlite3_stmt *prepare(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK)
        std::abort();
    return s;
}

// The same reads and writes with the bare C interface: the fee table, the
// ticked accounts in name order, each account's athletes by the family
// index, one row per athlete at its rank's fee, each balance raised once;
// the ticks are left alone, as the program's posting leaves them.
void BM_Billing_Raw(benchmark::State &state)
{
    db::Database &d = club();
    sqlite3 *h = d.handle();
    const std::string code = g_code.toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        resetRound(d);
        state.ResumeTiming();
        exec(h, "BEGIN IMMEDIATE");
        QHash<QString, std::array<qint64, 5>> fees;
        sqlite3_stmt *feeRead = prepare(h, "SELECT group_abbr, std_1, std_2, std_3, std_4, std_5 FROM GroupPayCodes");
        while (sqlite3_step(feeRead) == SQLITE_ROW) {
            std::array<qint64, 5> f{};
            for (int k = 0; k < 5; ++k)
                f[size_t(k)] = sqlite3_column_int64(feeRead, 1 + k);
            fees.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(feeRead, 0))).toUpper(),
                        f);
        }
        sqlite3_finalize(feeRead);
        sqlite3_stmt *accounts = prepare(h,
                                         "SELECT family_no, acct_no FROM Family WHERE family_no <> 0 AND "
                                         "IsSelected_1 <> 0 ORDER BY primary_lastname, primary_firstname1, family_no");
        sqlite3_stmt *athletes = prepare(h,
                                         "SELECT ath_no, is_inactive, group_abbr, subgroup_abbr, last_name, "
                                         "first_name, initial, pref_name, pay_code, birth_date, family_no FROM "
                                         "athletezt WHERE family_no = ? ORDER BY birth_date DESC, ath_no");
        sqlite3_stmt *insert = prepare(h,
                                       "INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, "
                                       "trans_description, tax_amount, debit_amount, credit_amount, entered_date) "
                                       "VALUES (?, ?, ?, ?, 0, ?, 0, ?)");
        sqlite3_stmt *balance =
            prepare(h, "UPDATE Family SET curbal_1 = COALESCE(curbal_1, 0) + ? WHERE family_no = ?");
        qint64 posted = 0;
        while (sqlite3_step(accounts) == SQLITE_ROW) {
            const qint64 familyNo = sqlite3_column_int64(accounts, 0);
            sqlite3_bind_int64(athletes, 1, familyNo);
            qint64 total = 0;
            int rank = 0;
            while (sqlite3_step(athletes) == SQLITE_ROW) {
                const auto *g = reinterpret_cast<const char *>(sqlite3_column_text(athletes, 2));
                const auto *first = reinterpret_cast<const char *>(sqlite3_column_text(athletes, 5));
                const auto it = fees.constFind(QString::fromUtf8(g ? g : "").toUpper());
                const qint64 fee = it == fees.constEnd() ? 0 : (*it)[size_t(std::min(rank, 4))];
                ++rank;
                const std::string desc = std::string("Monthly dues for ") + (first ? first : "");
                sqlite3_bind_int64(insert, 1, familyNo);
                sqlite3_bind_text(insert, 2, PostingDayText, -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 3, code.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 4, desc.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert, 5, fee);
                sqlite3_bind_text(insert, 6, PostingDayText, -1, SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
                total += fee;
                ++posted;
            }
            sqlite3_reset(athletes);
            sqlite3_bind_int64(balance, 1, total);
            sqlite3_bind_int64(balance, 2, familyNo);
            sqlite3_step(balance);
            sqlite3_reset(balance);
        }
        exec(h, "COMMIT");
        for (sqlite3_stmt *s : {accounts, athletes, insert, balance})
            sqlite3_finalize(s);
        if (posted != g_athletes)
            state.SkipWithError("not every athlete was posted");
    }
    state.SetItemsProcessed(state.iterations() * g_athletes);
}

// Every tenth account ticked, as a user leaves a few ticks behind: both
// sides of the window's opening clear the same ticks.
void tickSome(db::Database &d)
{
    d.execute(QStringLiteral("UPDATE Family SET IsSelected_1 = (family_no % 10 = 0)"));
}

// The billing window opened as the Billing command opens it, until the
// account list's first screen has painted; false when no list was shown.
bool openWindow(benchmark::State &state)
{
    auto *window = new frmZudurArorera(nullptr);
    // As the opener: the window shows once its list is read.
    if (!window->LoadList()) {
        delete window;
        return false;
    }
    window->show();
    QAbstractItemView *list = window->findChild<QAbstractItemView *>(QStringLiteral("TDBGridFamily"));
    if (!list) {
        delete window;
        return false;
    }
    bool paused = false;
    const bool painted = bench::waitForFirstPaint(*list, [&] {
        state.PauseTiming();
        paused = true;
    });
    if (!paused)
        state.PauseTiming();
    const int rows = list->model()->rowCount();
    // ZT_BENCH_SHOW_MS: the window stays up that long, to be looked at on a real display.
    for (QElapsedTimer shown; !shown.isValid() || shown.elapsed() < qEnvironmentVariableIntValue("ZT_BENCH_SHOW_MS");)
        shown.isValid() ? QApplication::processEvents(QEventLoop::AllEvents, 50) : shown.start();
    delete window;
    QApplication::processEvents();
    state.ResumeTiming();
    return painted && rows > 0;
}

// The process's resident high-water mark during the window's openings (the
// most of the rounds), in MiB.
double g_openPeakMiB = 0;

void BM_OpenWindow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        tickSome(club());
        zt::bench::resetPeakMemory();
        state.ResumeTiming();
        if (!openWindow(state))
            state.SkipWithError("the account list was not shown");
    }
    g_openPeakMiB = std::max(g_openPeakMiB, zt::bench::peakMemoryMiB());
}

void BM_FirstOpenWindow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        tickSome(club());
        reconnectCold();
        state.ResumeTiming();
        if (!openWindow(state))
            state.SkipWithError("the account list was not shown");
    }
}

// Raw: the same ticks cleared and the same account list (the active
// accounts) read in name order, every cell taken as text.
void readListRaw()
{
    sqlite3 *h = club().handle();
    exec(h, "UPDATE Family SET IsSelected_1 = 0 WHERE IsSelected_1 IS NOT 0");
    sqlite3_stmt *list = prepare(h,
                                 "SELECT family_no, IsSelected_1, is_inactive, acct_no, primary_lastname, "
                                 "primary_firstname1, primary_firstname2, primary_lastname2, facility_abbr, "
                                 "entryfee_escrow, curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 FROM "
                                 "Family WHERE family_no <> 0 AND COALESCE(is_inactive, 0) = 0 ORDER BY "
                                 "primary_lastname, primary_firstname1, family_no");
    qint64 cells = 0;
    while (sqlite3_step(list) == SQLITE_ROW) {
        for (int c = 0; c < 15; ++c) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, c)),
                                                   sqlite3_column_bytes(list, c));
            cells += text.size();
        }
    }
    sqlite3_finalize(list);
    benchmark::DoNotOptimize(cells);
}

void BM_OpenWindow_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        tickSome(club());
        state.ResumeTiming();
        readListRaw();
    }
}

void BM_FirstOpenWindow_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        tickSome(club());
        reconnectCold();
        state.ResumeTiming();
        readListRaw();
    }
}

BENCHMARK(BM_BuildList_Layer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Billing_Layer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Billing_Raw)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Billing_ReadRefused)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenWindow_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstOpenWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstOpenWindow_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (const int status = zt::bench::runOffscreenAndOnDisplay(argv); status >= 0)
        return status;
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, g_source);
    int restCount = int(rest.size());
    QApplication app(restCount, rest.data());
    zt::bench::initialize(restCount, rest.data());
    // Windows paint as the program paints them.
    zt::ui::UseProgramStyle();
    QTemporaryDir work;
    g_work = &work;
    try {
        if (!openClub()) {
            std::fprintf(stderr, "bench_billing: the club has no athletes\n");
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_billing: %s\n", e.what());
        return 1;
    }
    // The windows open while the program's main window is up, as they do in the program.
    const std::unique_ptr<frmMDI> mainWindow = zt::bench::showMainWindow();
    if (!mainWindow)
        return 1;
    zt::bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\n%lld athletes billed\n", static_cast<long long>(g_athletes));
    if (reporter.has("BM_BuildList_Layer"))
        std::printf("%-44s %10.2f ms\n", "building the posting list", reporter.median("BM_BuildList_Layer").wallMs);
    zt::bench::printRatio("billing run + posting", reporter.median("BM_Billing_Layer"),
                          reporter.median("BM_Billing_Raw"), zt::bench::kGoal);
    if (!g_billingRefusedMs.empty()) {
        std::sort(g_billingRefusedMs.begin(), g_billingRefusedMs.end());
        std::printf("billing run + posting: longest read refused at another workstation %lld ms\n",
                    static_cast<long long>(g_billingRefusedMs[g_billingRefusedMs.size() / 2]));
    }
    zt::bench::printRatio("billing window opening", reporter.median("BM_OpenWindow"),
                          reporter.median("BM_OpenWindow_Raw"), zt::bench::kGoal);
    if (reporter.has("BM_OpenWindow"))
        std::printf("billing window opening peak memory of the process: program %.0f MiB\n", g_openPeakMiB);
    zt::bench::printRatio("billing window first opening", reporter.median("BM_FirstOpenWindow"),
                          reporter.median("BM_FirstOpenWindow_Raw"), zt::bench::kGoal);
    g_club.reset();
    benchmark::Shutdown();
    return 0;
}
