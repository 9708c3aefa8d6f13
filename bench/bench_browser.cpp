// Account browser timing on the large club of make_club: opening the
// browser as the Accounts menu does (the account query, the window shown as
// a maximised child of the main window and the first screen of both grids
// painted), held to its goal of 50 ms (medians of five runs), and moving
// through 1,000 accounts (the time of a move, no goal). Beside the opening,
// the same reads through the C API with no window (no goal: the floor of
// what the club itself costs).
//   bench_browser [--club=PATH.zdb] [--club80k=PATH.zdb] [--benchmark_...]
// Without --club a club of make_club's default size is written first. The
// browser's first opening after the program starts is timed on a club of
// 80,000 accounts (--club80k, else the --club when it has as many, else one
// written for it), each time in a process of its own (held to 0.5 s, the
// median of three): the program's own caches (its page cache, code lists,
// fonts) start empty there, while the club file's pages are in the
// system's file cache, as they are once the club was opened before; the
// same with the club's pages dropped from that cache first follows, with
// no goal (it is the disk's speed). The
// window is drawn offscreen, and on the display server too when DISPLAY is
// set (runOffscreenAndOnDisplay); QT_QPA_PLATFORM names the one platform to
// run on instead. The display's figure is a user's at a 1024 x 768 screen of
// true colour:
//   xvfb-run -a -s "-screen 0 1024x768x24" build-dir/bench/bench_browser --club=Big.zdb
// The main window is made and shown once, before the timing, as the
// program's start does; each opening is timed until both grids are on
// screen (first_paint.h), and the reading of their first screen's cells.
#include "bench_support.h"
#include "first_paint.h"
#include "platform/ui/banded_style.h"
#include "raw_sqlite.h"
#include "real_club.h"

#include "accounts/ui/account_browser.h"
#include "accounts/ui/browser_grids.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/prompt/prompter.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/system_db.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kScreenRows = 40;
constexpr double kOpenGoalMs = zt::bench::kBrowserFirstScreenGoalMs;
// The first opening after the program starts, at 80,000 accounts.
constexpr int kFirstOpeningAccounts = 80000;
constexpr double kFirstOpeningGoalMs = 500.0;
// The option that makes a process time that one opening and print it.
constexpr char kFirstOpeningOption[] = "--first-opening-only";
constexpr char kFirstOpeningLine[] = "first-opening-ms ";

// Opens the club `path` as the program's club database and the workstation
// settings in `work`, and loads the code lists.
void openClub(const QString &path, const QTemporaryDir &work)
{
    zt::gDataDB = std::make_unique<zt::db::Database>(path, zt::db::OpenMode::Exclusive);
    zt::gDataDB->setPageCache(zt::db::ClubPageCacheKiB); // as the program's club connection
    zt::gSysDB =
        std::make_unique<zt::db::Database>(zt::db::Database::create(work.filePath(QStringLiteral("ZentallySys.db"))));
    if (!zt::CreateSysLocalOptionsTable(*zt::gSysDB))
        throw std::runtime_error("no workstation settings table");
    zt::LoadCodeLists(*zt::gDataDB);
}

// Reads what the screen shows: the first rows' cells of a grid.
void readScreen(const zt::KeyedQueryModel &model, int fromRow)
{
    const int last = std::min(model.rowCount(), fromRow + kScreenRows);
    for (int r = fromRow; r < last; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.cellText(r, c));
}

// The main window the browser opens in, shown before any timing.
zt::frmMDI *gMainWindow = nullptr;

// Runs the events until `done` holds; false after 10 s without.
template <class Done> bool processEventsUntil(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Opens the browser as the Accounts menu does and waits until the shown
// parts of both grids are on screen; `shown` is called at that moment (see
// FirstScreenWatch).
zt::frmFamily *openBrowser(std::function<void()> shown = {})
{
    zt::gCurAccount = 0;
    zt::bench::FirstScreenWatch watch(std::move(shown));
    zt::frmFamily *browser = zt::ShowAccountBrowser(*gMainWindow);
    if (!browser)
        throw std::runtime_error("the browser did not open");
    // The accounts' grid counts once it shows rows; the athletes' grid may
    // have none to show.
    for (QTableView *view : {browser->familyGrid().frozenView(), browser->familyGrid().mainView()})
        if (view->isVisibleTo(browser))
            watch.watch(view);
    for (QTableView *view : {browser->lowerGrid().frozenView(), browser->lowerGrid().mainView()})
        if (view->isVisibleTo(browser))
            watch.watch(view->viewport());
    if (!watch.wait(10000))
        throw std::runtime_error("the browser's grids were not painted");
    return browser;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Closes the browser and lets it go as the program's event loop does.
void closeBrowser(zt::frmFamily *browser)
{
    browser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The process's resident high-water mark during the browser's openings (the
// most of the rounds), in MiB.
double g_openPeakMiB = 0;

void BM_BrowserOpen(benchmark::State &state)
{
    zt::bench::resetPeakMemory();
    for (auto _ : state) {
        // Timed up to the first screen and the reading of its cells; what
        // the event loop does after that screen is not.
        zt::frmFamily *browser = openBrowser([&] { state.PauseTiming(); });
        state.ResumeTiming();
        readScreen(browser->familyModel(), 0);
        readScreen(browser->lowerModel(), 0);
        state.PauseTiming();
        closeBrowser(browser);
        state.ResumeTiming();
    }
    g_openPeakMiB = std::max(g_openPeakMiB, zt::bench::peakMemoryMiB());
}
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond);

// Raw: what the first screen needs from the club through the C API on the
// same connection: every account's key and last name in name order (the
// list's length and its letter bar, the names kept as their bytes), the
// first screen's accounts and the first account's athletes with its account
// number, every cell of those taken as text. No window.
void BM_BrowserOpen_Raw(benchmark::State &state)
{
    zt::bench::RawDb h(zt::gDataDB->handle());
    const auto cellsOf = [](zt::bench::RawStmt &rows, qint64 &cells) {
        const int n = sqlite3_column_count(rows.handle());
        for (int c = 0; c < n; ++c) {
            const QString text =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows.handle(), c)),
                                  sqlite3_column_bytes(rows.handle(), c));
            cells += text.size();
        }
    };
    for (auto _ : state) {
        qint64 cells = 0;
        std::vector<std::int64_t> keys;
        std::string names;
        zt::bench::RawStmt list(h,
                                "SELECT family_no, primary_lastname FROM Family WHERE family_no <> 0 "
                                "ORDER BY primary_lastname, primary_firstname1");
        while (list.next()) {
            keys.push_back(list.int64(0));
            names += list.text(1);
        }
        zt::bench::RawStmt account(h, "SELECT * FROM Family WHERE family_no = ?");
        for (size_t r = 0; r < keys.size() && r < size_t(kScreenRows); ++r) {
            account.reset();
            account.bind(1, keys[r]);
            while (account.next())
                cellsOf(account, cells);
        }
        if (!keys.empty()) {
            zt::bench::RawStmt athletes(h,
                                        "SELECT AthleteZT.*, Family.acct_no FROM AthleteZT LEFT JOIN Family "
                                        "ON Family.family_no = AthleteZT.family_no WHERE AthleteZT.family_no = ? "
                                        "ORDER BY last_name, first_name");
            athletes.bind(1, keys.front());
            while (athletes.next())
                cellsOf(athletes, cells);
        }
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_BrowserOpen_Raw)->Unit(benchmark::kMillisecond);

// Moving down 1,000 accounts: each move rebuilds the athletes below and the
// screen is read.
void BM_BrowserWalk1000(benchmark::State &state)
{
    zt::frmFamily *browser = openBrowser();
    const int moves = std::min(1000, browser->familyModel().rowCount());
    for (auto _ : state) {
        for (int r = 0; r < moves; ++r) {
            browser->selectFamilyRow(r);
            readScreen(browser->familyModel(), std::max(0, r - kScreenRows + 1));
            readScreen(browser->lowerModel(), 0);
        }
    }
    closeBrowser(browser);
}
BENCHMARK(BM_BrowserWalk1000)->Unit(benchmark::kMillisecond);

// Drops the file's pages from the system's file cache.
void dropFromFileCache(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The browser's first opening in processes of their own on `club`: the
// median of three, in ms (negative when a run failed).
double firstOpeningInFreshProcesses(const QString &club, bool dropFileCache)
{
    std::vector<double> ms;
    for (int run = 0; run < 3; ++run) {
        if (dropFileCache)
            dropFromFileCache(club);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kFirstOpeningOption), QStringLiteral("--club=") + club});
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            return -1;
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const qsizetype at = out.indexOf(QLatin1String(kFirstOpeningLine));
        if (at < 0)
            return -1;
        ms.push_back(
            out.mid(at + qsizetype(std::strlen(kFirstOpeningLine))).section(QLatin1Char('\n'), 0, 0).toDouble());
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

// The club of 80,000 accounts: the one named, the benchmark's own when it
// is as large, else one written into `work`.
QString clubOf80000(const QString &named, const QString &club, const QTemporaryDir &work)
{
    if (!named.isEmpty())
        return named;
    if (zt::gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Family")).toLongLong() >= kFirstOpeningAccounts)
        return club;
    const QString path = work.filePath(QStringLiteral("Club80000.zdb"));
    std::printf("writing a club of %d accounts to %s ...\n", kFirstOpeningAccounts, qPrintable(path));
    std::fflush(stdout);
    zt::bench::RealClubSize size;
    size.accounts = kFirstOpeningAccounts;
    size.athletes = kFirstOpeningAccounts * 12 / 5; // the default club's athletes an account
    size.postings = kFirstOpeningAccounts * 2;
    zt::bench::makeRealClub(path, size);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    if (const int status = zt::bench::runOffscreenAndOnDisplay(argv); status >= 0)
        return status;
    // Our own option first; the rest belongs to the benchmark library.
    QString club;
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, club);
    QString club80k;
    bool firstOpeningOnly = false;
    rest.erase(std::remove_if(rest.begin(), rest.end(),
                              [&](char *a) {
                                  if (std::strncmp(a, "--club80k=", 10) == 0) {
                                      club80k = QString::fromLocal8Bit(a + 10);
                                      return true;
                                  }
                                  if (std::strcmp(a, kFirstOpeningOption) == 0) {
                                      firstOpeningOnly = true;
                                      return true;
                                  }
                                  return false;
                              }),
               rest.end());
    int restCount = int(rest.size());
    QApplication app(restCount, rest.data());
    zt::bench::initialize(restCount, rest.data());
    // Windows paint as the program paints them.
    zt::ui::UseProgramStyle();

    // A message box would be a failure of the run, never a wait for a click.
    zt::ui::ScriptedPrompter prompts;
    zt::ui::setPrompter(&prompts);
    QTemporaryDir work;
    qputenv("ZENTALLY_HOME", work.path().toLocal8Bit());
    try {
        if (club.isEmpty()) {
            club = work.filePath(QStringLiteral("BigClub.zdb"));
            std::printf("writing a large club to %s ...\n", qPrintable(club));
            const zt::bench::RealClubCounts n = zt::bench::makeRealClub(club, zt::bench::RealClubSize{});
            std::printf("%lld accounts, %lld athletes, %lld postings\n", static_cast<long long>(n.accounts),
                        static_cast<long long>(n.athletes), static_cast<long long>(n.transactions + n.history));
        }
        openClub(club, work);
    } catch (const zt::DbError &e) {
        std::fprintf(stderr, "bench_browser: error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_browser: %s\n", e.what());
        return 1;
    }

    // The program's main window, shown as its start shows it.
    zt::frmMDI mainWindow;
    gMainWindow = &mainWindow;
    mainWindow.showMaximized();
    if (!processEventsUntil([&] { return mainWindow.windowHandle() && mainWindow.windowHandle()->isExposed(); })) {
        std::fprintf(stderr, "bench_browser: the main window was not shown\n");
        return 1;
    }
    if (const QScreen *screen = mainWindow.screen();
        screen && (screen->size().width() < 1024 || screen->size().height() < 768 || screen->depth() < 24))
        std::printf("note: the screen is %dx%d at %d bits, not a user's 1024 x 768 of true colour\n",
                    screen->size().width(), screen->size().height(), screen->depth());

    // A process of its own for the first opening after the start: the
    // main window shown, then the Accounts menu, timed up to the first
    // screen of both grids.
    if (firstOpeningOnly) {
        QElapsedTimer opening;
        double ms = -1;
        try {
            opening.start();
            closeBrowser(openBrowser([&] { ms = double(opening.nsecsElapsed()) / 1e6; }));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_browser: %s\n", e.what());
            return 1;
        }
        std::printf("%s%.2f\n", kFirstOpeningLine, ms);
        gMainWindow = nullptr;
        zt::gDataDB.reset();
        zt::gSysDB.reset();
        zt::ui::setPrompter(nullptr);
        return prompts.shown().isEmpty() ? 0 : 1;
    }

    // The session's first opening also loads the grids' font and styles:
    // timed on its own, so that every timed opening below is alike.
    QElapsedTimer firstWall;
    firstWall.start();
    const double firstCpuStart = processCpuMs();
    double firstCpuMs = 0, firstWallMs = 0;
    try {
        closeBrowser(openBrowser([&] {
            firstCpuMs = processCpuMs() - firstCpuStart;
            firstWallMs = double(firstWall.nsecsElapsed()) / 1e6;
        }));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_browser: %s\n", e.what());
        return 1;
    }

    // The club of 80,000 accounts for the first opening after the start
    // (timed at the end, with this process's connection closed).
    QString big;
    try {
        big = clubOf80000(club80k, club, work);
    } catch (const zt::DbError &e) {
        std::fprintf(stderr, "bench_browser: error %d: %s\n", e.number(), qPrintable(e.description()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_browser: %s\n", e.what());
    }

    zt::bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\n");
    std::printf("browser: the session's first opening %.2f ms, CPU %.2f ms (no goal)\n", firstWallMs, firstCpuMs);
    zt::bench::printGoal("browser: first screen of both grids", reporter.median("BM_BrowserOpen"), kOpenGoalMs);
    if (reporter.has("BM_BrowserOpen"))
        std::printf("browser opening peak memory of the process: program %.0f MiB\n", g_openPeakMiB);
    if (const zt::bench::Timing raw = reporter.median("BM_BrowserOpen_Raw"); raw.valid())
        std::printf("%-44s raw     %10.2f ms   CPU %10.2f ms   (the reads alone, no window)\n",
                    "browser: first screen's rows", raw.wallMs, raw.cpuMs);
    const zt::bench::Timing walk = reporter.median("BM_BrowserWalk1000");
    if (walk.valid())
        std::printf("browser: moving through 1,000 accounts %.1f ms, %.2f ms a move (no goal)\n", walk.wallMs,
                    walk.wallMs / 1000);
    if (!prompts.shown().isEmpty())
        std::fprintf(stderr, "bench_browser: a message box was shown: %s\n", qPrintable(prompts.shown().first().text));
    benchmark::Shutdown();
    gMainWindow = nullptr;
    zt::gDataDB.reset();
    zt::gSysDB.reset();
    const bool quiet = prompts.shown().isEmpty();
    zt::ui::setPrompter(nullptr);
    // The first opening after the program starts, in processes of their
    // own: the club is this process's no longer.
    if (!big.isEmpty()) {
        const double warm = firstOpeningInFreshProcesses(big, false);
        const double cold = firstOpeningInFreshProcesses(big, true);
        if (warm < 0 || cold < 0) {
            std::fprintf(stderr, "bench_browser: a first opening in a process of its own failed\n");
        } else {
            std::printf("browser: first opening after the start at 80,000 accounts (a fresh process each, the "
                        "club's pages in the file cache, median of 3)\n");
            std::printf("%-44s program %10.2f ms   %s %.0f ms\n", "browser: first opening at 80,000 accounts", warm,
                        warm <= kFirstOpeningGoalMs ? "within goal" : "OVER GOAL", kFirstOpeningGoalMs);
            std::printf("%-44s program %10.2f ms   (the club's pages dropped from the file cache first; no goal)\n",
                        "browser: first opening, file cache dropped", cold);
        }
    }
    return quiet ? 0 : 1;
}
