// Times the invoice run's statement building (the RACCOUNT row and the lines
// of every account of the large club that make_club writes) and the
// close-out of every account, each beside raw SQLite doing the same reads
// and writes. Prints the ratios (goal: at most 2). Run by hand:
//   build-dir/bench/bench_invoices [--club=file.zdb] [--benchmark_filter=...]
// With --club the file is copied first: the close-out writes to copies.
#include "bench_support.h"
#include "core/globals.h"
#include "invoices/close_out.h"
#include "invoices/invoice_run.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "real_club.h"
#include "reports/engine/report_tables.h"
#include "shell/code_lists.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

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
// athletes) and writes (one account row, one row per line) in plain SQL.
void BM_Statements_Raw(benchmark::State &state)
{
    db::Database club(g_clubPath, db::OpenMode::Exclusive);
    auto rpt = reportDb();
    for (auto _ : state) {
        rpt->execute(QStringLiteral("DELETE FROM RACCOUNT"));
        rpt->execute(QStringLiteral("DELETE FROM RTRANSACTION"));
        db::Transaction tx(*rpt);
        db::Statement fam(
            club,
            QStringLiteral("SELECT family_no, acct_no, primary_lastname, curbal_1, curbal_2, curbal_3, curbal_4, "
                           "curbal_5 FROM Family WHERE family_no = ?"));
        db::Statement lines(club,
                            QStringLiteral("SELECT posting_date, trans_abbr, trans_description, debit_amount, "
                                           "credit_amount FROM \"Transaction\" WHERE family_no = ? "
                                           "ORDER BY trans_abbr, posting_date"));
        db::Statement ath(club,
                          QStringLiteral("SELECT first_name, last_name, birth_date FROM athletezt "
                                         "WHERE family_no = ? ORDER BY birth_date DESC"));
        db::Statement addAcct(*rpt,
                              QStringLiteral("INSERT INTO RACCOUNT (family_no, acct_no, mail_to, curbal_1, "
                                             "curbal_2, curbal_3, curbal_4, curbal_5, athname_1) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        db::Statement addLine(*rpt,
                              QStringLiteral("INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, "
                                             "trans_description, debit_amount, credit_amount) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const qint32 f : g_accounts) {
            fam.bindAll({f});
            if (!fam.next())
                continue;
            const QVariantList row{
                f, fam.value(1), fam.value(2), fam.value(3), fam.value(4), fam.value(5), fam.value(6), fam.value(7)};
            fam.reset();
            QString athlete;
            ath.bindAll({f});
            while (ath.next())
                athlete = ath.value(0).toString() + u' ' + ath.value(1).toString();
            ath.reset();
            addAcct.bindAll(row + QVariantList{athlete});
            addAcct.execute();
            lines.bindAll({f});
            while (lines.next()) {
                addLine.bindAll({f, lines.value(0), lines.value(1), lines.value(2), lines.value(3), lines.value(4)});
                addLine.execute();
            }
            lines.reset();
        }
        tx.commit();
    }
}

void BM_CloseOut_Layer(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = clubCopy();
        db::Database club(copy, db::OpenMode::Exclusive);
        LoadCodeLists(club);
        state.ResumeTiming();
        const CloseOutResult r = CloseOutAccounts(club, g_accounts, false, 0, QDate(2025, 9, 30));
        if (r.accountsClosed == 0)
            state.SkipWithError("nothing closed out");
    }
}

// One transaction per account: the copy to History, the delete, the carry-forward.
void BM_CloseOut_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = clubCopy();
        db::Database club(copy, db::OpenMode::Exclusive);
        state.ResumeTiming();
        for (const qint32 f : g_accounts) {
            if (!club.scalar(QStringLiteral("SELECT 1 FROM \"Transaction\" WHERE family_no = ? LIMIT 1"), {f})
                     .isValid())
                continue;
            db::Transaction tx(club);
            club.execute(QStringLiteral("INSERT INTO History (family_no, posting_date, trans_abbr, invtran_ptr, "
                                        "trans_abbrdesc, trans_description, tax_amount, debit_amount, credit_amount, "
                                        "entered_date) SELECT family_no, posting_date, trans_abbr, invtran_ptr, ' ', "
                                        "trans_description, COALESCE(tax_amount, 0), COALESCE(debit_amount, 0), "
                                        "COALESCE(credit_amount, 0), entered_date FROM \"Transaction\" "
                                        "WHERE family_no = ? ORDER BY posting_date, invtran_ptr"),
                         {f});
            club.execute(QStringLiteral("DELETE FROM \"Transaction\" WHERE family_no = ?"), {f});
            club.execute(QStringLiteral("UPDATE Family SET prevbal_1 = curbal_1, prevbal_2 = curbal_2, prevbal_3 = "
                                        "curbal_3, prevbal_4 = curbal_4, prevbal_5 = curbal_5, closeout_date = ? "
                                        "WHERE family_no = ?"),
                         {QDate(2025, 9, 30), f});
            tx.commit();
        }
    }
}

BENCHMARK(BM_Statements_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Statements_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseOut_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseOut_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);

void ratio(zt::bench::RatioReporter &reporter, const char *what, const char *layer, const char *raw)
{
    if (!reporter.times.count(layer) || !reporter.times.count(raw))
        return;
    const double r = reporter.times[layer] / reporter.times[raw];
    std::printf("%-36s %10.2f ms vs %10.2f ms  ratio %.2f%s\n", what, reporter.times[layer], reporter.times[raw], r,
                r <= 2.0 ? "  (within goal)" : "  (OVER GOAL)");
}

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
    ratio(reporter, "statements of every account", "BM_Statements_Layer", "BM_Statements_Raw");
    ratio(reporter, "close-out of every account", "BM_CloseOut_Layer", "BM_CloseOut_Raw");
    benchmark::Shutdown();
    return 0;
}
