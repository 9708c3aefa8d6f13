// Times Speed Add posting to every account of a large club and the global
// deletion of those postings with its balance recomputation, each beside
// raw SQLite doing the same inserts, updates and deletes, and prints the
// ratios (goal: at most 2). Run by hand:
//   build-dir/bench/bench_transactions [--benchmark_filter=...]
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/new_database.h"
#include "shell/code_lists.h"
#include "shell/globals.h"
#include "transactions/global_delete.h"
#include "transactions/speed_add.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>

using namespace zt;

namespace {

constexpr int Accounts = 3000;
constexpr int PostingsPerAccount = 100;
const QDate PostingDay(2024, 6, 1);

// One large club, made once: every account with its history of postings
// in category D and a Speed Add amount to post in category E.
db::Database &club()
{
    static QTemporaryDir dir;
    static std::unique_ptr<db::Database> db = [] {
        std::unique_ptr<db::Database> made;
        if (!CreateNewDataDatabase(dir.filePath(QStringLiteral("Large.zdb")), made))
            std::abort();
        LoadCodeLists(*made);
        db::Transaction tx(*made);
        db::Statement account(*made, QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, "
                                                    "primary_firstname1) VALUES (?, ?, 'Pat')"));
        db::Statement posting(*made, QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, "
                                                    "debit_amount, credit_amount, trans_description, entered_date) "
                                                    "VALUES (?, 'D', ?, ?, 0, 'Dues', ?)"));
        for (int a = 1; a <= Accounts; ++a) {
            account.bindAll({a, QStringLiteral("Name%1").arg(a, 5, 10, QLatin1Char('0'))});
            account.execute();
            const qint64 familyNo = made->lastInsertRowId();
            for (int p = 0; p < PostingsPerAccount; ++p) {
                const QDate day = QDate(2023, 1, 1).addDays(p);
                posting.bindAll({familyNo, day, QVariant::fromValue(Money::fromUnits(10 + p % 5)), day});
                posting.execute();
            }
        }
        tx.commit();
        return made;
    }();
    return *db;
}

// Puts back what a round changed: no Speed Add postings, fresh amounts, balances 0.
void resetRound(db::Database &d)
{
    d.execute(QStringLiteral("DELETE FROM \"Transaction\" WHERE trans_abbr = 'E'"));
    d.execute(QStringLiteral("UPDATE Family SET speedaddamount_1 = 250000 + family_no * 100, curbal_1 = 0, curbal_2 = 0"));
}

SpeedAddPosting entryFee()
{
    return {QStringLiteral("E"), PostingDay, QStringLiteral("Meet fee"), false};
}

void BM_SpeedAdd_Layer(benchmark::State &state)
{
    db::Database &d = club();
    for (auto _ : state) {
        state.PauseTiming();
        resetRound(d);
        state.ResumeTiming();
        benchmark::DoNotOptimize(PostSpeedAdd(d, {StatusFilter::ActiveOnly, {}}, 0, entryFee()));
    }
    state.SetItemsProcessed(state.iterations() * Accounts);
}

void exec(sqlite3 *h, const char *sql)
{
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

void BM_SpeedAdd_Raw(benchmark::State &state)
{
    db::Database &d = club();
    sqlite3 *h = d.handle();
    for (auto _ : state) {
        state.PauseTiming();
        resetRound(d);
        state.ResumeTiming();
        exec(h, "BEGIN IMMEDIATE");
        sqlite3_stmt *list = nullptr, *add = nullptr, *bal = nullptr;
        sqlite3_prepare_v2(h, "SELECT family_no, speedaddamount_1 FROM Family WHERE family_no <> 0 AND is_inactive = 0 "
                              "AND COALESCE(speedaddamount_1, 0) <> 0 ORDER BY primary_lastname, primary_firstname1, family_no",
                           -1, &list, nullptr);
        sqlite3_prepare_v2(h, "INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, trans_description, "
                              "tax_amount, debit_amount, credit_amount, entered_date) VALUES (?, ?, 'E', 'Meet fee', 0, ?, 0, ?)",
                           -1, &add, nullptr);
        sqlite3_prepare_v2(h, "UPDATE Family SET curbal_2 = COALESCE(curbal_2, 0) + ? WHERE family_no = ?", -1, &bal, nullptr);
        std::vector<std::pair<sqlite3_int64, sqlite3_int64>> rows;
        while (sqlite3_step(list) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(list, 0), sqlite3_column_int64(list, 1));
        for (const auto &[familyNo, amount] : rows) {
            sqlite3_bind_int64(add, 1, familyNo);
            sqlite3_bind_text(add, 2, "2024-06-01 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int64(add, 3, amount);
            sqlite3_bind_text(add, 4, "2024-06-01 00:00:00", -1, SQLITE_STATIC);
            sqlite3_step(add);
            sqlite3_reset(add);
            sqlite3_bind_int64(bal, 1, amount);
            sqlite3_bind_int64(bal, 2, familyNo);
            sqlite3_step(bal);
            sqlite3_reset(bal);
        }
        exec(h, "UPDATE Family SET speedaddamount_1 = 0");
        exec(h, "COMMIT");
        sqlite3_finalize(list);
        sqlite3_finalize(add);
        sqlite3_finalize(bal);
    }
    state.SetItemsProcessed(state.iterations() * Accounts);
}

// The filter and ticks of a deletion of every Speed Add posting.
TranDeleteFilter postedDay()
{
    return {PostingDay, PostingDay, 2, 0};
}

void postRound(db::Database &d)
{
    resetRound(d);
    PostSpeedAdd(d, {StatusFilter::ActiveOnly, {}}, 0, entryFee());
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
        benchmark::DoNotOptimize(DeleteTickedTransactions(d, postedDay(), ticked));
    }
    state.SetItemsProcessed(state.iterations() * Accounts);
}

void BM_GlobalDelete_Raw(benchmark::State &state)
{
    db::Database &d = club();
    sqlite3 *h = d.handle();
    for (auto _ : state) {
        state.PauseTiming();
        postRound(d);
        state.ResumeTiming();
        exec(h, "BEGIN IMMEDIATE");
        sqlite3_stmt *list = nullptr, *delSplit = nullptr, *delRow = nullptr, *sums = nullptr, *prev = nullptr,
                     *set = nullptr;
        sqlite3_prepare_v2(h, "SELECT t.invtran_ptr, t.family_no FROM \"Transaction\" t INNER JOIN Family f "
                              "ON t.family_no = f.family_no WHERE t.posting_date >= '2024-06-01 00:00:00' AND "
                              "t.posting_date < '2024-06-02 00:00:00' AND t.trans_abbr = 'E' "
                              "ORDER BY f.primary_lastname, t.trans_abbr, t.posting_date, t.invtran_ptr",
                           -1, &list, nullptr);
        sqlite3_prepare_v2(h, "DELETE FROM InvoiceSplitTran WHERE invtran_ptr = ?", -1, &delSplit, nullptr);
        sqlite3_prepare_v2(h, "DELETE FROM \"Transaction\" WHERE invtran_ptr = ?", -1, &delRow, nullptr);
        sqlite3_prepare_v2(h, "SELECT prevbal_1, prevbal_2, prevbal_3, prevbal_4, prevbal_5, curbal_1, curbal_2, "
                              "curbal_3, curbal_4, curbal_5 FROM Family WHERE family_no = ?", -1, &prev, nullptr);
        sqlite3_prepare_v2(h, "SELECT trans_abbr, debit_amount, credit_amount FROM \"Transaction\" WHERE family_no = ?",
                           -1, &sums, nullptr);
        sqlite3_prepare_v2(h, "UPDATE Family SET curbal_1 = ?, curbal_2 = ? WHERE family_no = ?", -1, &set, nullptr);
        std::vector<std::pair<sqlite3_int64, sqlite3_int64>> rows;
        while (sqlite3_step(list) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(list, 0), sqlite3_column_int64(list, 1));
        std::vector<sqlite3_int64> accounts;
        for (const auto &[ptr, familyNo] : rows) {
            sqlite3_bind_int64(delSplit, 1, ptr);
            sqlite3_step(delSplit);
            sqlite3_reset(delSplit);
            sqlite3_bind_int64(delRow, 1, ptr);
            sqlite3_step(delRow);
            sqlite3_reset(delRow);
            accounts.push_back(familyNo);
        }
        for (sqlite3_int64 familyNo : accounts) {
            sqlite3_bind_int64(prev, 1, familyNo);
            sqlite3_step(prev);
            sqlite3_int64 b1 = sqlite3_column_int64(prev, 0), b2 = sqlite3_column_int64(prev, 1);
            sqlite3_reset(prev);
            sqlite3_bind_int64(sums, 1, familyNo);
            while (sqlite3_step(sums) == SQLITE_ROW) {
                const char *code = reinterpret_cast<const char *>(sqlite3_column_text(sums, 0));
                const sqlite3_int64 net = sqlite3_column_int64(sums, 1) - sqlite3_column_int64(sums, 2);
                if (code && code[0] == 'D')
                    b1 += net;
                else if (code && code[0] == 'E')
                    b2 += net;
            }
            sqlite3_reset(sums);
            sqlite3_bind_int64(set, 1, b1);
            sqlite3_bind_int64(set, 2, b2);
            sqlite3_bind_int64(set, 3, familyNo);
            sqlite3_step(set);
            sqlite3_reset(set);
        }
        exec(h, "COMMIT");
        for (sqlite3_stmt *s : {list, delSplit, delRow, sums, prev, set})
            sqlite3_finalize(s);
    }
    state.SetItemsProcessed(state.iterations() * Accounts);
}

BENCHMARK(BM_SpeedAdd_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SpeedAdd_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GlobalDelete_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GlobalDelete_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const std::string name = r.benchmark_name();
            times[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char *what, const char *a, const char *b) {
        if (!reporter.times.count(a) || !reporter.times.count(b))
            return;
        const double r = reporter.times[a] / reporter.times[b];
        std::printf("%-44s %10.2f ms vs %10.2f ms  ratio %.2f%s\n", what, reporter.times[a], reporter.times[b], r,
                    r <= 2.0 ? "  (within goal)" : "  (OVER GOAL)");
    };
    std::printf("\n");
    ratio("Speed Add posting: program / raw", "BM_SpeedAdd_Layer", "BM_SpeedAdd_Raw");
    ratio("global deletion + balances: program / raw", "BM_GlobalDelete_Layer", "BM_GlobalDelete_Raw");
    benchmark::Shutdown();
    return 0;
}
