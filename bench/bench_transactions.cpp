// Times Speed Add posting to every account of the large club that
// make_club writes (the real club database: accounts, athletes, open and
// closed-out postings with splits and matching balances), and the global
// deletion of those postings with the recomputation of every touched
// account's balances, each beside raw SQLite doing the same reads, inserts,
// updates and deletes in one transaction through the sqlite3 C API, five
// runs each, and prints the ratios of the medians (goals: 1.5, the deletion
// 1.3). Each write is also run once on a shared open of the club while
// another workstation tries a read every 50 ms (read_probe.h): the lines
// "...: longest read refused at another workstation N ms" give the longest
// time such a read could not be had.
// The first Speed Add after the program starts is timed on a club of
// 20,000 accounts (a copy of --club20k, else the --club when it has as
// many, else one written for it; brought up to this layout first, as the
// program's first open of it does), each time in a process of its own (the
// median of three, held to 100 ms): the main window shown, the account
// browser opened as the Accounts menu opens it, then the browser's Speed
// Add command, timed until the grid's first screen is on show
// (first_paint.h). Beside it, in a process of its own too, the reads of
// that first screen through the sqlite3 C API on the club opened as the
// program opens it. The window is drawn on the display when DISPLAY is set
// (QT_QPA_PLATFORM names another platform), as a user at a 1024 x 768
// screen sees it:
//   xvfb-run -a -s "-screen 0 1024x768x24" build-dir/bench/bench_transactions
// Run by hand:
//   build-dir/bench/bench_transactions [--club=file.zdb] [--club20k=file.zdb] [--benchmark_filter=...]
// With --club the file is copied first: the benchmark writes to its copy.
#include "bench_support.h"
#include "first_paint.h"
#include "main_window_shown.h"
#include "raw_sqlite.h"

#include "accounts/ui/account_browser.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/prompt/prompter.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/banded_style.h"
#include "read_probe.h"
#include "real_club.h"
#include "schema/system_db.h"
#include "schema/upgrade.h"
#include "shell/code_lists.h"
#include "transactions/global_delete.h"
#include "transactions/speed_add.h"
#include "transactions/ui/speed_add_dialog.h"
#include "transactions/ui/transaction_dialogs.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace zt;

namespace {

// After the club's last posting, so that the deletion's date filter picks
// exactly the Speed Add postings.
const QDate PostingDay(2025, 7, 15);
const char *const PostingDayText = "2025-07-15 00:00:00";
const char *const DayAfterText = "2025-07-16 00:00:00";

QString g_source; // --club: an existing large club to copy
QTemporaryDir *g_work = nullptr;
std::unique_ptr<db::Database> g_club;
int g_accounts = 0;
std::map<std::string, int> g_codeRows; // invoice category code -> row 1..5

db::Database &club()
{
    return *g_club;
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

// Opens (making or copying first) the large club, loads its category lists
// and gives every account a Speed Add amount. Returns false on failure.
bool openClub()
{
    const QString path = clubPath();
    if (g_source.isEmpty()) {
        std::printf("writing a large club to %s ...\n", qPrintable(path));
        const bench::RealClubCounts n = bench::makeRealClub(path, bench::RealClubSize{});
        std::printf("%lld accounts, %lld athletes, %lld postings\n", static_cast<long long>(n.accounts),
                    static_cast<long long>(n.athletes), static_cast<long long>(n.transactions + n.history));
    } else if (!QFile::copy(g_source, path)) {
        std::fprintf(stderr, "bench_transactions: cannot copy %s\n", qPrintable(g_source));
        return false;
    }
    openConnection();
    LoadCodeLists(*g_club);
    gUserRow = 0;
    g_accounts = g_club->scalar(QStringLiteral("SELECT COUNT(*) FROM Family WHERE family_no <> 0")).toInt();
    db::Statement codes(*g_club,
                        QStringLiteral("SELECT invoice_abbr, row_no FROM InvoiceCodes "
                                       "WHERE row_no BETWEEN 1 AND 5"));
    while (codes.next())
        g_codeRows[codes.text(0).toStdString()] = int(codes.int64(1));
    return g_accounts > 0;
}

// Puts back what a round changed: the Speed Add postings gone with the
// balance they added, and a fresh amount for every account.
void resetRound(db::Database &d)
{
    db::Transaction tx(d);
    d.execute(
        QStringLiteral("UPDATE Family SET curbal_2 = COALESCE(curbal_2, 0) - (SELECT COALESCE(SUM(t.debit_amount), 0) "
                       "FROM \"Transaction\" t WHERE t.family_no = Family.family_no AND t.posting_date = ?)"),
        {PostingDay});
    d.execute(QStringLiteral("DELETE FROM \"Transaction\" WHERE posting_date = ?"), {PostingDay});
    d.execute(
        QStringLiteral("UPDATE Family SET speedaddamount_1 = 250000 + (family_no % 97) * 100 WHERE family_no <> 0"));
    tx.commit();
}

// An entry fee (category row 2) charged to every account, active or not.
SpeedAddPosting entryFee()
{
    return {GetInvoiceAbbr(2), PostingDay, QStringLiteral("Meet fee"), false};
}

const SpeedAddFilter EveryAccount{StatusFilter::Both, {}};

void BM_SpeedAdd_Layer(benchmark::State &state)
{
    db::Database &d = club();
    for (auto _ : state) {
        state.PauseTiming();
        resetRound(d);
        state.ResumeTiming();
        if (PostSpeedAdd(d, EveryAccount, 0, entryFee()) != g_accounts)
            state.SkipWithError("not every account was posted");
    }
    state.SetItemsProcessed(state.iterations() * g_accounts);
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

void BM_SpeedAdd_Raw(benchmark::State &state)
{
    db::Database &d = club();
    sqlite3 *h = d.handle();
    const std::string code = GetInvoiceAbbr(2).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        resetRound(d);
        state.ResumeTiming();
        exec(h, "BEGIN IMMEDIATE");
        sqlite3_stmt *list = prepare(h,
                                     "SELECT family_no, speedaddamount_1 FROM Family WHERE family_no <> 0 "
                                     "AND COALESCE(speedaddamount_1, 0) <> 0 "
                                     "ORDER BY primary_lastname, primary_firstname1, family_no");
        sqlite3_stmt *add = prepare(h,
                                    "INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, "
                                    "trans_description, tax_amount, debit_amount, credit_amount, entered_date) "
                                    "VALUES (?, ?, ?, 'Meet fee', 0, ?, 0, ?)");
        sqlite3_stmt *bal = prepare(h, "UPDATE Family SET curbal_2 = COALESCE(curbal_2, 0) + ? WHERE family_no = ?");
        std::vector<std::pair<sqlite3_int64, sqlite3_int64>> rows;
        while (sqlite3_step(list) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(list, 0), sqlite3_column_int64(list, 1));
        for (const auto &[familyNo, amount] : rows) {
            sqlite3_bind_int64(add, 1, familyNo);
            sqlite3_bind_text(add, 2, PostingDayText, -1, SQLITE_STATIC);
            sqlite3_bind_text(add, 3, code.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(add, 4, amount);
            sqlite3_bind_text(add, 5, "2025-07-15 00:00:00", -1, SQLITE_STATIC);
            sqlite3_step(add);
            sqlite3_reset(add);
            sqlite3_bind_int64(bal, 1, amount);
            sqlite3_bind_int64(bal, 2, familyNo);
            sqlite3_step(bal);
            sqlite3_reset(bal);
        }
        exec(h, "UPDATE Family SET speedaddamount_1 = 0");
        exec(h, "COMMIT");
        for (sqlite3_stmt *s : {list, add, bal})
            sqlite3_finalize(s);
        if (int(rows.size()) != g_accounts)
            state.SkipWithError("not every account was posted");
    }
    state.SetItemsProcessed(state.iterations() * g_accounts);
}

// The filter of a deletion of every Speed Add posting: its day, category row 2.
TranDeleteFilter postedDay()
{
    return {PostingDay, PostingDay, 2, 0};
}

void postRound(db::Database &d)
{
    resetRound(d);
    PostSpeedAdd(d, EveryAccount, 0, entryFee());
}

// Whether every account's current balances agree with its previous balances
// and open transactions again, as the make_club writer left them.
bool balancesAgree(db::Database &d)
{
    return d.scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM Family f WHERE COALESCE(f.curbal_2, 0) <> COALESCE(f.prevbal_2, 0) "
                        "+ (SELECT COALESCE(SUM(COALESCE(t.debit_amount, 0) - COALESCE(t.credit_amount, 0)), 0) "
                        "FROM \"Transaction\" t WHERE t.family_no = f.family_no AND t.trans_abbr = ?)"),
                    {GetInvoiceAbbr(2)})
               .toInt()
        == 0;
}

void BM_GlobalDelete_Layer(benchmark::State &state)
{
    db::Database &d = club();
    for (auto _ : state) {
        state.PauseTiming();
        postRound(d);
        QSet<qint32> ticked;
        for (const TranDeleteRow &r : ListTransactionsToDelete(d, postedDay(), TranDeleteSort::AcctName))
            ticked.insert(r.invtranPtr);
        state.ResumeTiming();
        if (DeleteTickedTransactions(d, postedDay(), ticked).deleted != g_accounts)
            state.SkipWithError("not every posting was deleted");
        state.PauseTiming();
        if (!balancesAgree(d))
            state.SkipWithError("balances disagree with the transactions after the deletion");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * g_accounts);
}

void BM_GlobalDelete_Raw(benchmark::State &state)
{
    db::Database &d = club();
    sqlite3 *h = d.handle();
    const std::string code = GetInvoiceAbbr(2).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        postRound(d);
        state.ResumeTiming();
        exec(h, "BEGIN IMMEDIATE");
        sqlite3_stmt *list = prepare(h,
                                     "SELECT t.invtran_ptr, t.family_no FROM \"Transaction\" t INNER JOIN Family f "
                                     "ON t.family_no = f.family_no WHERE t.posting_date >= ? AND t.posting_date < ? "
                                     "AND t.trans_abbr = ? ORDER BY f.primary_lastname, t.trans_abbr, t.posting_date, "
                                     "t.invtran_ptr");
        sqlite3_stmt *delSplit = prepare(h, "DELETE FROM InvoiceSplitTran WHERE invtran_ptr = ?");
        sqlite3_stmt *delRow = prepare(h, "DELETE FROM \"Transaction\" WHERE invtran_ptr = ?");
        sqlite3_stmt *prev = prepare(h,
                                     "SELECT family_no, prevbal_1, prevbal_2, prevbal_3, prevbal_4, prevbal_5, "
                                     "curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 FROM Family "
                                     "WHERE family_no IN (SELECT value FROM json_each(?))");
        sqlite3_stmt *sums = prepare(h,
                                     "SELECT family_no, trans_abbr, debit_amount, credit_amount "
                                     "FROM \"Transaction\" WHERE family_no IN (SELECT value FROM json_each(?))");
        sqlite3_stmt *set = prepare(h,
                                    "UPDATE Family SET curbal_1 = ?, curbal_2 = ?, curbal_3 = ?, curbal_4 = ?, "
                                    "curbal_5 = ? WHERE family_no = ?");
        sqlite3_bind_text(list, 1, PostingDayText, -1, SQLITE_STATIC);
        sqlite3_bind_text(list, 2, DayAfterText, -1, SQLITE_STATIC);
        sqlite3_bind_text(list, 3, code.c_str(), -1, SQLITE_STATIC);
        std::vector<std::pair<sqlite3_int64, sqlite3_int64>> rows;
        while (sqlite3_step(list) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(list, 0), sqlite3_column_int64(list, 1));
        std::vector<sqlite3_int64> accounts;
        std::unordered_set<sqlite3_int64> seen;
        for (const auto &[ptr, familyNo] : rows) {
            sqlite3_bind_int64(delSplit, 1, ptr);
            sqlite3_step(delSplit);
            sqlite3_reset(delSplit);
            sqlite3_bind_int64(delRow, 1, ptr);
            sqlite3_step(delRow);
            sqlite3_reset(delRow);
            if (seen.insert(familyNo).second)
                accounts.push_back(familyNo);
        }
        // The touched accounts: previous balances plus their remaining open
        // rows by category row, read with one query each.
        std::string listed = "[";
        for (sqlite3_int64 familyNo : accounts)
            listed.append(std::to_string(familyNo)).append(1, ',');
        listed.back() = ']';
        struct Sums
        {
            std::array<sqlite3_int64, 6> bucket{};
            std::array<sqlite3_int64, 5> stored{};
            std::array<bool, 5> storedNull{};
        };
        std::unordered_map<sqlite3_int64, Sums> byAccount;
        byAccount.reserve(accounts.size());
        sqlite3_bind_text(prev, 1, listed.c_str(), int(listed.size()), SQLITE_STATIC);
        while (sqlite3_step(prev) == SQLITE_ROW) {
            Sums &a = byAccount[sqlite3_column_int64(prev, 0)];
            for (int n = 0; n < 5; ++n) {
                a.bucket[size_t(n + 1)] = sqlite3_column_int64(prev, 1 + n);
                a.storedNull[size_t(n)] = sqlite3_column_type(prev, 6 + n) == SQLITE_NULL;
                a.stored[size_t(n)] = sqlite3_column_int64(prev, 6 + n);
            }
        }
        sqlite3_reset(prev);
        sqlite3_bind_text(sums, 1, listed.c_str(), int(listed.size()), SQLITE_STATIC);
        while (sqlite3_step(sums) == SQLITE_ROW) {
            const auto a = byAccount.find(sqlite3_column_int64(sums, 0));
            if (a == byAccount.end())
                continue;
            const char *c = reinterpret_cast<const char *>(sqlite3_column_text(sums, 1));
            const auto row = c ? g_codeRows.find(c) : g_codeRows.end();
            a->second.bucket[row == g_codeRows.end() ? 0 : size_t(row->second)] +=
                sqlite3_column_int64(sums, 2) - sqlite3_column_int64(sums, 3);
        }
        sqlite3_reset(sums);
        for (const auto &[familyNo, a] : byAccount) {
            bool changed = false;
            for (int n = 0; n < 5; ++n)
                changed = changed || a.storedNull[size_t(n)] || a.stored[size_t(n)] != a.bucket[size_t(n + 1)];
            if (!changed)
                continue;
            for (int n = 0; n < 5; ++n)
                sqlite3_bind_int64(set, n + 1, a.bucket[size_t(n + 1)]);
            sqlite3_bind_int64(set, 6, familyNo);
            sqlite3_step(set);
            sqlite3_reset(set);
        }
        exec(h, "COMMIT");
        for (sqlite3_stmt *s : {list, delSplit, delRow, sums, prev, set})
            sqlite3_finalize(s);
        if (int(rows.size()) != g_accounts)
            state.SkipWithError("not every posting was deleted");
    }
    state.SetItemsProcessed(state.iterations() * g_accounts);
}

// The longest a read at another workstation was refused during each run of
// either write (read_probe.h), in ms: each is one transaction, which a run
// made again would repeat.
std::vector<qint64> g_speedAddRefusedMs;
std::vector<qint64> g_deleteRefusedMs;

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// `prepare` (untimed) and `write` run on a shared open of the club, as a
// workstation opens it, while another workstation reads every 50 ms from
// the start of the write to its end; the longest refusal goes to `refused`.
template <typename Prepare, typename Write>
void runWithReader(benchmark::State &state, const char *what, std::vector<qint64> &refused, Prepare prepare,
                   Write write)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_club.reset();
        {
            db::Database d(clubPath(), db::OpenMode::Shared);
            d.setPageCache(db::ClubPageCacheKiB);
            prepare(d);
            bench::ReadProbe other(clubPath());
            const double residentBefore = bench::residentMiB();
            bench::resetPeakMemory();
            state.ResumeTiming();
            const db::Database::PageWrites before = d.pageWrites();
            if (!write(d))
                state.SkipWithError("the write did not reach every account");
            state.PauseTiming();
            refused.push_back(other.stop());
            const db::Database::PageWrites after = d.pageWrites();
            // The resident memory after is taken once the write is over, as
            // the user goes on working.
            std::printf("%s: pages written %lld, spilled before the commit %lld; peak memory of the process %.0f MiB, "
                        "resident before %.0f MiB, after %.0f MiB\n",
                        what, static_cast<long long>(after.written - before.written),
                        static_cast<long long>(after.spilled - before.spilled), bench::peakMemoryMiB(), residentBefore,
                        bench::residentMiB());
        }
        openConnection();
        state.ResumeTiming();
    }
}

void BM_SpeedAdd_ReadRefused(benchmark::State &state)
{
    runWithReader(
        state, "Speed Add posting", g_speedAddRefusedMs, [](db::Database &d) { resetRound(d); },
        [](db::Database &d) { return PostSpeedAdd(d, EveryAccount, 0, entryFee()) == g_accounts; });
}

void BM_GlobalDelete_ReadRefused(benchmark::State &state)
{
    QSet<qint32> ticked;
    runWithReader(
        state, "global deletion + balances", g_deleteRefusedMs,
        [&](db::Database &d) {
            postRound(d);
            ticked.clear();
            for (const TranDeleteRow &r : ListTransactionsToDelete(d, postedDay(), TranDeleteSort::AcctName))
                ticked.insert(r.invtranPtr);
        },
        [&](db::Database &d) { return DeleteTickedTransactions(d, postedDay(), ticked).deleted == g_accounts; });
}

// The heap held by Global Delete's list of every open line (the window's
// list after a date range that takes in every posting), measured as the
// allocator's blocks in use (its mapped ones too) with the list held
// against without it, the page cache already warm from a first listing;
// beside the same rows each held with texts of their own, as a list of
// rows keeps them. Printed with ZT_BENCH_DELETE_LIST set.
void printDeleteListMemory()
{
    const TranDeleteFilter every{QDate(1900, 1, 1), QDate(2099, 12, 31), 0, 0};
    (void)ListTransactionsToDelete(club(), every, TranDeleteSort::AcctName);
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
    };
    const double before = inUse();
    const TranDeleteList list = ListTransactionsToDelete(club(), every, TranDeleteSort::AcctName);
    const double flat = inUse() - before;
    QList<TranDeleteRow> rows;
    rows.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        TranDeleteRow r = list.at(i);
        // Texts of their own, as each read from its row.
        r.acctName = QString(r.acctName.constData(), r.acctName.size());
        r.code = QString(r.code.constData(), r.code.size());
        r.description = QString(r.description.constData(), r.description.size());
        rows << r;
    }
    const double separate = inUse() - before - flat;
    std::printf("global delete list of every open line: %lld rows, %.1f MiB held flat (%.0f bytes a row); "
                "as rows with texts of their own %.1f MiB\n",
                static_cast<long long>(list.size()), flat,
                flat * 1024 * 1024 / double(std::max<qsizetype>(1, list.size())), separate);
}

// The first Speed Add after the program starts, on a club of 20,000 accounts.
constexpr int kFirstSpeedAddAccounts = 20000;
constexpr double kFirstSpeedAddGoalMs = 100.0;
// The options that make a process time that one opening, or the raw reads
// of its first screen, and print the figure.
constexpr char kFirstSpeedAddOption[] = "--first-speed-add-only";
constexpr char kFirstScreenRawOption[] = "--first-speed-add-raw=";
constexpr char kFirstSpeedAddLine[] = "first-speed-add-ms ";
constexpr char kFirstScreenRowsLine[] = "first-speed-add-rows ";

// Notes the moment the Speed Add window's grid has its first screen of
// rows on show, and closes the window then, as a user would who only looked.
class SpeedAddOnShow final : public QObject
{
public:
    explicit SpeedAddOnShow(std::function<void(frmFamSpeedAdd &)> shown) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~SpeedAddOnShow() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_watch && watched->objectName() == QLatin1String("frmFamSpeedAdd")) {
            auto *dialog = qobject_cast<frmFamSpeedAdd *>(watched);
            auto *grid = dialog ? dialog->findChild<QTableView *>(QStringLiteral("TDBGridFamily")) : nullptr;
            if (!grid)
                return false;
            m_watch = std::make_unique<bench::FirstScreenWatch>([this, dialog] {
                m_seen = true;
                m_shown(*dialog);
                QTimer::singleShot(0, dialog, &QDialog::reject);
            });
            m_watch->watch(grid);
        }
        return false;
    }

private:
    std::function<void(frmFamSpeedAdd &)> m_shown;
    std::unique_ptr<bench::FirstScreenWatch> m_watch;
    bool m_seen = false;
};

// The platform the processes of the first opening draw on: the one named,
// else the display when there is one, else offscreen.
void choosePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// In a process of its own: the club `path` opened as the program opens its
// club (with the workstation settings in a scratch folder), the main window
// shown and the account browser opened as the Accounts menu opens them,
// then the browser's Speed Add command, timed until the grid's first screen
// is on show. Prints the time and the rows of that screen; the exit status.
int firstSpeedAddOnly(const QString &path)
{
    ui::UseProgramStyle();
    // A message box would be a failure of the run, never a wait for a click.
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);
    QTemporaryDir work;
    qputenv("ZENTALLY_HOME", work.path().toLocal8Bit());
    int status = 1;
    try {
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Exclusive);
        gDataDB->setPageCache(db::ClubPageCacheKiB);
        gSysDB = std::make_unique<db::Database>(db::Database::create(work.filePath(QStringLiteral("ZentallySys.db"))));
        if (!CreateSysLocalOptionsTable(*gSysDB) || !CreateSysDBListTable(*gSysDB))
            throw std::runtime_error("no workstation settings table");
        // As the program's open of a club: brought up to this layout first.
        UpgradeDatabases(*gDataDB, *gSysDB);
        LoadCodeLists(*gDataDB);
        // Logged on as the administrator in Single-User mode.
        gDBPath = path;
        gDBOpen = true;
        gSingleUser = true;
        gUserLevel = 1;
        gUserRow = 0;
        RegisterTransactionDialogs();
        std::unique_ptr<frmMDI> main = bench::showMainWindow();
        if (!main)
            throw std::runtime_error("the main window was not shown");
        gCurAccount = 0;
        frmFamily *browser = ShowAccountBrowser(*main);
        if (!browser || !bench::waitForFirstPaint(*browser->familyGrid().mainView(), {}, 10000))
            throw std::runtime_error("the account browser was not shown");
        QApplication::processEvents();
        auto *speedAdd = browser->findChild<QAction *>(QStringLiteral("mnuSpeedAdd"));
        if (!speedAdd)
            throw std::runtime_error("the browser has no Speed Add command");
        double ms = -1;
        int rows = 0;
        QElapsedTimer opening;
        SpeedAddOnShow onShow([&](frmFamSpeedAdd &dialog) {
            ms = double(opening.nsecsElapsed()) / 1e6;
            rows = dialog.model()->rowCount();
        });
        opening.start();
        speedAdd->trigger(); // returns once the window is closed again
        if (!onShow.seen())
            throw std::runtime_error("the Speed Add window was not shown");
        std::printf("%s%.2f\n%s%d\n", kFirstSpeedAddLine, ms, kFirstScreenRowsLine, rows);
        browser->close();
        QApplication::processEvents();
        status = prompts.shown().isEmpty() ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "bench_transactions: a message box was shown: %s\n",
                         qPrintable(prompts.shown().first().text));
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_transactions: error %d: %s\n", e.number(), qPrintable(e.description()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_transactions: %s\n", e.what());
    }
    gDataDB.reset();
    gSysDB.reset();
    ui::setPrompter(nullptr);
    return status;
}

// In a process of its own: what the first Speed Add reads of the club for
// its first screen of `rows` accounts, through the sqlite3 C API on the
// club opened as the program opens it: whether the user's amount column
// holds anything to clear, the first accounts of the list (active ones, by
// name) with their amounts, and those accounts' athletes' first names, every
// value taken as the window keeps it. Prints the time; the exit status.
int firstScreenRawOnly(const QString &path, int rows)
{
    try {
        // Opened as the program's club is when the window opens: its
        // layout already read.
        bench::RawDb h(path.toStdString());
        h.exec("SELECT 1 FROM Family LIMIT 0");
        QElapsedTimer timer;
        timer.start();
        qint64 chars = 0;
        bench::RawStmt held(h,
                            "SELECT EXISTS (SELECT 1 FROM Family WHERE speedaddamount_1 > 0) "
                            "OR EXISTS (SELECT 1 FROM Family WHERE speedaddamount_1 < 0)");
        while (held.next())
            chars += held.int64(0);
        bench::RawStmt list(h,
                            "SELECT family_no, acct_no, primary_lastname, primary_firstname1, primary_firstname2, "
                            "primary_lastname2, is_inactive, facility_abbr, speedaddamount_1 FROM Family "
                            "WHERE family_no <> 0 AND is_inactive = 0 "
                            "ORDER BY primary_lastname, primary_firstname1, family_no LIMIT ?");
        list.bind(1, std::int64_t(rows));
        std::string keys = "[";
        while (list.next()) {
            keys += std::to_string(list.int64(0)) + ',';
            for (int c = 2; c < 8; ++c)
                chars += QString::fromUtf8(list.text(c)).size();
        }
        if (keys.size() > 1)
            keys.back() = ']';
        else
            keys += ']';
        bench::RawStmt athletes(h,
                                "SELECT family_no, first_name FROM athletezt WHERE family_no IN "
                                "(SELECT value FROM json_each(?)) ORDER BY family_no, ath_no");
        athletes.bind(1, std::string_view(keys));
        while (athletes.next())
            chars += QString::fromUtf8(athletes.text(1)).size();
        benchmark::DoNotOptimize(chars);
        std::printf("%s%.2f\n", kFirstSpeedAddLine, double(timer.nsecsElapsed()) / 1e6);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_transactions: %s\n", e.what());
        return 1;
    }
}

// Runs this program again with `arguments`: what it printed, or nothing
// when it failed.
std::optional<QString> runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(child.readAllStandardOutput());
}

// The figure printed after `line` in `out`; negative when there is none.
double figureOf(const QString &out, const char *line)
{
    for (const QString &l : out.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String(line)))
            return l.mid(qsizetype(std::strlen(line))).toDouble();
    return -1;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first Speed Add after the start on `club`, in three processes of
// their own, beside the raw reads of its first screen in three more;
// printed with the goal.
void printFirstSpeedAdd(const QString &club)
{
    std::vector<double> program;
    std::vector<double> raw;
    int rows = 0;
    for (int run = 0; run < 3; ++run) {
        const std::optional<QString> out =
            runChild({QString::fromLatin1(kFirstSpeedAddOption), QStringLiteral("--club=") + club});
        const double ms = out ? figureOf(*out, kFirstSpeedAddLine) : -1;
        rows = out ? int(figureOf(*out, kFirstScreenRowsLine)) : 0;
        if (ms < 0 || rows <= 0) {
            std::fprintf(stderr, "bench_transactions: a first Speed Add in a process of its own failed\n");
            return;
        }
        program.push_back(ms);
    }
    for (int run = 0; run < 3; ++run) {
        const std::optional<QString> out = runChild(
            {QString::fromLatin1(kFirstScreenRawOption) + QString::number(rows), QStringLiteral("--club=") + club});
        const double ms = out ? figureOf(*out, kFirstSpeedAddLine) : -1;
        if (ms < 0) {
            std::fprintf(stderr, "bench_transactions: the raw reads of a first screen failed\n");
            return;
        }
        raw.push_back(ms);
    }
    const double ms = medianOf(program);
    std::printf("first Speed Add after the start at %d accounts (a fresh process each, the club's pages in the file "
                "cache, median of 3; drawn %s)\n",
                kFirstSpeedAddAccounts,
                qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") ? "offscreen" : "on the display");
    std::printf("%-44s program %10.2f ms   %s %.0f ms\n", "first Speed Add after the start", ms,
                ms <= kFirstSpeedAddGoalMs ? "within goal" : "OVER GOAL", kFirstSpeedAddGoalMs);
    std::printf("%-44s raw     %10.2f ms   (the look for amounts and the first screen's %d accounts, no window)\n",
                "first Speed Add: first screen's reads", medianOf(raw), rows);
}

// The club of 20,000 accounts: a copy of the one named, the benchmark's
// own when it is as large, else one written into the work folder.
QString clubOf20000(const QString &named)
{
    const QString path = g_work->filePath(QStringLiteral("Club20000.zdb"));
    if (!named.isEmpty()) {
        if (!QFile::copy(named, path))
            throw std::runtime_error("cannot copy " + named.toStdString());
        return path;
    }
    if (g_accounts >= kFirstSpeedAddAccounts)
        return clubPath();
    std::printf("writing a club of %d accounts to %s ...\n", kFirstSpeedAddAccounts, qPrintable(path));
    std::fflush(stdout);
    bench::RealClubSize size;
    size.accounts = kFirstSpeedAddAccounts;
    size.athletes = kFirstSpeedAddAccounts * 12 / 5; // the default club's athletes an account
    size.postings = kFirstSpeedAddAccounts * 5;
    bench::makeRealClub(path, size);
    return path;
}

// Brings a club of an older layout up to this one, as the program's first
// open of it does, so that no timed process pays that once-only work.
void upgradeClub(const QString &path)
{
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);
    const auto unset = qScopeGuard([] { ui::setPrompter(nullptr); });
    QTemporaryDir work;
    db::Database clubDb(path, db::OpenMode::Exclusive);
    db::Database sysDb = db::Database::create(work.filePath(QStringLiteral("ZentallySys.db")));
    if (!CreateSysLocalOptionsTable(sysDb) || !CreateSysDBListTable(sysDb))
        throw std::runtime_error("no workstation settings table");
    UpgradeDatabases(clubDb, sysDb);
    if (!prompts.shown().isEmpty())
        throw std::runtime_error("the upgrade said: " + prompts.shown().first().text.toStdString());
}

BENCHMARK(BM_SpeedAdd_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SpeedAdd_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GlobalDelete_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GlobalDelete_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SpeedAdd_ReadRefused)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GlobalDelete_ReadRefused)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    choosePlatform();
    // Our own options first; the rest belongs to the benchmark library.
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, g_source);
    QString club20k;
    bool speedAddChild = false;
    int firstScreenRawRows = 0;
    rest.erase(std::remove_if(rest.begin(), rest.end(),
                              [&](char *a) {
                                  if (std::strncmp(a, "--club20k=", 10) == 0) {
                                      club20k = QString::fromLocal8Bit(a + 10);
                                      return true;
                                  }
                                  if (std::strcmp(a, kFirstSpeedAddOption) == 0) {
                                      speedAddChild = true;
                                      return true;
                                  }
                                  if (std::strncmp(a, kFirstScreenRawOption, std::strlen(kFirstScreenRawOption)) == 0) {
                                      firstScreenRawRows = std::atoi(a + std::strlen(kFirstScreenRawOption));
                                      return true;
                                  }
                                  return false;
                              }),
               rest.end());
    int restCount = int(rest.size());
    if (speedAddChild) {
        QApplication app(restCount, rest.data());
        return firstSpeedAddOnly(g_source);
    }
    if (firstScreenRawRows > 0) {
        QCoreApplication app(restCount, rest.data());
        return firstScreenRawOnly(g_source, firstScreenRawRows);
    }
    QCoreApplication app(restCount, rest.data());
    zt::bench::initialize(restCount, rest.data());
    QTemporaryDir work;
    g_work = &work;
    try {
        if (!openClub()) {
            std::fprintf(stderr, "bench_transactions: the club has no accounts\n");
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_transactions: %s\n", e.what());
        return 1;
    }
    if (qEnvironmentVariableIsSet("ZT_BENCH_DELETE_LIST"))
        printDeleteListMemory();
    zt::bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\n%d accounts\n", g_accounts);
    bench::printRatio("Speed Add posting", reporter.median("BM_SpeedAdd_Layer"), reporter.median("BM_SpeedAdd_Raw"),
                      bench::kGoal);
    bench::printRatio("global deletion + balances", reporter.median("BM_GlobalDelete_Layer"),
                      reporter.median("BM_GlobalDelete_Raw"), bench::kGlobalDeleteGoal);
    if (!g_speedAddRefusedMs.empty())
        std::printf("Speed Add posting: longest read refused at another workstation %lld ms\n",
                    static_cast<long long>(median(g_speedAddRefusedMs)));
    if (!g_deleteRefusedMs.empty())
        std::printf("global deletion + balances: longest read refused at another workstation %lld ms\n",
                    static_cast<long long>(median(g_deleteRefusedMs)));
    // The first Speed Add after the start, in processes of their own: the
    // club is this process's no longer.
    QString big;
    try {
        big = clubOf20000(club20k);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_transactions: %s\n", e.what());
    }
    g_club.reset();
    try {
        if (!big.isEmpty())
            upgradeClub(big);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_transactions: %s\n", e.what());
        big.clear();
    }
    if (!big.isEmpty())
        printFirstSpeedAdd(big);
    benchmark::Shutdown();
    return 0;
}
