// The checkbook register and the grids that share their columns by need,
// on a club of years (20,000 accounts, 1,000,000 postings over three years
// in posting order) with two checkbook accounts of 10,000 and 50,000 rows:
//  - the register window opened as the Checkbook command opens it (a
//    maximized child of the main window), timed until its first screen is
//    on show (first_paint.h), at 10,000 and 50,000 rows, and the time until
//    every row is read (no goal);
//  - Speed Add listing the 20,000 accounts and Global Delete listing the
//    20,000 postings of one day (beside the club's million others), each
//    opened until its first screen is on show;
//  each held to the first-screen goal of 100 ms (medians of five runs);
//  Global Delete's first screen beside raw SQLite reading the same rows;
//  - after each first screen, the longest stretch the screen's thread is
//    held (no turn of the event loop) until the rest of the list is read,
//    held to the same 100 ms;
//  - the register's model alone reading the 50,000 rows and the texts of
//    its last screen (30 rows, categories included) beside raw SQLite
//    reading the same rows in the same order and the payees, notes and
//    first splits of the last screen (goal 1.5).
//  - the register's first screen of 50,000 rows (and of the savings
//    register below) beside that of a register of 50 rows (goal 3);
//  - a savings register of 50,000 numberless deposits, 2,000 a date (rows
//    sharing their dates and numbers, placed by their payees), opened while
//    another connection commits a check into another account every 20 or
//    50 ms, on a disk as fast as the machine's or on a slow one (each of
//    its syncs to the disk 15 ms longer), and while nobody commits: its
//    first screen (goal 100 ms), the top rows drawn after Home given at the
//    first screen (goal 300 ms), and drawn with their payees, categories
//    and notes (goal 300 ms), the longest slice of its rest (the screen's
//    thread held, Home's reading included, goal 50 ms) and the whole rest
//    from the first screen until every row is read, beside commits against
//    the same with nobody committing (goal 3 at 20 ms, 2 at 50 ms: such
//    commits keep readers out about a third of the time), with raw SQLite
//    reading the same rows in the register's order; and the same beside a
//    connection committing back to back, each commit keeping readers out
//    15-20 ms with 6-10 ms between two (an ordinary disk: one commit every
//    21-30 ms), whose whole rest has no goal;
//  - F4 on the first row of the 50,000-row register while its rest is
//    being read, alone and beside the back-to-back committer: until the
//    editor is on show (goal 100 ms) and the longest stretch the screen's
//    thread is held meanwhile (goal 50 ms);
//  - the 50,000-row register opened beside a connection committing back to
//    back on a slow disk, each commit keeping readers out 70 ms with about
//    1 ms between two: its first screen's rows drawn, their payees,
//    categories and notes drawn (goal: within two gaps, 142 ms, of the
//    rows), and F4 on its last row until the editor is on show (goal
//    300 ms), beside raw SQLite reading, beside the same commits, the last
//    screen's rows and their texts in one read. The club is opened shared for
//    these, as a workstation of a club on the network opens it; the other
//    connection writes through SQLite's C API.
// The windows are drawn offscreen, and on the display server too when
// DISPLAY is set (runOffscreenAndOnDisplay). Run by hand:
//   build-dir/bench/bench_checkbook [--benchmark_filter=...]
//   xvfb-run -a -s "-screen 0 1024x768x24" build-dir/bench/bench_checkbook
#include "bench_support.h"
#include "first_paint.h"
#include "main_window_shown.h"
#include "real_club.h"

#include "checkbook/balances.h"
#include "checkbook/register_model.h"
#include "checkbook/ui/register_window.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/grid/column_fit.h"
#include "platform/prompt/prompter.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/banded_style.h"
#include "schema/system_db.h"
#include "shell/code_lists.h"
#include "transactions/speed_add.h"
#include "transactions/ui/global_delete_dialog.h"
#include "transactions/ui/speed_add_dialog.h"

#include <benchmark/benchmark.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace zt;

namespace {

constexpr int kModelRows = 50000;
constexpr int kSavingsRows = 50000; // numberless deposits, 2,000 a date
constexpr int kSavingsPerDate = 2000;
constexpr double kSliceGoalMs = 50.0;
constexpr double kTopAfterHomeGoalMs = 300.0;
constexpr int kSmallRegister = 50; // the register whose first screen the long ones are held to
constexpr double kFirstScreenRatioGoal = 3.0;
constexpr int kSlowSyncMs = 15; // what a slow disk adds to each sync of the committer's
constexpr int kScreen = 30;
constexpr int kListed = 20000;          // accounts of Speed Add, postings of Global Delete
constexpr int kOtherPostings = 1000000; // the club's postings of other days, open and closed out
constexpr double kFirstScreenGoalMs = 100.0;
const QDate PostingDay(2025, 7, 15); // after the club's last posting: Global Delete's default day

QTemporaryDir *g_work = nullptr;
std::map<int, qint32> g_registers; // rows -> checkbook account
frmMDI *g_main = nullptr;
int g_firstRows = 0;                                 // the rows a grid reads before its first screen
std::map<int, std::vector<double>> g_allReadMs;      // rows -> opening until every row is read
std::map<std::string, std::vector<double>> g_heldMs; // window -> longest held stretch after its first screen
qint32 g_savings = 0;                                // the account of numberless deposits
// Keyed by the committer: its interval (0: nobody commits, kBackToBack:
// commits back to back) and whether its disk is slow.
using Committer = std::pair<int, bool>;
constexpr int kBackToBack = -1;
// A back-to-back commit keeps readers out this long, and leaves this long
// between two (ms, drawn at random).
constexpr int kHeldLeastMs = 15;
constexpr int kHeldMostMs = 20;
constexpr int kBetweenLeastMs = 6;
constexpr int kBetweenMostMs = 10;
// Back to back on a slow disk: each commit keeps readers out this long,
// with about this long between two.
constexpr int kSlowBackToBack = -2;
constexpr int kSlowHeldMs = 70;
constexpr int kSlowBetweenMs = 1;
constexpr double kSlowTextsGoalMs = 2.0 * (kSlowHeldMs + kSlowBetweenMs); // two gaps after the rows
constexpr double kSlowEditGoalMs = 300.0;
std::vector<double> g_slowRowsMs;                             // opening until the first screen's rows are drawn
std::vector<double> g_slowTextsMs;                            // the rows drawn until drawn with their texts
std::vector<double> g_slowEditMs;                             // F4 until the editor is on show
std::map<Committer, std::vector<double>> g_savingsRestMs;     // first screen until every row read
std::map<Committer, std::vector<double>> g_savingsHeldMs;     // longest slice
std::map<Committer, std::vector<double>> g_savingsTopMs;      // Home at the first screen until the top rows are drawn
std::map<Committer, std::vector<double>> g_savingsTopTextsMs; // the same until drawn with their texts
std::map<int, std::vector<double>> g_editHeldMs; // committer -> longest held stretch from F4 until the editor shows
std::map<Committer, std::vector<double>> g_commitsPerSecond; // what the other connection committed meanwhile

// Ticks at every turn of the event loop (a timer of no interval) and keeps,
// from the moment it is armed, the longest time between two ticks: the
// longest stretch the screen's thread did not come back to its events.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    void arm()
    {
        m_armed = true;
        m_longest = 0;
        m_last = m_clock.nsecsElapsed();
        m_armedAt = m_last;
    }
    // The time on the heartbeat's clock, and when it was armed.
    qint64 now() const { return m_clock.nsecsElapsed(); }
    qint64 armedAt() const { return m_armedAt; }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_armed)
            m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_armed = false;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_armedAt = 0;
};

// A checkbook account of `rows` rows (one in five a deposit, payees of 400
// names, one split each), with its running balances.
qint32 addRegister(db::Database &club, int rows, const QString &name)
{
    db::Transaction tx(club);
    club.execute(QStringLiteral("INSERT INTO ChkAccount (acct_name, acct_type) VALUES (?, 'B')"), {name});
    const qint32 acct = qint32(club.lastInsertRowId());
    db::Statement row(club,
                      QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                     "debit_amount, credit_amount, check_stat, check_note) "
                                     "VALUES (?,?,?,?,?,?,' ','')"));
    db::Statement split(club,
                        QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, "
                                       "sub_ptr, split_amount) VALUES (?,?,1,?,0,?)"));
    const QDate start(2000, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const bool deposit = i % 5 == 0;
        const Money amount = Money::fromCents(1000 + (i * 37) % 90000);
        row.bindAll({acct, start.addDays(i / 8), deposit ? 0 : 1000 + i, QStringLiteral("Payee %1").arg(i % 400),
                     deposit ? QVariant() : QVariant::fromValue(amount),
                     deposit ? QVariant::fromValue(amount) : QVariant()});
        row.execute();
        split.bindAll({acct, club.lastInsertRowId(), 1 + i % 15, QVariant::fromValue(amount)});
        split.execute();
    }
    tx.commit();
    checkbook::gUpdateChkRegBalances(club, acct, 0);
    return acct;
}

// A savings account of `rows` numberless deposits, `perDate` of them on
// each date (payees of 400 member names, one split each), with its running
// balances: rows that share their date and number, which their payees and
// keys place.
qint32 addSavingsRegister(db::Database &club, int rows, int perDate)
{
    db::Transaction tx(club);
    club.execute(QStringLiteral("INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Long Register Savings', 'B')"));
    const qint32 acct = qint32(club.lastInsertRowId());
    db::Statement row(club,
                      QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                     "credit_amount, check_stat, check_note) VALUES (?,?,0,?,?,' ','')"));
    db::Statement split(club,
                        QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, "
                                       "sub_ptr, split_amount) VALUES (?,?,1,?,0,?)"));
    const QDate start(2024, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const Money amount = Money::fromCents(500 + (i * 53) % 20000);
        row.bindAll({acct, start.addDays(i / perDate), QStringLiteral("Member %1").arg((i * 7) % 400),
                     QVariant::fromValue(amount)});
        row.execute();
        split.bindAll({acct, club.lastInsertRowId(), 1 + i % 15, QVariant::fromValue(amount)});
        split.execute();
    }
    tx.commit();
    checkbook::gUpdateChkRegBalances(club, acct, 0);
    return acct;
}

// The club: 20,000 accounts, all active, with a million postings of three
// years as billing runs leave them, an entry fee posted to each on
// PostingDay (Global Delete's list), and the two checkbook accounts; opened
// as the program's club with the workstation settings beside it.
void makeClub()
{
    const QString path = g_work->filePath(QStringLiteral("Big.zdb"));
    bench::RealClubSize size;
    size.accounts = kListed;
    size.athletes = kListed;
    size.postings = kOtherPostings;
    size.layout = bench::ClubLayout::Posting;
    std::printf("writing a club of %d accounts to %s ...\n", size.accounts, qPrintable(path));
    bench::makeRealClub(path, size);
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Exclusive);
    gDataDB->setPageCache(db::ClubPageCacheKiB); // as the program's club connection
    gSysDB = std::make_unique<db::Database>(db::Database::create(g_work->filePath(QStringLiteral("ZentallySys.db"))));
    if (!CreateSysLocalOptionsTable(*gSysDB))
        throw std::runtime_error("no workstation settings table");
    LoadCodeLists(*gDataDB);
    gUserRow = 0;
    // Every account active, so that Speed Add's first list holds them all.
    gDataDB->execute(QStringLiteral("UPDATE Family SET is_inactive = 0"));
    gDataDB->execute(
        QStringLiteral("UPDATE Family SET speedaddamount_1 = 250000 + (family_no % 97) * 100 WHERE family_no <> 0"));
    const int posted = PostSpeedAdd(*gDataDB, SpeedAddFilter{StatusFilter::Both, {}}, 0,
                                    {GetInvoiceAbbr(2), PostingDay, QStringLiteral("Meet fee"), false});
    std::printf("%d entry fees posted on %s, beside %lld other postings (open and closed out)\n", posted,
                qPrintable(PostingDay.toString(Qt::ISODate)),
                gDataDB->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM \"Transaction\") + "
                                               "(SELECT COUNT(*) FROM History)"))
                        .toLongLong()
                    - posted);
    for (const int rows : {kSmallRegister, 10000, kModelRows})
        g_registers[rows] = addRegister(*gDataDB, rows, QStringLiteral("Operating %1").arg(rows));
    g_savings = addSavingsRegister(*gDataDB, kSavingsRows, kSavingsPerDate);
    LoadCodeLists(*gDataDB);
}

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

// Times `open` (which gives the window and its grid, or no window) until
// the grid's first screen is on show; the window is then closed by
// `close`, untimed, which gives the count of rows the grid showed once its
// rest was read: `rows` at least. `heartbeat`, when given, is armed at the
// first screen, and `atFirstScreen` is called there.
template <class Open, class Close>
void timeFirstScreen(benchmark::State &state, int rows, Open open, Close close, Heartbeat *heartbeat = nullptr,
                     const std::function<void()> &atFirstScreen = {})
{
    for (auto _ : state) {
        bool paused = false;
        bench::FirstScreenWatch watch([&] {
            state.PauseTiming();
            paused = true;
            if (heartbeat)
                heartbeat->arm();
            if (atFirstScreen)
                atFirstScreen();
        });
        const auto [window, grid] = open();
        if (!window || !grid) {
            if (!paused)
                state.PauseTiming();
            state.SkipWithError("the window did not open");
            state.ResumeTiming();
            break;
        }
        watch.watch(grid);
        const bool painted = watch.wait(10000);
        if (!paused)
            state.PauseTiming();
        const int shown = close(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
        if (!painted || shown < rows) {
            state.SkipWithError("the list was not shown whole");
        }
    }
}

void BM_RegisterWindow(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const qint32 acct = g_registers.at(rows);
    QElapsedTimer opened;
    Heartbeat heartbeat;
    timeFirstScreen(
        state, rows,
        [&]() -> std::pair<QWidget *, QTableView *> {
            opened.start();
            frmChkRegister *reg = OpenCheckbookRegister(*g_main, acct);
            return {reg, reg ? &reg->grid() : nullptr};
        },
        [&](QWidget *window) {
            auto *reg = static_cast<frmChkRegister *>(window);
            if (processEventsUntil([reg] { return !reg->model().restPending(); })) {
                g_allReadMs[rows].push_back(double(opened.nsecsElapsed()) / 1e6);
                QApplication::processEvents();
                g_heldMs["register " + std::to_string(rows)].push_back(heartbeat.longestMs());
            }
            const int shown = reg->model().rowCount();
            reg->close();
            return shown;
        },
        &heartbeat);
}
BENCHMARK(BM_RegisterWindow)
    ->Arg(kSmallRegister)
    ->Arg(10000)
    ->Arg(kModelRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Notes the moment a dialog of the name given is first on screen, and
// closes it then, as a user would who only looked.
class DialogOnShow final : public QObject
{
public:
    DialogOnShow(const QString &name, std::function<void()> shown) : m_name(name), m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~DialogOnShow() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_watch && watched->objectName() == m_name) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            m_watch = std::make_unique<bench::FirstScreenWatch>([this, dialog] {
                m_seen = true;
                m_shown();
                QTimer::singleShot(0, dialog, &QDialog::reject);
            });
            m_watch->watch(dialog);
        }
        return false;
    }

private:
    QString m_name;
    std::function<void()> m_shown;
    std::unique_ptr<bench::FirstScreenWatch> m_watch;
    bool m_seen = false;
};

void BM_SpeedAddWindow(benchmark::State &state)
{
    Heartbeat heartbeat;
    timeFirstScreen(
        state, kListed,
        []() -> std::pair<QWidget *, QTableView *> {
            auto *dialog = new frmFamSpeedAdd(g_main);
            if (!dialog->load()) {
                delete dialog;
                return {nullptr, nullptr};
            }
            dialog->show();
            return {dialog, dialog->findChild<QTableView *>(QStringLiteral("TDBGridFamily"))};
        },
        [&](QWidget *window) {
            auto *dialog = static_cast<frmFamSpeedAdd *>(window);
            if (processEventsUntil([dialog] { return !dialog->restPending(); })) {
                QApplication::processEvents();
                g_heldMs["speed add"].push_back(heartbeat.longestMs());
            }
            const int shown = dialog->model()->rowCount();
            delete window;
            return shown;
        },
        &heartbeat);
}
BENCHMARK(BM_SpeedAddWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GlobalDeleteWindow(benchmark::State &state)
{
    Heartbeat heartbeat;
    timeFirstScreen(
        state, kListed,
        []() -> std::pair<QWidget *, QTableView *> {
            auto *dialog = new frmFamGlobalTranDelete(g_main);
            if (!dialog->load()) {
                delete dialog;
                return {nullptr, nullptr};
            }
            dialog->show();
            return {dialog, dialog->findChild<QTableView *>(QStringLiteral("TDBGridTran"))};
        },
        [&](QWidget *window) {
            auto *dialog = static_cast<frmFamGlobalTranDelete *>(window);
            if (processEventsUntil([dialog] { return !dialog->restPending(); })) {
                QApplication::processEvents();
                g_heldMs["global delete"].push_back(heartbeat.longestMs());
            }
            const int shown = dialog->model()->rowCount();
            delete window;
            return shown;
        },
        &heartbeat);
}
BENCHMARK(BM_GlobalDeleteWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

// Raw SQLite reading what Global Delete reads for its first screen: the
// first rows of the day's postings with their accounts, by account name.
void BM_RawGlobalDeleteFirstScreen(benchmark::State &state)
{
    sqlite3 *h = gDataDB->handle();
    sqlite3_stmt *rows = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT t.invtran_ptr, t.family_no, f.acct_no, f.primary_lastname, f.primary_firstname1, "
                       "t.trans_abbr, t.posting_date, t.trans_description, t.debit_amount, t.credit_amount "
                       "FROM \"Transaction\" t INNER JOIN Family f ON t.family_no = f.family_no "
                       "WHERE t.posting_date >= ? AND t.posting_date < ? "
                       "ORDER BY f.primary_lastname, t.trans_abbr, t.posting_date, t.invtran_ptr LIMIT ?",
                       -1, &rows, nullptr);
    const QByteArray from = PostingDay.toString(Qt::ISODate).toLatin1() + " 00:00:00";
    const QByteArray to = PostingDay.addDays(1).toString(Qt::ISODate).toLatin1() + " 00:00:00";
    for (auto _ : state) {
        sqlite3_bind_text(rows, 1, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(rows, 2, to.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int(rows, 3, g_firstRows);
        std::vector<std::string> texts;
        qint64 sum = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            sum += sqlite3_column_int64(rows, 0) + sqlite3_column_int64(rows, 2) + sqlite3_column_int64(rows, 8);
            for (int c : {3, 4, 5, 6, 7})
                if (const unsigned char *t = sqlite3_column_text(rows, c))
                    texts.emplace_back(reinterpret_cast<const char *>(t));
        }
        sqlite3_reset(rows);
        if (int(texts.size()) < g_firstRows)
            state.SkipWithError("the day's postings were not read");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(texts);
    }
    sqlite3_finalize(rows);
}
BENCHMARK(BM_RawGlobalDeleteFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RegisterLastScreen(benchmark::State &state)
{
    checkbook::RegisterModel model(*gDataDB);
    const qint32 acct = g_registers.at(kModelRows);
    for (auto _ : state) {
        model.reload(acct);
        QString all;
        for (int r = model.rowCount() - kScreen; r < model.rowCount(); ++r)
            for (int c = 0; c < checkbook::RegisterModel::ColumnCount; ++c)
                all += model.cellText(r, c);
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_RegisterLastScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawLastScreen(benchmark::State &state)
{
    sqlite3 *h = gDataDB->handle();
    const qint32 acct = g_registers.at(kModelRows);
    sqlite3_stmt *rows = nullptr;
    sqlite3_stmt *first = nullptr;
    sqlite3_stmt *texts = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT splittran_ptr, check_date, check_number, check_stat, debit_amount, credit_amount, "
                       "check_balance FROM ChkTrans WHERE acct_no = ? ORDER BY "
                       "check_date, check_number, check_desc, splittran_ptr",
                       -1, &rows, nullptr);
    sqlite3_prepare_v2(h, "SELECT check_desc, check_note FROM ChkTrans WHERE splittran_ptr = ?", -1, &texts, nullptr);
    sqlite3_prepare_v2(h,
                       "SELECT cat_ptr, sub_ptr FROM ChkSplitTran WHERE acct_no = ? AND splittran_ptr = ? AND "
                       "split_order = 1",
                       -1, &first, nullptr);
    for (auto _ : state) {
        std::vector<std::pair<qint64, std::string>> all;
        all.reserve(kModelRows);
        sqlite3_bind_int(rows, 1, acct);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::string text;
            for (int c = 1; c < 7; ++c)
                if (const unsigned char *t = sqlite3_column_text(rows, c))
                    text += reinterpret_cast<const char *>(t);
            all.emplace_back(sqlite3_column_int64(rows, 0), std::move(text));
        }
        sqlite3_reset(rows);
        qint64 cats = 0;
        for (std::size_t r = all.size() - kScreen; r < all.size(); ++r) {
            sqlite3_bind_int(first, 1, acct);
            sqlite3_bind_int64(first, 2, all[r].first);
            if (sqlite3_step(first) == SQLITE_ROW)
                cats += sqlite3_column_int64(first, 0);
            sqlite3_reset(first);
            sqlite3_bind_int64(texts, 1, all[r].first);
            if (sqlite3_step(texts) == SQLITE_ROW && sqlite3_column_text(texts, 0))
                all[r].second += reinterpret_cast<const char *>(sqlite3_column_text(texts, 0));
            sqlite3_reset(texts);
        }
        benchmark::DoNotOptimize(cats);
        benchmark::DoNotOptimize(all);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(first);
    sqlite3_finalize(texts);
}
BENCHMARK(BM_RawLastScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

// Calls `painted` at the first paint of `widget` that begins once `ready`
// holds (the rows it waited for are in: that paint draws them).
class PaintAfter final : public QObject
{
public:
    PaintAfter(QWidget *widget, std::function<bool()> ready, std::function<void()> painted)
        : m_ready(std::move(ready)), m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_painted && m_ready())
            std::exchange(m_painted, nullptr)();
        return false;
    }

private:
    std::function<bool()> m_ready;
    std::function<void()> m_painted;
};

// Calls `drawn` with the time on `clock` of the first paint of `widget`
// that begins once `ready` holds and after which `shown` holds: what that
// paint drew (the texts it looked up as it drew them included).
class DrawnAfter final : public QObject
{
public:
    DrawnAfter(QWidget *widget, const Heartbeat &clock, std::function<bool()> ready, std::function<bool()> shown,
               std::function<void(qint64)> drawn)
        : m_clock(clock), m_ready(std::move(ready)), m_shown(std::move(shown)), m_drawn(std::move(drawn))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_drawn && !m_looking && m_ready()) {
            m_looking = true;
            const qint64 at = m_clock.now();
            QTimer::singleShot(0, this, [this, at] {
                m_looking = false;
                if (m_drawn && m_shown())
                    std::exchange(m_drawn, nullptr)(at);
            });
        }
        return false;
    }

private:
    const Heartbeat &m_clock;
    std::function<bool()> m_ready;
    std::function<bool()> m_shown;
    std::function<void(qint64)> m_drawn;
    bool m_looking = false;
};

// The club opened shared while it lives, as a workstation of a club on the
// network opens it (so that another connection can write), and exclusive
// again after.
class SharedClub
{
public:
    SharedClub() : m_path(gDataDB->path()) { reopen(db::OpenMode::Shared); }
    ~SharedClub() { reopen(db::OpenMode::Exclusive); }
    SharedClub(const SharedClub &) = delete;
    SharedClub &operator=(const SharedClub &) = delete;

private:
    void reopen(db::OpenMode mode)
    {
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(m_path, mode);
        gDataDB->setPageCache(db::ClubPageCacheKiB);
        gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")); // the schema read, as at the open
    }
    QString m_path;
};

// A disk slower than the machine's: SQLite's own files, each of whose
// syncs takes kSlowSyncMs longer (an ordinary disk under load), for the
// connection that opens the club through it (kSlowDiskVfs).
const char *const kSlowDiskVfs = "zt-bench-slow-disk";

struct SlowFile
{
    sqlite3_file base;
    sqlite3_file *real; // the default's file, just after this one
};

sqlite3_file *realOf(sqlite3_file *f)
{
    return reinterpret_cast<SlowFile *>(f)->real;
}

const sqlite3_io_methods kSlowMethods = {
    1,
    [](sqlite3_file *f) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xClose(real);
    },
    [](sqlite3_file *f, void *buf, int n, sqlite3_int64 at) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xRead(real, buf, n, at);
    },
    [](sqlite3_file *f, const void *buf, int n, sqlite3_int64 at) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xWrite(real, buf, n, at);
    },
    [](sqlite3_file *f, sqlite3_int64 size) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xTruncate(real, size);
    },
    [](sqlite3_file *f, int flags) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowSyncMs));
        sqlite3_file *real = realOf(f);
        return real->pMethods->xSync(real, flags);
    },
    [](sqlite3_file *f, sqlite3_int64 *size) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xFileSize(real, size);
    },
    [](sqlite3_file *f, int lock) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xLock(real, lock);
    },
    [](sqlite3_file *f, int lock) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xUnlock(real, lock);
    },
    [](sqlite3_file *f, int *out) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xCheckReservedLock(real, out);
    },
    [](sqlite3_file *f, int op, void *arg) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xFileControl(real, op, arg);
    },
    [](sqlite3_file *f) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xSectorSize(real);
    },
    [](sqlite3_file *f) {
        sqlite3_file *real = realOf(f);
        return real->pMethods->xDeviceCharacteristics(real);
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

sqlite3_vfs g_slowDisk;

// Registers kSlowDiskVfs once: the default's own, its files wrapped.
void registerSlowDisk()
{
    static const bool registered = [] {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        g_slowDisk = *base;
        g_slowDisk.zName = kSlowDiskVfs;
        g_slowDisk.pAppData = base;
        g_slowDisk.szOsFile = int(sizeof(SlowFile)) + base->szOsFile;
        g_slowDisk.xOpen = [](sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags) {
            auto *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
            auto *slow = reinterpret_cast<SlowFile *>(f);
            slow->real = reinterpret_cast<sqlite3_file *>(slow + 1);
            const int rc = real->xOpen(real, name, slow->real, flags, outFlags);
            slow->base.pMethods = slow->real->pMethods ? &kSlowMethods : nullptr;
            return rc;
        };
        g_slowDisk.xDelete = [](sqlite3_vfs *vfs, const char *name, int syncDir) {
            auto *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
            return real->xDelete(real, name, syncDir);
        };
        g_slowDisk.xAccess = [](sqlite3_vfs *vfs, const char *name, int flags, int *out) {
            auto *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
            return real->xAccess(real, name, flags, out);
        };
        g_slowDisk.xFullPathname = [](sqlite3_vfs *vfs, const char *name, int n, char *out) {
            auto *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
            return real->xFullPathname(real, name, n, out);
        };
        return sqlite3_vfs_register(&g_slowDisk, 0) == SQLITE_OK;
    }();
    if (!registered)
        throw std::runtime_error("the slow disk was not registered");
}

// Another workstation saving a check into account `acct` every `everyMs`
// (back to back at kBackToBack, each keeping readers out 15-20 ms), each in
// a transaction of its own, through SQLite's C API on a connection
// of its own (through the slow disk with `slowDisk`), from a thread of its
// own, until it goes. Its syncs are the program's: a full sync of the
// rollback journal and of the club at each commit.
class CommitsElsewhere
{
public:
    CommitsElsewhere(const QString &path, qint32 acct, int everyMs, bool slowDisk)
    {
        if (slowDisk)
            registerSlowDisk();
        m_thread = std::thread([this, path = path.toStdString(), acct, everyMs, slowDisk] {
            sqlite3 *h = nullptr;
            if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, slowDisk ? kSlowDiskVfs : nullptr)
                != SQLITE_OK) {
                sqlite3_close(h);
                m_failed = true;
                return;
            }
            sqlite3_busy_timeout(h, 5000);
            sqlite3_exec(h, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            sqlite3_stmt *add = nullptr;
            sqlite3_prepare_v2(h,
                               "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, "
                               "check_stat, check_note) VALUES (?, '2025-07-15 00:00:00', 5000, 'Pool rental', "
                               "250000, ' ', '')",
                               -1, &add, nullptr);
            // Back to back: each commit keeps readers out from its
            // beginning (an exclusive lock) for as long as it is held.
            const bool slow = everyMs == kSlowBackToBack;
            const bool backToBack = everyMs == kBackToBack || slow;
            std::minstd_rand random(20260715);
            std::uniform_int_distribution<int> held(slow ? kSlowHeldMs : kHeldLeastMs,
                                                    slow ? kSlowHeldMs : kHeldMostMs);
            std::uniform_int_distribution<int> between(slow ? kSlowBetweenMs : kBetweenLeastMs,
                                                       slow ? kSlowBetweenMs : kBetweenMostMs);
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(backToBack ? between(random) : everyMs));
                if (sqlite3_exec(h, backToBack ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)
                    != SQLITE_OK) {
                    m_failed = true;
                    continue;
                }
                sqlite3_bind_int(add, 1, acct);
                const bool added = sqlite3_step(add) == SQLITE_DONE;
                sqlite3_reset(add);
                if (backToBack)
                    std::this_thread::sleep_for(std::chrono::milliseconds(held(random)));
                if (added && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
                    m_commits.fetch_add(1);
                else {
                    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
                    m_failed = true;
                }
            }
            sqlite3_finalize(add);
            sqlite3_close(h);
        });
    }
    ~CommitsElsewhere()
    {
        m_stop = true;
        m_thread.join();
    }
    CommitsElsewhere(const CommitsElsewhere &) = delete;
    CommitsElsewhere &operator=(const CommitsElsewhere &) = delete;
    int commits() const { return m_commits.load(); }
    bool failed() const { return m_failed.load(); }
    // Waits until `n` commits have landed (or 10 s have passed).
    void waitForCommits(int n) const
    {
        for (int waited = 0; m_commits.load() < n && !m_failed.load() && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_commits{0};
    std::thread m_thread;
};

// F4 on the first row of the 50,000-row register at the first turn of the
// events after its first screen (its rest being read then), until the
// editor is on show; beside the back-to-back committer at range(0)
// kBackToBack (the club opened shared), alone at 0. The longest stretch
// the screen's thread is held from F4 until then is kept too.
void BM_RegisterEditDuringRest(benchmark::State &state)
{
    const int committer = int(state.range(0));
    const qint32 acct = g_registers.at(kModelRows);
    std::optional<SharedClub> shared;
    std::optional<CommitsElsewhere> others;
    if (committer != 0) {
        shared.emplace();
        others.emplace(gDataDB->path(), g_registers.at(10000), committer, false);
    }
    Heartbeat heartbeat;
    for (auto _ : state) {
        state.PauseTiming();
        frmChkRegister *reg = OpenCheckbookRegister(*g_main, acct);
        bool pending = false;
        bool given = false;
        bool paused = false;
        double heldMs = 0;
        DialogOnShow editor(QStringLiteral("frmChkRegisterAddEdit"), [&] {
            state.PauseTiming();
            paused = true;
            heldMs = heartbeat.longestMs();
        });
        // F4 on the first row (made current as Home makes it) at the next
        // turn of the events once the first screen is on show: the rest is
        // being read then.
        const auto giveF4 = [&] {
            QTimer::singleShot(0, reg, [&] {
                reg->grid().setCurrentIndex(reg->model().index(0, 0));
                pending = reg->model().restPending() && !reg->model().isRead(0);
                given = true;
                heartbeat.arm();
                state.ResumeTiming();
                reg->findChild<QAction *>(QStringLiteral("mnuEdit"))->trigger();
            });
        };
        if (!reg || !bench::waitForFirstPaint(reg->grid(), giveF4)) {
            state.SkipWithError("the register did not open");
            state.ResumeTiming();
            break;
        }
        processEventsUntil([&] { return given && editor.seen() && !reg->model().restPending(); });
        if (!paused)
            state.PauseTiming();
        reg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
        if (!pending || !editor.seen()) {
            state.SkipWithError(pending ? "the editor did not open" : "the first row was read before the key");
            break;
        }
        g_editHeldMs[committer].push_back(heldMs);
    }
    if (others && (others->failed() || others->commits() == 0))
        state.SkipWithError("the other connection did not commit");
}
BENCHMARK(BM_RegisterEditDuringRest)->Arg(0)->Arg(kBackToBack)->Unit(benchmark::kMillisecond)->Iterations(1);

// Waits, untimed, for a moment drawn at random within one of the slow
// commits: each side begins anywhere in a commit, as a user's click does,
// not always just after one (in a gap).
void startAtAnyPhase(benchmark::State &state, std::minstd_rand &random)
{
    state.PauseTiming();
    std::uniform_int_distribution<int> phase(0, kSlowHeldMs + kSlowBetweenMs - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(phase(random)));
    state.ResumeTiming();
}

// The 50,000-row register opened beside commits back to back on a slow
// disk (kSlowBackToBack): timed from the opening until its first screen is
// drawn with its payees, categories and notes; the rows' first drawing and
// the texts' are kept, and then, untimed, F4 on the row it stands on (its
// last) until the editor is on show.
void BM_RegisterTextsBesideSlowCommits(benchmark::State &state)
{
    const qint32 acct = g_registers.at(kModelRows);
    const SharedClub shared;
    CommitsElsewhere others(gDataDB->path(), g_registers.at(10000), kSlowBackToBack, false);
    others.waitForCommits(1);
    Heartbeat clock;
    std::minstd_rand random(20261226);
    for (auto _ : state) {
        startAtAnyPhase(state, random);
        const qint64 openAt = clock.now();
        qint64 rowsAt = 0, textsAt = 0, f4At = 0, editorAt = 0;
        frmChkRegister *reg = OpenCheckbookRegister(*g_main, acct);
        if (!reg) {
            state.SkipWithError("the register did not open");
            break;
        }
        // Every row on show drawn with its texts, at a paint.
        const auto textsOnShow = [reg] {
            QTableView &grid = reg->grid();
            const int top = grid.rowAt(0);
            int bottom = grid.rowAt(grid.viewport()->height() - 1);
            if (bottom < 0)
                bottom = reg->model().rowCount() - 1;
            if (top < 0)
                return false;
            for (int r = top; r <= bottom; ++r)
                if (!reg->model().textsHeld(r))
                    return false;
            return true;
        };
        DrawnAfter texts(
            reg->grid().viewport(), clock, [] { return true; }, textsOnShow, [&](qint64 at) { textsAt = at; });
        if (!bench::waitForFirstPaint(reg->grid(), [&] { rowsAt = clock.now(); })
            || !processEventsUntil([&] { return textsAt > 0; })) {
            state.SkipWithError("the register's first screen was not drawn with its texts");
            reg->close();
            break;
        }
        state.PauseTiming();
        DialogOnShow editor(QStringLiteral("frmChkRegisterAddEdit"), [&] { editorAt = clock.now(); });
        QTimer::singleShot(0, reg, [&] {
            f4At = clock.now();
            reg->findChild<QAction *>(QStringLiteral("mnuEdit"))->trigger();
        });
        processEventsUntil([&] { return editor.seen(); });
        reg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
        if (!editor.seen()) {
            state.SkipWithError("the editor did not open");
            break;
        }
        g_slowRowsMs.push_back(double(rowsAt - openAt) / 1e6);
        g_slowTextsMs.push_back(double(std::max(textsAt, rowsAt) - rowsAt) / 1e6);
        g_slowEditMs.push_back(double(editorAt - f4At) / 1e6);
    }
    if (others.failed() || others.commits() == 0)
        state.SkipWithError("the other connection did not commit");
}
BENCHMARK(BM_RegisterTextsBesideSlowCommits)->Unit(benchmark::kMillisecond)->Iterations(1);

// Raw SQLite beside the same commits, on a connection of its own with
// SQLite's own busy wait: the last screen's rows of the 50,000-row register
// (as many as the register reads first) and their payees, notes and first
// splits, in one read.
void BM_RawTextsBesideSlowCommits(benchmark::State &state)
{
    const qint32 acct = g_registers.at(kModelRows);
    const SharedClub shared;
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(gDataDB->path().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        state.SkipWithError("no connection");
        return;
    }
    sqlite3_busy_timeout(h, 10000);
    sqlite3_stmt *rows = nullptr;
    sqlite3_stmt *texts = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT splittran_ptr, check_date, check_number, check_stat, debit_amount, credit_amount, "
                       "check_balance FROM ChkTrans WHERE acct_no = ? ORDER BY check_date DESC, check_number DESC, "
                       "check_desc DESC, splittran_ptr DESC LIMIT ?",
                       -1, &rows, nullptr);
    sqlite3_prepare_v2(h,
                       "SELECT t.check_desc, t.check_note, s.cat_ptr, s.sub_ptr FROM ChkTrans AS t LEFT JOIN "
                       "ChkSplitTran AS s ON s.acct_no = ? AND s.splittran_ptr = t.splittran_ptr AND "
                       "s.split_order = 1 WHERE t.splittran_ptr = ?",
                       -1, &texts, nullptr);
    CommitsElsewhere others(gDataDB->path(), g_registers.at(10000), kSlowBackToBack, false);
    others.waitForCommits(1);
    std::minstd_rand random(20261226);
    for (auto _ : state) {
        startAtAnyPhase(state, random);
        std::vector<std::pair<qint64, std::string>> all;
        bool read = false;
        while (!read) { // kept out past the busy wait: again
            all.clear();
            if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
                continue;
            sqlite3_bind_int(rows, 1, acct);
            sqlite3_bind_int(rows, 2, g_firstRows);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
                std::string text;
                for (int c = 1; c < 7; ++c)
                    if (const unsigned char *t = sqlite3_column_text(rows, c))
                        text += reinterpret_cast<const char *>(t);
                all.emplace_back(sqlite3_column_int64(rows, 0), std::move(text));
            }
            sqlite3_reset(rows);
            read = rc == SQLITE_DONE;
            for (std::size_t r = 0; read && r < std::min<std::size_t>(all.size(), 160); ++r) {
                sqlite3_bind_int(texts, 1, acct);
                sqlite3_bind_int64(texts, 2, all[r].first);
                if (sqlite3_step(texts) == SQLITE_ROW) {
                    for (int c = 0; c < 4; ++c)
                        if (const unsigned char *t = sqlite3_column_text(texts, c))
                            all[r].second += reinterpret_cast<const char *>(t);
                }
                sqlite3_reset(texts);
            }
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
        benchmark::DoNotOptimize(all);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(texts);
    sqlite3_close(h);
    if (others.failed() || others.commits() == 0)
        state.SkipWithError("the other connection did not commit");
}
BENCHMARK(BM_RawTextsBesideSlowCommits)->Unit(benchmark::kMillisecond)->Iterations(1);

// The savings register opened beside another connection committing into
// another account every range(0) ms (nobody committing at 0), through the
// slow disk when range(1) is 1: timed until its first screen is on show;
// then, untimed, Home is given (the register's first row made current, as
// the key does) and the time until the top rows are drawn, the longest
// slice of its rest and the time from the first screen until every row is
// read are taken.
void BM_SavingsRegister(benchmark::State &state)
{
    const Committer committer{int(state.range(0)), state.range(1) != 0};
    const SharedClub shared;
    std::optional<CommitsElsewhere> others;
    QElapsedTimer committing;
    committing.start();
    if (committer.first != 0)
        others.emplace(gDataDB->path(), g_registers.at(10000), committer.first, committer.second);
    Heartbeat heartbeat;
    qint64 restReadAt = 0; // on the heartbeat's clock, as its arming at the first screen
    frmChkRegister *opened = nullptr;
    // Home given the moment the first screen is on show (the next turn of
    // the events): the top rows are drawn once read, at the first paint
    // after that.
    qint64 homeAt = 0;
    qint64 topDrawnAt = 0;
    qint64 topTextsAt = 0;
    std::unique_ptr<PaintAfter> topDrawn;
    std::unique_ptr<DrawnAfter> topTexts;
    const auto home = [&] {
        QTimer::singleShot(0, opened, [&] {
            homeAt = heartbeat.now();
            opened->findChild<QAction *>(QStringLiteral("keyHome"))->trigger();
            topDrawn = std::make_unique<PaintAfter>(
                opened->grid().viewport(), [&] { return opened->model().isRead(0); },
                [&] { topDrawnAt = heartbeat.now(); });
            topTexts = std::make_unique<DrawnAfter>(
                opened->grid().viewport(), heartbeat, [&] { return opened->model().isRead(0); },
                [&] { return opened->model().textsHeld(0); }, [&](qint64 at) { topTextsAt = at; });
        });
    };
    timeFirstScreen(
        state, kSavingsRows,
        [&]() -> std::pair<QWidget *, QTableView *> {
            homeAt = topDrawnAt = topTextsAt = restReadAt = 0;
            opened = OpenCheckbookRegister(*g_main, g_savings);
            if (opened)
                QObject::connect(&opened->model(), &checkbook::RegisterModel::restRead, opened,
                                 [&] { restReadAt = heartbeat.now(); });
            return {opened, opened ? &opened->grid() : nullptr};
        },
        [&](QWidget *window) {
            auto *reg = static_cast<frmChkRegister *>(window);
            if (processEventsUntil([&] {
                    return topDrawnAt > 0 && topTextsAt > 0 && restReadAt > 0 && !reg->model().restPending();
                })) {
                g_savingsRestMs[committer].push_back(double(restReadAt - heartbeat.armedAt()) / 1e6);
                g_savingsTopMs[committer].push_back(double(topDrawnAt - homeAt) / 1e6);
                g_savingsTopTextsMs[committer].push_back(double(topTextsAt - homeAt) / 1e6);
                QApplication::processEvents();
                g_savingsHeldMs[committer].push_back(heartbeat.longestMs());
            }
            topDrawn.reset();
            topTexts.reset();
            const int shown = reg->model().rowCount();
            reg->close();
            return shown;
        },
        &heartbeat, home);
    if (others)
        g_commitsPerSecond[committer].push_back(others->commits() * 1000.0 / double(committing.elapsed()));
    if (others && (others->failed() || others->commits() == 0))
        state.SkipWithError("the other connection did not commit");
}
BENCHMARK(BM_SavingsRegister)
    ->Args({0, 0})
    ->Args({kBackToBack, 0})
    ->Args({20, 0})
    ->Args({50, 0})
    ->Args({20, 1})
    ->Args({50, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Raw SQLite reading what the rest of the savings register reads: every
// row of the account in the register's order.
void BM_RawSavingsRows(benchmark::State &state)
{
    const SharedClub shared;
    sqlite3 *h = gDataDB->handle();
    sqlite3_stmt *rows = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT splittran_ptr, check_date, check_number, check_stat, debit_amount, credit_amount, "
                       "check_balance FROM ChkTrans WHERE acct_no = ? ORDER BY "
                       "check_date, check_number, check_desc, splittran_ptr",
                       -1, &rows, nullptr);
    for (auto _ : state) {
        std::vector<std::pair<qint64, std::string>> all;
        all.reserve(kSavingsRows);
        sqlite3_bind_int(rows, 1, g_savings);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::string text;
            for (int c = 1; c < 7; ++c)
                if (const unsigned char *t = sqlite3_column_text(rows, c))
                    text += reinterpret_cast<const char *>(t);
            all.emplace_back(sqlite3_column_int64(rows, 0), std::move(text));
        }
        sqlite3_reset(rows);
        if (int(all.size()) < kSavingsRows)
            state.SkipWithError("the savings rows were not read");
        benchmark::DoNotOptimize(all);
    }
    sqlite3_finalize(rows);
}
BENCHMARK(BM_RawSavingsRows)->Unit(benchmark::kMillisecond)->Iterations(1);

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (const int status = bench::runOffscreenAndOnDisplay(argv); status >= 0)
        return status;
    QApplication app(argc, argv);
    bench::initialize(argc, argv);
    // Windows paint as the program paints them.
    ui::UseProgramStyle();
    // A message box would be a failure of the run, never a wait for a click.
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);
    QTemporaryDir work;
    g_work = &work;
    qputenv("ZENTALLY_HOME", work.path().toLocal8Bit());
    try {
        makeClub();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_checkbook: %s\n", e.what());
        return 1;
    }
    // The windows open while the program's main window is up, as they do in the program.
    const std::unique_ptr<frmMDI> mainWindow = bench::showMainWindow();
    if (!mainWindow)
        return 1;
    g_main = mainWindow.get();
    {
        QTableView grid;
        g_firstRows = RowsReadFirst(grid);
    }
    bench::RatioReporter reporter;
    bench::runRounds(reporter);
    std::printf("\nfirst screens (medians of %d runs):\n", bench::kRuns);
    for (const int rows : {kSmallRegister, 10000, kModelRows}) {
        const std::string name = "BM_RegisterWindow/" + std::to_string(rows);
        const std::string what = "register window, " + std::to_string(rows) + " rows";
        bench::printGoal(what.c_str(), reporter.median(name), kFirstScreenGoalMs);
        if (reporter.has(name))
            std::printf("%-44s every row read after %.2f ms (no goal)\n", what.c_str(), medianOf(g_allReadMs[rows]));
    }
    // The first screen reads what it shows: a long register's costs what a short one's does.
    const bench::Timing small = reporter.median("BM_RegisterWindow/" + std::to_string(kSmallRegister));
    for (const auto &[what, name] : {std::pair{"register first screen, 50000 rows", "BM_RegisterWindow/50000"},
                                     std::pair{"savings first screen, 50000 rows", "BM_SavingsRegister/0/0"}}) {
        const bench::Timing t = reporter.median(name);
        if (!t.valid() || !small.valid())
            continue;
        const double ratio = t.wallMs / small.wallMs;
        std::printf("%-44s %10.2f ms, 50 rows %10.2f ms, ratio %.2f   %s %.1f\n", what, t.wallMs, small.wallMs, ratio,
                    ratio <= kFirstScreenRatioGoal ? "within goal" : "OVER GOAL", kFirstScreenRatioGoal);
    }
    for (const int committer : {0, kBackToBack}) {
        const std::string what = std::string("register F4 on row 1 during the rest, 50000")
            + (committer == kBackToBack ? ", commits back to back" : "");
        bench::printGoal(what.c_str(), reporter.median("BM_RegisterEditDuringRest/" + std::to_string(committer)),
                         kFirstScreenGoalMs);
        if (g_editHeldMs[committer].empty())
            continue;
        const double held = medianOf(g_editHeldMs[committer]);
        std::printf(
            "%-44s %10.2f ms   %s %.0f ms\n",
            (std::string("longest slice from F4 to the editor") + (committer == kBackToBack ? ", back to back" : ""))
                .c_str(),
            held, held <= kSliceGoalMs ? "within goal" : "OVER GOAL", kSliceGoalMs);
    }
    if (!g_slowRowsMs.empty()) {
        std::printf("\nregister of 50000 rows beside commits back to back, %d ms each with %d ms between "
                    "(medians of %zu runs):\n",
                    kSlowHeldMs, kSlowBetweenMs, g_slowRowsMs.size());
        const bench::Timing whole = reporter.median("BM_RegisterTextsBesideSlowCommits");
        const bench::Timing raw = reporter.median("BM_RawTextsBesideSlowCommits");
        std::printf("%-44s %10.2f ms (no goal)\n", "opening until the first screen's rows", medianOf(g_slowRowsMs));
        const double texts = medianOf(g_slowTextsMs);
        std::printf("%-44s %10.2f ms   %s %.0f ms\n", "the rows drawn until drawn with their texts", texts,
                    texts <= kSlowTextsGoalMs ? "within goal" : "OVER GOAL", kSlowTextsGoalMs);
        if (whole.valid() && raw.valid())
            std::printf("%-44s %10.2f ms, raw SQLite %10.2f ms (the last screen's rows and texts, one read)\n",
                        "opening until the texts on show", whole.wallMs, raw.wallMs);
        const double edit = medianOf(g_slowEditMs);
        std::printf("%-44s %10.2f ms   %s %.0f ms\n", "F4 until the editor is on show", edit,
                    edit <= kSlowEditGoalMs ? "within goal" : "OVER GOAL", kSlowEditGoalMs);
    }
    bench::printGoal("Speed Add window, 20000 accounts", reporter.median("BM_SpeedAddWindow"), kFirstScreenGoalMs);
    bench::printGoal("Global Delete window, 20000 postings", reporter.median("BM_GlobalDeleteWindow"),
                     kFirstScreenGoalMs);
    const bench::Timing rawFirst = reporter.median("BM_RawGlobalDeleteFirstScreen");
    if (rawFirst.valid())
        std::printf("%-44s raw SQLite %.2f ms (the same rows read, no window)\n", "Global Delete first screen's read",
                    rawFirst.wallMs);
    std::printf("\nlongest stretch the screen's thread is held after the first screen, until every row is read "
                "(medians of %d runs):\n",
                bench::kRuns);
    for (const auto &[what, held] : g_heldMs) {
        const double ms = medianOf(held);
        std::printf("%-44s %10.2f ms   %s %.0f ms\n", what.c_str(), ms,
                    ms <= kFirstScreenGoalMs ? "within goal" : "OVER GOAL", kFirstScreenGoalMs);
    }
    bench::printRatio("register model, last screen of 50000 rows", reporter.median("BM_RegisterLastScreen"),
                      reporter.median("BM_RawLastScreen"), bench::kGoal);
    std::printf("\nsavings register, 50000 rows sharing dates and numbers (2000 a date), beside another connection "
                "committing into another account (medians of %d runs):\n",
                bench::kRuns);
    const Committer quietCommitter{0, false};
    const double quiet = medianOf(g_savingsRestMs[quietCommitter]);
    for (const Committer &committer : {Committer{50, false}, Committer{20, false}, Committer{50, true},
                                       Committer{20, true}, Committer{kBackToBack, false}, quietCommitter}) {
        const auto [everyMs, slowDisk] = committer;
        const std::string beside = everyMs == kBackToBack ? std::string("commits back to back, 15-20 ms each")
            : everyMs > 0 ? "commits every " + std::to_string(everyMs) + " ms" + (slowDisk ? " (slow disk)" : "")
                          : std::string("nobody committing");
        bench::printGoal(
            ("first screen, " + beside).c_str(),
            reporter.median("BM_SavingsRegister/" + std::to_string(everyMs) + "/" + std::to_string(int(slowDisk))),
            kFirstScreenGoalMs);
        if (g_savingsHeldMs[committer].empty())
            continue;
        const double top = medianOf(g_savingsTopMs[committer]);
        std::printf("%-44s %10.2f ms   %s %.0f ms\n", ("top rows after Home, " + beside).c_str(), top,
                    top <= kTopAfterHomeGoalMs ? "within goal" : "OVER GOAL", kTopAfterHomeGoalMs);
        const double texts = medianOf(g_savingsTopTextsMs[committer]);
        std::printf("%-44s %10.2f ms   %s %.0f ms\n", ("top rows with texts after Home, " + beside).c_str(), texts,
                    texts <= kTopAfterHomeGoalMs ? "within goal" : "OVER GOAL", kTopAfterHomeGoalMs);
        const double held = medianOf(g_savingsHeldMs[committer]);
        std::printf("%-44s %10.2f ms   %s %.0f ms\n", ("longest slice, " + beside).c_str(), held,
                    held <= kSliceGoalMs ? "within goal" : "OVER GOAL", kSliceGoalMs);
        const double rest = medianOf(g_savingsRestMs[committer]);
        // Commits every 20 ms keep readers out about a third of the time.
        const double goal = everyMs <= 20 ? 3.0 : 2.0;
        if (everyMs > 0 && quiet > 0) // (no goal beside commits back to back)
            std::printf("%-44s %10.2f ms, nobody committing %10.2f ms, ratio %.2f   %s %.1f\n",
                        ("whole rest, " + beside).c_str(), rest, quiet, rest / quiet,
                        rest <= goal * quiet ? "within goal" : "OVER GOAL", goal);
        else
            std::printf("%-44s %10.2f ms\n", ("whole rest, " + beside).c_str(), rest);
        if (!g_commitsPerSecond[committer].empty())
            std::printf("%-44s %10.1f commits a second (no goal)\n", ("the other connection, " + beside).c_str(),
                        medianOf(g_commitsPerSecond[committer]));
    }
    const bench::Timing rawSavings = reporter.median("BM_RawSavingsRows");
    if (rawSavings.valid())
        std::printf("%-44s raw SQLite %.2f ms (every row in the register's order, one read)\n",
                    "savings register's rows", rawSavings.wallMs);
    if (!prompts.failures().isEmpty())
        std::fprintf(stderr, "bench_checkbook: %s\n", qPrintable(prompts.failures().join(QStringLiteral("; "))));
    g_main = nullptr;
    benchmark::Shutdown();
    return 0;
}
