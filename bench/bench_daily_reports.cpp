// The financial summary by facility and the daily report over the whole
// large club (5,000 accounts, 250,000 open and closed-out postings), each
// beside raw SQLite reading the same rows and totalling or laying them out
// the same way. Prints the ratios (goal: at most 1.5). Run by hand:
//   build-dir/bench/bench_daily_reports [--club=<path>] [--benchmark_filter=...]
#include "bench_support.h"
#include "core/code_list_state.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "real_club.h"
#include "reports/financial/daily_report.h"
#include "reports/financial/facility_summary.h"
#include "shell/code_lists.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace zt;

namespace {

std::unique_ptr<db::Database> g_club;
const QDate kStart(1990, 1, 1);
const QDate kEnd(2040, 12, 31);

QByteArray sqlDate(const QDate &d)
{
    return d.toString(Qt::ISODate).toLatin1() + " 00:00:00";
}

void BM_FacilitySummary(benchmark::State &state)
{
    reports::FacilitySummaryRequest r;
    r.choice = reports::FacilitySummaryChoice::ChargesAndCredits;
    r.from = kStart;
    r.to = kEnd;
    for (auto _ : state)
        benchmark::DoNotOptimize(reports::SumFacilityTotals(*g_club, r));
}
BENCHMARK(BM_FacilitySummary)->Unit(benchmark::kMillisecond);

// Raw: the accounts' codes and balances in name order, then each posting
// table's range summed per account and exact code (the same grouped reads);
// each code's category row looked up in the loaded category list (codes of
// no category row 1 to 5 counted apart), each facility named from the
// loaded facility list with its sort key, and the facilities sorted by it.
void BM_RawFacilitySummary(benchmark::State &state)
{
    struct Facility
    {
        std::string code;
        std::string sortKey;
        std::array<qint64, 23> sums{}; // charges, credits, due, escrow per row; tax; other charges, credits
    };
    std::unordered_map<std::string, int> rowOfCode;
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i)
        rowOfCode.emplace(gInvCodeArray[i].invoice_abbr.trimmed().toStdString(), gInvCodeArray[i].row_no);
    std::unordered_map<std::string, std::string> nameOfFacility;
    for (qsizetype i = 0; i + 1 < gPoolArray.size(); ++i)
        nameOfFacility.emplace(gPoolArray[i].pool_abbr.trimmed().toStdString(),
                               gPoolArray[i].pool_name.toUpper().toStdString());
    const auto trimmed = [](const char *t) {
        std::string_view v(t ? t : "");
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ')
            v.remove_suffix(1);
        return std::string(v);
    };
    sqlite3 *h = g_club->handle();
    sqlite3_stmt *accounts = nullptr, *sums[2] = {};
    sqlite3_prepare_v2(h,
                       "SELECT family_no, facility_abbr, curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 FROM "
                       "family ORDER BY primary_lastname, primary_firstname1",
                       -1, &accounts, nullptr);
    const char *tables[2] = {"\"Transaction\"", "\"History\""};
    for (int t = 0; t < 2; ++t)
        sqlite3_prepare_v2(
            h,
            (std::string("SELECT family_no, trans_abbr, SUM(COALESCE(debit_amount, 0)), "
                         "SUM(COALESCE(credit_amount, 0)), SUM(COALESCE(tax_amount, 0)) FROM ")
             + tables[t]
             + " WHERE posting_date >= ? AND posting_date < ? GROUP BY family_no, trans_abbr COLLATE BINARY")
                .c_str(),
            -1, &sums[t], nullptr);
    const QByteArray from = sqlDate(kStart), to = sqlDate(kEnd.addDays(1));
    for (auto _ : state) {
        std::vector<Facility> facilities;
        std::unordered_map<std::string, std::size_t> facilityOfCode;
        std::unordered_map<qint64, std::size_t> ofAccount;
        while (sqlite3_step(accounts) == SQLITE_ROW) {
            const char *c = reinterpret_cast<const char *>(sqlite3_column_text(accounts, 1));
            const std::string code(c ? c : "");
            auto it = facilityOfCode.find(code);
            if (it == facilityOfCode.end()) {
                it = facilityOfCode.emplace(code, facilities.size()).first;
                const auto name = nameOfFacility.find(trimmed(c));
                std::string key = name == nameOfFacility.end() ? std::string(" ") : name->second;
                key.resize(23, ' ');
                facilities.push_back({code, std::move(key), {}});
            }
            ofAccount[sqlite3_column_int64(accounts, 0)] = it->second;
            auto &f = facilities[it->second].sums;
            for (int k = 0; k < 5; ++k) {
                const qint64 b = sqlite3_column_int64(accounts, 2 + k);
                if (b != 0)
                    f[std::size_t(b > 0 ? 4 * k + 2 : 4 * k + 3)] += b;
            }
        }
        sqlite3_reset(accounts);
        for (sqlite3_stmt *s : sums) {
            sqlite3_bind_text(s, 1, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, to.constData(), -1, SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto account = ofAccount.find(sqlite3_column_int64(s, 0));
                if (account == ofAccount.end())
                    continue;
                auto &f = facilities[account->second].sums;
                const auto row = rowOfCode.find(trimmed(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))));
                const int k = row == rowOfCode.end() ? 0 : row->second;
                if (k < 1 || k > 5) {
                    f[21] += sqlite3_column_int64(s, 2);
                    f[22] += sqlite3_column_int64(s, 3);
                    continue;
                }
                f[std::size_t(4 * k - 4)] += sqlite3_column_int64(s, 2);
                f[std::size_t(4 * k - 3)] += sqlite3_column_int64(s, 3);
                if (k == 4)
                    f[20] += sqlite3_column_int64(s, 4);
            }
            sqlite3_reset(s);
        }
        std::stable_sort(facilities.begin(), facilities.end(),
                         [](const Facility &x, const Facility &y) { return x.sortKey < y.sortKey; });
        benchmark::DoNotOptimize(facilities);
    }
    sqlite3_finalize(accounts);
    for (sqlite3_stmt *s : sums)
        sqlite3_finalize(s);
}
BENCHMARK(BM_RawFacilitySummary)->Unit(benchmark::kMillisecond);

void BM_DailyReport(benchmark::State &state)
{
    reports::DailyReportRequest r;
    r.from = kStart;
    r.to = kEnd;
    for (auto _ : state)
        benchmark::DoNotOptimize(reports::BuildDailyReport(*g_club, r, kEnd));
}
BENCHMARK(BM_DailyReport)->Unit(benchmark::kMillisecond);

// Raw: both joins in name, date and category order, one fixed-column line
// and sort key per posting (with the account name from the row), sorted
// together, and the category totals.
void BM_RawDailyReport(benchmark::State &state)
{
    sqlite3 *h = g_club->handle();
    sqlite3_stmt *rows[2] = {};
    const char *tables[2] = {"\"Transaction\"", "\"History\""};
    for (int t = 0; t < 2; ++t)
        sqlite3_prepare_v2(h,
                           (std::string("SELECT t.posting_date, t.trans_abbr, t.trans_description, t.debit_amount, "
                                        "t.credit_amount, f.acct_no, f.primary_lastname, f.primary_firstname1 FROM ")
                            + tables[t]
                            + " t INNER JOIN family f ON t.family_no = f.family_no WHERE t.entered_date >= ? AND "
                              "t.entered_date < ? ORDER BY f.primary_lastname, f.primary_firstname1, "
                              "t.posting_date, t.trans_abbr")
                               .c_str(),
                           -1, &rows[t], nullptr);
    const QByteArray from = sqlDate(kStart), to = sqlDate(kEnd.addDays(1));
    const auto text = [](sqlite3_stmt *s, int c) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)));
    };
    for (auto _ : state) {
        std::vector<std::pair<QString, QString>> lines;
        qint64 charges[6] = {}, credits[6] = {};
        for (sqlite3_stmt *s : rows) {
            sqlite3_bind_text(s, 1, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, to.constData(), -1, SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const QString last = text(s, 6), first = text(s, 7), code = text(s, 1);
                const qint64 debit = sqlite3_column_int64(s, 3), credit = sqlite3_column_int64(s, 4);
                const QString line = text(s, 5).rightJustified(6, ' ', true) + ' '
                    + (last + QStringLiteral(", ") + first).leftJustified(24, ' ', true) + ' '
                    + text(s, 0).left(10).leftJustified(11) + ' ' + code.leftJustified(15) + ' '
                    + text(s, 2).leftJustified(38, ' ', true)
                    + QString::number(double(debit) / 10000, 'f', 2).rightJustified(11)
                    + QString::number(double(credit) / 10000, 'f', 2).rightJustified(11);
                const QString key = last.toUpper().leftJustified(20, ' ', true)
                    + first.toUpper().leftJustified(20, ' ', true) + text(s, 0).left(10) + code;
                lines.emplace_back(key, line);
                const int k = code.isEmpty() ? 0 : code[0].unicode() % 6;
                charges[k] += debit;
                credits[k] += credit;
            }
            sqlite3_reset(s);
        }
        std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(charges);
        benchmark::DoNotOptimize(credits);
    }
    for (sqlite3_stmt *s : rows)
        sqlite3_finalize(s);
}
BENCHMARK(BM_RawDailyReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);
    QString clubPath;
    std::vector<char *> args = bench::takeClubOption(argc, argv, clubPath);
    QTemporaryDir scratch;
    if (clubPath.isEmpty()) {
        clubPath = scratch.filePath(QStringLiteral("Big.zdb"));
        std::printf("writing a large club to %s ...\n", qPrintable(clubPath));
        bench::makeRealClub(clubPath, bench::RealClubSize{});
    }
    g_club = std::make_unique<db::Database>(clubPath, db::OpenMode::Shared);
    g_club->setPageCache(db::ClubPageCacheKiB); // as the program's club connection
    LoadCodeLists(*g_club);
    int n = int(args.size());
    zt::bench::initialize(n, args.data());
    bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    bench::printRatio("facility summary, whole club", reporter.median("BM_FacilitySummary"),
                      reporter.median("BM_RawFacilitySummary"), bench::kGoal);
    bench::printRatio("daily report, every posting", reporter.median("BM_DailyReport"),
                      reporter.median("BM_RawDailyReport"), bench::kGoal);
    std::printf("peak memory %.0f MiB\n", bench::peakMemoryMiB());
    g_club.reset();
    return 0;
}
