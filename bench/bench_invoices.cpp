// Times the invoice run's statement building (the RACCOUNT row and the lines
// of every account of the large club that make_club writes) and the
// close-out of every account, each beside raw SQLite (the C API) doing the
// same reads and writes, five runs each (the close-out of the active
// accounts, handed over as the Invoices window hands them after Select All:
// sorted by name); and the invoice window's opening
// (every tick cleared, the account list's keys read in name order and its
// first screen painted) beside raw SQLite clearing the same ticks and reading
// the same keys and the first screen's rows, each side on a newly opened club
// connection. Prints the ratios of the medians (goal: at most 1.5). Run by
// hand:
//   build-dir/bench/bench_invoices [--club=file.zdb] [--benchmark_filter=...]
// During each close-out another workstation tries a read every 50 ms
// (read_probe.h); the line "close-out: longest read refused at another
// workstation N ms" gives the median over the runs of the longest time such
// a read could not be had, and the program's close-out runs on a shared open
// of the club, as a workstation opens it.
// With --club the file is copied first: the close-out writes to copies.
#include "bench_support.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/session_state.h"
#include "first_paint.h"
#include "invoices/close_out.h"
#include "invoices/invoice_accounts.h"
#include "invoices/invoice_run.h"
#include "invoices/ui/invoice_window.h"
#include "main_window_shown.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/ui/banded_style.h"
#include "raw_sqlite.h"
#include "read_probe.h"
#include "real_club.h"
#include "reports/engine/report_tables.h"
#include "shell/code_lists.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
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
// The accounts the close-out is given, as the Invoices window gives them
// after Select All in its opening state (active accounts, both billing
// methods, every facility, sorted by name).
QList<qint32> g_closeOutAccounts;
// The close-out's page cache for its run (ZT_CLOSEOUT_CACHE_MIB, to weigh
// the batch size against the time, the refused reads and the memory).
int g_closeOutCacheKiB = kCloseOutCacheKiB;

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

// The process's resident high-water mark during the program's statement
// runs (the most of them), in MiB.
double g_statementsPeakMiB = 0;

void BM_Statements_Layer(benchmark::State &state)
{
    db::Database club(g_clubPath, db::OpenMode::Exclusive);
    club.setPageCache(db::ClubPageCacheKiB); // as the program's club connection
    LoadCodeLists(club);
    auto rpt = reportDb();
    bench::resetPeakMemory();
    for (auto _ : state) {
        const InvoiceRunResult r = CreateInvoiceStatements(club, *rpt, g_accounts, {}, 0);
        if (r.built.size() != g_accounts.size())
            state.SkipWithError("not every account got its statement");
    }
    g_statementsPeakMiB = std::max(g_statementsPeakMiB, bench::peakMemoryMiB());
}

// The same reads (the account row, its lines in category order, once) and
// writes (the account row with the columns the statement fills, one row per
// line, one commit) through the sqlite3 C API. The account row is written
// after its lines here, as the category totals come from the one walk over
// them; the program writes it first, which costs the same.
void BM_Statements_Raw(benchmark::State &state)
{
    bench::RawDb club(g_clubPath.toStdString());
    reportDb();
    bench::RawDb rpt(g_work->filePath(QStringLiteral("Rpt.db")).toStdString(), true, bench::kScratchPageCache);
    // The code lists the program keeps in memory: facility names and
    // payees, category letters and descriptions.
    struct Facility
    {
        std::string name, returnName, payTo;
    };
    std::map<std::string, Facility, std::less<>> facilities;
    {
        bench::RawStmt pools(club,
                             "SELECT upper(pool_abbr), pool_name, pool_returnaddrname, pool_payck1 "
                             "FROM PoolCodes");
        while (pools.next())
            facilities[std::string(pools.text(0))] = {std::string(pools.text(1)), std::string(pools.text(2)),
                                                      std::string(pools.text(3))};
    }
    std::string abbrs[6];
    std::map<std::string, std::string, std::less<>> descs;
    {
        bench::RawStmt codes(club, "SELECT row_no, invoice_abbr, invoice_desc FROM InvoiceCodes");
        while (codes.next()) {
            descs[std::string(codes.text(1))] = std::string(codes.text(2));
            if (codes.int64(0) >= 1 && codes.int64(0) <= 5)
                abbrs[codes.int64(0)] = std::string(codes.text(1));
        }
    }
    const std::string_view notFound = "Not Found";
    auto upper = [](std::string s) {
        for (char &c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    for (auto _ : state) {
        rpt.exec("DELETE FROM RACCOUNT; DELETE FROM RTRANSACTION");
        rpt.exec("BEGIN IMMEDIATE");
        bench::RawStmt fam(club,
                           "SELECT family_no, acct_no, primary_mailto, primary_firstname1, primary_lastname, "
                           "primary_address1, primary_address2, primary_city, primary_state, primary_zip, "
                           "primary_email, primary_homephone, primary_offphone, primary_faxphone, "
                           "upper(facility_abbr), is_inactive, entryfee_escrow, closeout_date, invoice_date, "
                           "reference_no, use_secondaryforbilling, primary_lastname2, primary_firstname2, "
                           "useprimarymother_email, primary_emailp2, "
                           "prevbal_1, curbal_1, prevbaldayone_1, prevbal_2, curbal_2, prevbaldayone_2, "
                           "prevbal_3, curbal_3, prevbaldayone_3, prevbal_4, curbal_4, prevbaldayone_4, "
                           "prevbal_5, curbal_5, prevbaldayone_5 FROM Family WHERE family_no = ?");
        bench::RawStmt lines(club,
                             "SELECT posting_date, trans_abbr, trans_description, debit_amount, "
                             "credit_amount FROM \"Transaction\" WHERE family_no = ? "
                             "ORDER BY trans_abbr, posting_date");
        bench::RawStmt addAcct(rpt,
                               "INSERT INTO RACCOUNT (family_no, acct_no, mail_to, address_1, address_2, "
                               "city_statezip, e_mail, home_phone, off_phone, fax_phone, facility_abbr, "
                               "facility_name, is_inactive, entryfee_escrow, closeout_date, invoice_date, "
                               "reference_no, sort_field, ReturnAddress_Name, prevbal_total, curbal_total, "
                               "finalbaldue_total, finalbaldue_2ndCktotal, PayCheckTo_1, PayCheckTo_2, "
                               "athname_1, athname_2, athname_3, athname_4, athname_5, athname_6, athname_7, "
                               "prevbal_1, curbal_1, prevbaldayone_1, totcharges_1, totcredits_1, baldue_1, "
                               "prevbal_2, curbal_2, prevbaldayone_2, totcharges_2, totcredits_2, baldue_2, "
                               "prevbal_3, curbal_3, prevbaldayone_3, totcharges_3, totcredits_3, baldue_3, "
                               "prevbal_4, curbal_4, prevbaldayone_4, totcharges_4, totcredits_4, baldue_4, "
                               "prevbal_5, curbal_5, prevbaldayone_5, totcharges_5, totcredits_5, baldue_5) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        bench::RawStmt addLine(rpt,
                               "INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, trans_abbrdesc, "
                               "trans_description, debit_amount, credit_amount) VALUES (?, ?, ?, ?, ?, ?, ?)");
        std::string text;
        for (const qint32 f : g_accounts) {
            fam.bind(1, std::int64_t(f));
            if (!fam.next())
                continue;
            // The lines, summed by category on the way.
            std::int64_t charges[6] = {}, credits[6] = {};
            lines.bind(1, std::int64_t(f));
            bool any = false;
            while (lines.next()) {
                any = true;
                const std::string_view abbr = lines.text(1);
                for (int n = 1; n <= 5; ++n)
                    if (abbr == abbrs[n]) {
                        charges[n] += lines.int64(3);
                        credits[n] += lines.int64(4);
                    }
                const auto desc = descs.find(abbr);
                addLine.bind(1, std::int64_t(f))
                    .bindColumn(2, lines.handle(), 0)
                    .bind(3, abbr)
                    .bind(4, desc == descs.end() ? notFound : std::string_view(desc->second))
                    .bindColumn(5, lines.handle(), 2)
                    .bindColumn(6, lines.handle(), 3)
                    .bindColumn(7, lines.handle(), 4)
                    .run();
            }
            if (!any)
                addLine.bind(1, std::int64_t(f))
                    .bind(2, std::string_view("2025-09-30 00:00:00"))
                    .bind(3, std::string_view(" "))
                    .bind(4, std::string_view(" "))
                    .bind(5, std::string_view("No Activity"))
                    .bind(6, std::int64_t(0))
                    .bind(7, std::int64_t(0))
                    .run();
            // The account row.
            addAcct.bindColumn(1, fam.handle(), 0).bind(2, std::to_string(fam.int64(1)));
            if (!fam.text(2).empty())
                addAcct.bindColumn(3, fam.handle(), 2);
            else
                addAcct.bind(3, text.assign(fam.text(3)).append(1, ' ').append(fam.text(4)));
            addAcct.bindColumn(4, fam.handle(), 5).bindColumn(5, fam.handle(), 6);
            text.assign(fam.text(7)).append(", ").append(fam.text(8)).append(1, ' ').append(fam.text(9));
            addAcct.bind(6, text);
            for (int c = 10; c <= 13; ++c)
                addAcct.bindColumn(c - 3, fam.handle(), c);
            const auto pool = facilities.find(fam.text(14));
            addAcct.bindColumn(11, fam.handle(), 14)
                .bind(12, pool == facilities.end() ? notFound : std::string_view(pool->second.name));
            for (int c = 15; c <= 19; ++c)
                addAcct.bindColumn(c - 2, fam.handle(), c);
            std::string acct = std::to_string(fam.int64(1));
            acct.insert(0, acct.size() < 8 ? 8 - acct.size() : 0, ' ');
            text.assign(fam.text(4)).resize(20, ' ');
            text.append(fam.text(3)).resize(40, ' ');
            addAcct.bind(18, upper(text + acct))
                .bind(19, pool == facilities.end() ? notFound : std::string_view(pool->second.returnName));
            std::int64_t prevTotal = 0, curTotal = 0, due = 0;
            for (int n = 1; n <= 5; ++n) {
                const int at = 33 + 6 * (n - 1);
                const std::int64_t prev = fam.int64(25 + 3 * (n - 1));
                const std::int64_t cur = fam.int64(26 + 3 * (n - 1));
                prevTotal += prev;
                curTotal += cur;
                due += cur;
                addAcct.bind(at, prev)
                    .bind(at + 1, cur)
                    .bind(at + 2, fam.int64(27 + 3 * (n - 1)))
                    .bind(at + 3, charges[n])
                    .bind(at + 4, credits[n])
                    .bind(at + 5, cur);
            }
            addAcct.bind(20, prevTotal).bind(21, curTotal).bind(22, due).bind(23, std::int64_t(0));
            if (due > 0)
                addAcct.bind(24,
                             text.assign("Make Check Payable To:   ")
                                 .append(pool == facilities.end() ? notFound : std::string_view(pool->second.payTo)));
            else
                addAcct.bind(24, std::string_view("No Payment Due"));
            addAcct.bind(25, std::string_view(" "));
            for (int k = 26; k <= 32; ++k)
                addAcct.bind(k, std::string_view(" "));
            addAcct.run();
            fam.reset();
        }
        rpt.exec("COMMIT");
    }
}

// The process's resident high-water mark during the program's close-outs,
// in MiB, and its resident memory just before and after the last one.
double g_closeOutPeakMiB = 0;
double g_closeOutResidentBeforeMiB = 0;
double g_closeOutResidentAfterMiB = 0;
// The longest a read at another workstation was refused during each run of
// either side's close-out (read_probe.h), in ms.
std::vector<qint64> g_closeOutRefusedMs;
std::vector<qint64> g_rawCloseOutRefusedMs;

qint64 median(std::vector<qint64> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_CloseOut_Layer(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = clubCopy();
        // Opened as a workstation opens a shared club, another workstation
        // reading it through the run.
        db::Database club(copy, db::OpenMode::Shared);
        club.setPageCache(db::ClubPageCacheKiB);
        LoadCodeLists(club);
        bench::ReadProbe other(copy);
        g_closeOutResidentBeforeMiB = bench::residentMiB();
        bench::resetPeakMemory();
        state.ResumeTiming();
        const CloseOutResult r = CloseOutAccounts(club, g_closeOutAccounts, false, Money(), QDate(2025, 9, 30), {},
                                                  kCloseOutBatchAccounts, g_closeOutCacheKiB);
        state.PauseTiming();
        g_closeOutRefusedMs.push_back(other.stop());
        g_closeOutResidentAfterMiB = bench::residentMiB();
        state.ResumeTiming();
        if (r.accountsClosed == 0 || r.notDone)
            state.SkipWithError("nothing closed out");
        g_closeOutPeakMiB = std::max(g_closeOutPeakMiB, bench::peakMemoryMiB());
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
    for (const qint32 f : g_closeOutAccounts)
        accounts += std::to_string(f) + ',';
    accounts.back() = ']';
    std::string desc = "CASE";
    std::vector<std::string> descParams;
    const QList<InvoiceCodeEntry> categories = InvoiceCategorySlots();
    for (qsizetype i = 1; i < categories.size(); ++i) {
        const InvoiceCodeEntry &e = categories.at(i);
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
        bench::ReadProbe other(copy);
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
        state.PauseTiming();
        g_rawCloseOutRefusedMs.push_back(other.stop());
        state.ResumeTiming();
    }
}

// Every tenth account ticked before each opening, as a user leaves a few
// ticks behind: both sides clear the same ticks.
void tickSome()
{
    db::Database club(g_clubPath, db::OpenMode::Exclusive);
    club.execute(QStringLiteral("UPDATE Family SET IsSelected_1 = (family_no % 10 = 0)"));
}

qint64 g_listed = 0; // the accounts the raw side listed, for the program's side to match

// The invoice window opened as the Invoices command opens it, on the
// program's club connection, until the account list's first screen has
// painted.
void BM_OpenInvoiceWindow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        tickSome();
        state.ResumeTiming();
        gDataDB = std::make_unique<db::Database>(g_clubPath, db::OpenMode::Exclusive);
        gDataDB->setPageCache(db::ClubPageCacheKiB);
        auto *window = new frmRptInvoices(*gDataDB);
        if (window->LoadList())
            window->show();
        auto *list = window->findChild<QAbstractItemView *>(QStringLiteral("TDBGridFamily"));
        bool paused = false;
        const bool painted = list && bench::waitForFirstPaint(*list, [&] {
                                 state.PauseTiming();
                                 paused = true;
                             });
        if (!paused)
            state.PauseTiming();
        const qint64 rows = list ? list->model()->rowCount() : 0;
        delete window;
        QApplication::processEvents();
        gDataDB.reset();
        state.ResumeTiming();
        if (!painted || rows == 0 || (g_listed && rows != g_listed))
            state.SkipWithError("the account list was not shown whole");
    }
}

// Raw: the same ticks cleared, the keys of the active accounts read in name
// order, and the rows of the first screen (the first 64 keys) read whole,
// every cell taken as text.
void BM_OpenInvoiceWindow_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        tickSome();
        state.ResumeTiming();
        bench::RawDb club(g_clubPath.toStdString());
        club.exec("UPDATE Family SET IsSelected_1 = 0 WHERE IsSelected_1 IS NOT 0");
        std::vector<qint64> keys;
        bench::RawStmt read(club,
                            "SELECT family_no, primary_lastname FROM Family WHERE family_no <> 0 AND NOT is_inactive "
                            "ORDER BY primary_lastname, primary_firstname1");
        qint64 chars = 0;
        while (read.next()) {
            keys.push_back(read.int64(0));
            chars += QString::fromUtf8(read.text(1).data(), qsizetype(read.text(1).size())).size();
        }
        std::string first = "[";
        for (size_t i = 0; i < keys.size() && i < 64; ++i)
            first += (i ? "," : "") + std::to_string(keys[i]);
        first += "]";
        bench::RawStmt rows(club,
                            "SELECT family_no, * FROM Family WHERE family_no IN (SELECT value FROM json_each(?))");
        rows.bind(1, std::string_view(first));
        while (rows.next()) {
            for (int c = 0; c < sqlite3_column_count(rows.handle()); ++c)
                chars += QString::fromUtf8(rows.text(c).data(), qsizetype(rows.text(c).size())).size();
        }
        benchmark::DoNotOptimize(chars);
        g_listed = qint64(keys.size());
    }
}

BENCHMARK(BM_Statements_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Statements_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseOut_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseOut_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenInvoiceWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenInvoiceWindow_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (const int status = zt::bench::runOffscreenAndOnDisplay(argv); status >= 0)
        return status;
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, g_source);
    int restCount = int(rest.size());
    QApplication app(restCount, rest.data());
    zt::bench::initialize(restCount, rest.data());
    if (const int mib = qEnvironmentVariableIntValue("ZT_CLOSEOUT_CACHE_MIB"); mib > 0)
        g_closeOutCacheKiB = mib * 1024;
    // Windows paint as the program paints them.
    zt::ui::UseProgramStyle();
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
        // Select All and the ticked accounts in the list's order, through
        // the window's own queries, on the copy every run starts from.
        const QString ticks = SelectionColumn(gUserRow);
        SetEveryTick(club, ticks, true);
        g_closeOutAccounts =
            TickedInvoiceAccounts(club, InvoiceAccountQuery(AccountStatusFilter::Active, BillingMethodFilter::Both, {}),
                                  ticks, kInvoiceNameOrder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_invoices: %s\n", e.what());
        return 1;
    }
    // The windows open while the program's main window is up, as they do in the program.
    const std::unique_ptr<frmMDI> mainWindow = zt::bench::showMainWindow();
    if (!mainWindow)
        return 1;
    zt::bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\n%lld accounts, %lld closed out in the Invoices window's order (by name)\n",
                static_cast<long long>(g_accounts.size()), static_cast<long long>(g_closeOutAccounts.size()));
    bench::printRatio("statements of every account", reporter.median("BM_Statements_Layer"),
                      reporter.median("BM_Statements_Raw"), bench::kGoal);
    if (reporter.has("BM_Statements_Layer"))
        std::printf("statements peak memory of the process: program %.0f MiB\n", g_statementsPeakMiB);
    bench::printRatio("close-out of every account", reporter.median("BM_CloseOut_Layer"),
                      reporter.median("BM_CloseOut_Raw"), bench::kGoal);
    if (reporter.has("BM_CloseOut_Layer"))
        std::printf("close-out peak memory of the process: program %.0f MiB\n"
                    "close-out resident memory of the process: before %.0f MiB, after %.0f MiB\n",
                    g_closeOutPeakMiB, g_closeOutResidentBeforeMiB, g_closeOutResidentAfterMiB);
    if (!g_closeOutRefusedMs.empty())
        std::printf("close-out: longest read refused at another workstation %lld ms\n",
                    static_cast<long long>(median(g_closeOutRefusedMs)));
    if (!g_rawCloseOutRefusedMs.empty())
        std::printf("close-out, raw SQLite in one transaction: longest read refused at another workstation %lld ms\n",
                    static_cast<long long>(median(g_rawCloseOutRefusedMs)));
    bench::printRatio("invoice window opening", reporter.median("BM_OpenInvoiceWindow"),
                      reporter.median("BM_OpenInvoiceWindow_Raw"), bench::kGoal);
    benchmark::Shutdown();
    return 0;
}
