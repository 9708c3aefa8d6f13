// Times the invoice run's statement building (the RACCOUNT row and the lines
// of every account of the large club that make_club writes) and the
// close-out of every account, each beside raw SQLite (the C API) doing the
// same reads and writes, three runs each. Prints the ratios of the medians
// (goal: at most 1.5). Run by hand:
//   build-dir/bench/bench_invoices [--club=file.zdb] [--benchmark_filter=...]
// With --club the file is copied first: the close-out writes to copies.
#include "bench_support.h"
#include "core/globals.h"
#include "invoices/close_out.h"
#include "invoices/invoice_run.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "raw_sqlite.h"
#include "real_club.h"
#include "reports/engine/report_tables.h"
#include "shell/code_lists.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

using namespace zt;

namespace {

QString g_source;
QTemporaryDir *g_work = nullptr;
QString g_clubPath;
QList<qint32> g_accounts;

QString clubCopy()
{
    const QString copy = g_work->filePath(QStringLiteral("Copy.zdb"));
    QFile::remove(copy);
    QFile::copy(g_clubPath, copy);
    return copy;
}

std::unique_ptr<db::Database> reportDb()
{
    const QString path = g_work->filePath(QStringLiteral("Rpt.db"));
    QFile::remove(path);
    auto rpt = std::make_unique<db::Database>(db::Database::create(path));
    db::createTable(*rpt, reports::reportTableDef(QStringLiteral("RACCOUNT")));
    db::createTable(*rpt, reports::reportTableDef(QStringLiteral("RTRANSACTION")));
    return rpt;
}

void BM_Statements_Layer(benchmark::State &state)
{
    db::Database club(g_clubPath, db::OpenMode::Exclusive);
    LoadCodeLists(club);
    auto rpt = reportDb();
    for (auto _ : state) {
        const InvoiceRunResult r = CreateInvoiceStatements(club, *rpt, g_accounts, {}, 0);
        if (r.built.size() != g_accounts.size())
            state.SkipWithError("not every account got its statement");
    }
}

// The same reads (the account row, its lines in category order, its
// athletes) and writes (one account row, one row per line, one commit)
// through the sqlite3 C API.
void BM_Statements_Raw(benchmark::State &state)
{
    bench::RawDb club(g_clubPath.toStdString());
    reportDb();
    bench::RawDb rpt(g_work->filePath(QStringLiteral("Rpt.db")).toStdString());
    for (auto _ : state) {
        rpt.exec("DELETE FROM RACCOUNT; DELETE FROM RTRANSACTION");
        rpt.exec("BEGIN IMMEDIATE");
        bench::RawStmt fam(club,
                           "SELECT family_no, acct_no, primary_lastname, curbal_1, curbal_2, curbal_3, "
                           "curbal_4, curbal_5 FROM Family WHERE family_no = ?");
        bench::RawStmt lines(club,
                             "SELECT posting_date, trans_abbr, trans_description, debit_amount, "
                             "credit_amount FROM \"Transaction\" WHERE family_no = ? "
                             "ORDER BY trans_abbr, posting_date");
        bench::RawStmt ath(club,
                           "SELECT first_name, last_name, birth_date FROM athletezt "
                           "WHERE family_no = ? ORDER BY birth_date DESC");
        bench::RawStmt addAcct(rpt,
                               "INSERT INTO RACCOUNT (family_no, acct_no, mail_to, curbal_1, "
                               "curbal_2, curbal_3, curbal_4, curbal_5, athname_1) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        bench::RawStmt addLine(rpt,
                               "INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, "
                               "trans_description, debit_amount, credit_amount) "
                               "VALUES (?, ?, ?, ?, ?, ?)");
        std::string athlete;
        for (const qint32 f : g_accounts) {
            fam.bind(1, std::int64_t(f));
            if (!fam.next())
                continue;
            for (int c = 0; c < 8; ++c)
                addAcct.bindColumn(c + 1, fam.handle(), c);
            athlete.clear();
            ath.bind(1, std::int64_t(f));
            while (ath.next())
                athlete.assign(ath.text(0)).append(1, ' ').append(ath.text(1));
            addAcct.bind(9, athlete);
            addAcct.run();
            fam.reset();
            lines.bind(1, std::int64_t(f));
            while (lines.next()) {
                addLine.bind(1, std::int64_t(f));
                for (int c = 0; c < 5; ++c)
                    addLine.bindColumn(c + 2, lines.handle(), c);
                addLine.run();
            }
        }
        rpt.exec("COMMIT");
    }
}

void BM_CloseOut_Layer(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = clubCopy();
        db::Database club(copy, db::OpenMode::Exclusive);
        // As the program's club connection has it.
        club.setPageCache(db::ClubPageCacheKiB);
        LoadCodeLists(club);
        state.ResumeTiming();
        const CloseOutResult r = CloseOutAccounts(club, g_accounts, false, Money(), QDate(2025, 9, 30));
        if (r.accountsClosed == 0)
            state.SkipWithError("nothing closed out");
    }
}

// The same work as raw SQLite does it most simply: in one transaction, the
// accounts with open transactions found, their transactions copied to
// History (account by account, in the order of posting, with the category
// descriptions), deleted, and the balances carried forward, each step one
// statement over every account.
void BM_CloseOut_Raw(benchmark::State &state)
{
    std::string accounts = "[";
    for (const qint32 f : g_accounts)
        accounts += std::to_string(f) + ',';
    accounts.back() = ']';
    std::string desc = "CASE";
    std::vector<std::string> descParams;
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i) {
        const InvoiceCodeEntry &e = gInvCodeArray.at(i);
        if (e.invoice_abbr.trimmed().isEmpty())
            continue;
        desc += " WHEN TRIM(t.trans_abbr) = ? COLLATE BINARY THEN ?";
        descParams.push_back(e.invoice_abbr.trimmed().toStdString());
        descParams.push_back(e.invoice_desc.toStdString());
    }
    desc = descParams.empty() ? "' '" : desc + " ELSE ' ' END";
    const std::string copySql =
        "INSERT INTO History (family_no, posting_date, trans_abbr, invtran_ptr, trans_abbrdesc, "
        "trans_description, tax_amount, debit_amount, credit_amount, entered_date) "
        "SELECT t.family_no, t.posting_date, t.trans_abbr, t.invtran_ptr, "
        + desc
        + ", t.trans_description, COALESCE(t.tax_amount, 0), COALESCE(t.debit_amount, 0), "
          "COALESCE(t.credit_amount, 0), t.entered_date FROM json_each(?) a "
          "JOIN \"Transaction\" t ON t.family_no = a.value ORDER BY a.key, t.posting_date, t.invtran_ptr";
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = clubCopy();
        bench::RawDb club(copy.toStdString());
        club.exec("PRAGMA cache_size=-65536");
        state.ResumeTiming();
        club.exec("BEGIN IMMEDIATE");
        bench::RawStmt open(club,
                            "SELECT a.value FROM json_each(?) a WHERE EXISTS (SELECT 1 FROM \"Transaction\" t "
                            "WHERE t.family_no = a.value) ORDER BY a.key");
        std::string closing = "[";
        open.bind(1, std::string_view(accounts));
        while (open.next())
            closing += std::to_string(open.int64(0)) + ',';
        closing.back() = ']';
        bench::RawStmt move(club, copySql.c_str());
        int p = 1;
        for (const std::string &v : descParams)
            move.bind(p++, std::string_view(v));
        const int moved = move.bind(p, std::string_view(closing)).run();
        bench::RawStmt drop(club, "DELETE FROM \"Transaction\" WHERE family_no IN (SELECT value FROM json_each(?))");
        if (drop.bind(1, std::string_view(closing)).run() != moved)
            club.fail("the open transactions changed");
        bench::RawStmt carry(club,
                             "UPDATE Family SET prevbal_1 = curbal_1, prevbal_2 = curbal_2, prevbal_3 = "
                             "curbal_3, prevbal_4 = curbal_4, prevbal_5 = curbal_5, closeout_date = ? "
                             "WHERE family_no IN (SELECT value FROM json_each(?))");
        carry.bind(1, std::string_view("2025-09-30 00:00:00")).bind(2, std::string_view(closing)).run();
        club.exec("COMMIT");
    }
}

BENCHMARK(BM_Statements_Layer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(bench::kRuns);
BENCHMARK(BM_Statements_Raw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(bench::kRuns);
BENCHMARK(BM_CloseOut_Layer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(bench::kRuns);
BENCHMARK(BM_CloseOut_Raw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(bench::kRuns);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, g_source);
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    benchmark::Initialize(&restCount, rest.data());
    QTemporaryDir work;
    g_work = &work;
    g_clubPath = work.filePath(QStringLiteral("BigClub.zdb"));
    try {
        if (g_source.isEmpty()) {
            std::printf("writing a large club to %s ...\n", qPrintable(g_clubPath));
            bench::makeRealClub(g_clubPath, bench::RealClubSize{});
        } else if (!QFile::copy(g_source, g_clubPath)) {
            std::fprintf(stderr, "bench_invoices: cannot copy %s\n", qPrintable(g_source));
            return 1;
        }
        db::Database club(g_clubPath, db::OpenMode::Exclusive);
        // The category descriptions, which the raw close-out copies too.
        LoadCodeLists(club);
        for (const QVariantList &r : club.select(QStringLiteral("SELECT family_no FROM Family WHERE family_no <> 0 "
                                                                "ORDER BY family_no"))
                                         .rows)
            g_accounts << r.value(0).toInt();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_invoices: %s\n", e.what());
        return 1;
    }
    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%lld accounts\n", static_cast<long long>(g_accounts.size()));
    bench::printRatio("statements of every account", reporter.median("BM_Statements_Layer"),
                      reporter.median("BM_Statements_Raw"), bench::kGoal);
    bench::printRatio("close-out of every account", reporter.median("BM_CloseOut_Layer"),
                      reporter.median("BM_CloseOut_Raw"), bench::kGoal);
    benchmark::Shutdown();
    return 0;
}
