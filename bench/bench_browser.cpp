// Account browser timing on the large club of make_club: opening the
// browser (the account query, the window shown and the first screen of both
// grids), held to its goal of 50 ms (medians of three runs), and moving
// through 1,000 accounts (the time of a move, no goal).
//   bench_browser [--club=PATH.zdb] [--benchmark_...]
// Without --club a club of make_club's default size is written first. The
// window is drawn offscreen unless QT_QPA_PLATFORM names another platform:
//   QT_QPA_PLATFORM=xcb xvfb-run -a build-dir/bench/bench_browser --club=Big.zdb
#include "bench_support.h"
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

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kScreenRows = 40;
constexpr double kOpenGoalMs = zt::bench::kBrowserFirstScreenGoalMs;

// Opens the club `path` as the program's club database and the workstation
// settings in `work`, and loads the code lists.
void openClub(const QString &path, const QTemporaryDir &work)
{
    zt::gDataDB = std::make_unique<zt::db::Database>(path, zt::db::OpenMode::Exclusive);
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

void BM_BrowserOpen(benchmark::State &state)
{
    for (auto _ : state) {
        zt::gCurAccount = 0;
        auto *browser = new zt::frmFamily(*zt::gDataDB, zt::gSysDB.get());
        browser->resize(1280, 900);
        browser->show();
        QApplication::processEvents(); // lays out and paints both grids
        readScreen(browser->familyModel(), 0);
        readScreen(browser->lowerModel(), 0);
        state.PauseTiming();
        browser->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond)->Repetitions(zt::bench::kRuns);

// Moving down 1,000 accounts: each move rebuilds the athletes below and the
// screen is read.
void BM_BrowserWalk1000(benchmark::State &state)
{
    zt::gCurAccount = 0;
    auto *browser = new zt::frmFamily(*zt::gDataDB, zt::gSysDB.get());
    browser->resize(1280, 900);
    browser->show();
    QApplication::processEvents();
    const int moves = std::min(1000, browser->familyModel().rowCount());
    for (auto _ : state) {
        for (int r = 0; r < moves; ++r) {
            browser->selectFamilyRow(r);
            readScreen(browser->familyModel(), std::max(0, r - kScreenRows + 1));
            readScreen(browser->lowerModel(), 0);
        }
    }
    browser->close();
    QApplication::processEvents();
}
BENCHMARK(BM_BrowserWalk1000)->Unit(benchmark::kMillisecond)->Repetitions(zt::bench::kRuns);

} // namespace

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own option first; the rest belongs to the benchmark library.
    QString club;
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, club);
    int restCount = int(rest.size());
    QApplication app(restCount, rest.data());
    benchmark::Initialize(&restCount, rest.data());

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

    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    zt::bench::printGoal("browser: first screen of both grids", reporter.median("BM_BrowserOpen"), kOpenGoalMs);
    const zt::bench::Timing walk = reporter.median("BM_BrowserWalk1000");
    if (walk.valid())
        std::printf("browser: moving through 1,000 accounts %.1f ms, %.2f ms a move (no goal)\n", walk.wallMs,
                    walk.wallMs / 1000);
    if (!prompts.shown().isEmpty())
        std::fprintf(stderr, "bench_browser: a message box was shown: %s\n", qPrintable(prompts.shown().first().text));
    benchmark::Shutdown();
    zt::gDataDB.reset();
    zt::gSysDB.reset();
    zt::ui::setPrompter(nullptr);
    return prompts.shown().isEmpty() ? 0 : 1;
}
