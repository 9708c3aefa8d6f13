// Opening the checkbook register of an account with 50,000 rows: the
// register's own read of the rows and the texts of its last screen (30 rows,
// categories included), beside raw SQLite reading the same rows in the same
// order, and the payees, notes and first splits of the last screen. Prints the ratio of the medians of
// five runs (goal 1.5) and the register's last screen time (goal: under 100 ms). Run by hand:
//   build-dir/bench/bench_checkbook [--benchmark_filter=...]
#include "bench_support.h"
#include "checkbook/balances.h"
#include "checkbook/register_model.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/new_database.h"
#include "shell/code_lists.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace zt;

namespace {

constexpr int Rows = 50000;
constexpr int Screen = 30;
std::unique_ptr<db::Database> g_club;
QTemporaryDir *g_work = nullptr;
qint32 g_acct = 0;

void makeClub()
{
    g_work = new QTemporaryDir;
    std::unique_ptr<db::Database> club;
    if (!CreateNewDataDatabase(g_work->filePath(QStringLiteral("Big.zdb")), club))
        std::abort();
    g_club = std::move(club);
    db::Transaction tx(*g_club);
    g_club->execute(QStringLiteral("INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Operating', 'B')"));
    g_acct = qint32(g_club->lastInsertRowId());
    db::Statement row(*g_club,
                      QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                     "debit_amount, credit_amount, check_stat, check_note) "
                                     "VALUES (?,?,?,?,?,?,' ','')"));
    db::Statement split(*g_club,
                        QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, "
                                       "sub_ptr, split_amount) VALUES (?,?,1,?,0,?)"));
    const QDate start(2000, 1, 1);
    for (int i = 0; i < Rows; ++i) {
        const bool deposit = i % 5 == 0;
        const Money amount = Money::fromCents(1000 + (i * 37) % 90000);
        row.bindAll({g_acct, start.addDays(i / 8), deposit ? 0 : 1000 + i, QStringLiteral("Payee %1").arg(i % 400),
                     deposit ? QVariant() : QVariant::fromValue(amount),
                     deposit ? QVariant::fromValue(amount) : QVariant()});
        row.execute();
        split.bindAll({g_acct, g_club->lastInsertRowId(), 1 + i % 15, QVariant::fromValue(amount)});
        split.execute();
    }
    tx.commit();
    checkbook::gUpdateChkRegBalances(*g_club, g_acct, 0);
    LoadCodeLists(*g_club);
}

void BM_RegisterLastScreen(benchmark::State &state)
{
    checkbook::RegisterModel model(*g_club);
    for (auto _ : state) {
        model.reload(g_acct);
        QString all;
        for (int r = model.rowCount() - Screen; r < model.rowCount(); ++r)
            for (int c = 0; c < checkbook::RegisterModel::ColumnCount; ++c)
                all += model.cellText(r, c);
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_RegisterLastScreen)->Unit(benchmark::kMillisecond);

void BM_RawLastScreen(benchmark::State &state)
{
    sqlite3 *h = g_club->handle();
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
        all.reserve(Rows);
        sqlite3_bind_int(rows, 1, g_acct);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::string text;
            for (int c = 1; c < 7; ++c)
                if (const unsigned char *t = sqlite3_column_text(rows, c))
                    text += reinterpret_cast<const char *>(t);
            all.emplace_back(sqlite3_column_int64(rows, 0), std::move(text));
        }
        sqlite3_reset(rows);
        qint64 cats = 0;
        for (std::size_t r = all.size() - Screen; r < all.size(); ++r) {
            sqlite3_bind_int(first, 1, g_acct);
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
BENCHMARK(BM_RawLastScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    makeClub();
    zt::bench::initialize(argc, argv);
    bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    const bench::Timing ours = reporter.median("BM_RegisterLastScreen");
    std::printf(
        "\nregister last screen of %d rows (medians of %d runs; the screen itself: goal under 100 ms, %.1f ms):\n",
        Rows, bench::kRuns, ours.wallMs);
    bench::printRatio("register last screen", ours, reporter.median("BM_RawLastScreen"), bench::kGoal);
    g_club.reset();
    delete g_work;
    return 0;
}
