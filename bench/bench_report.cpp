// Report rendering to PDF on a large club, through the engine's own road:
// the scratch tables of the report work database are filled from make_club's
// club, and the rows stream from there through the renderer into the PDF.
//   - a grouped transaction list (account groups with running balances) of
//     50,000 and of 250,000 rows: pages per second and peak memory of each
//     run, so that growth with the row count shows;
//   - a statement run of every account (5,000 with the default club): the
//     accounts joined with their open postings, a new page per account,
//     pages numbered per statement;
//   - the earlier small cases held in memory (a 100-page plain report, a
//     2,000-row grouped list).
// Peak memory is the process's resident high-water mark, reset before each
// run. Afterwards the engine's reading of the rows it renders (a 250,000-row
// transaction list, the statement run's join) is timed beside the sqlite3 C
// API reading the same columns in the same order: the ratio of the medians
// of five runs (goal 1.5). Run by hand:
//   build-dir/bench/bench_report [--club=PATH.zdb] [--benchmark_filter=...]
// Without --club a club of make_club's default size is written first.
#include "bench_support.h"
#include "raw_sqlite.h"
#include "real_club.h"

#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <limits>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zt;
using namespace zt::report;

namespace {

QString g_club;
QString g_work;

// ---------------------------------------------------------------------------
// Layouts

const char *TransactionList = R"json({
  "page": { "size": "Letter", "margins": [36, 36, 36, 36] },
  "tables": [ { "name": "RTRANSACTION" }, { "name": "RPTWINSX" } ], "main": "RTRANSACTION",
  "sort": [ { "field": "posting_date" } ],
  "groups": [ { "name": "account", "key": "acct_no", "keepTogether": true, "repeatHeader": true,
    "header": { "height": 16, "items": [
      { "type": "text", "w": 80, "bold": true, "text": "{acct_no}" },
      { "type": "text", "x": 80, "w": 300, "bold": true, "text": "{mail_to}" },
      { "type": "text", "x": 380, "w": 100, "text": "(continued)", "visibleIf": { "ref": "group.continued" } } ] },
    "footer": { "height": 16, "items": [
      { "type": "line", "x": 300, "y": 1, "x2": -1, "y2": 1 },
      { "type": "text", "x": 300, "y": 3, "w": 120, "align": "right", "text": "{total.lines:number} lines" },
      { "type": "text", "x": 420, "y": 3, "align": "right", "bold": true, "text": "{total.balance:moneyCR}" } ] } } ],
  "totals": [ { "name": "balance", "field": "debit_amount", "minus": "credit_amount", "scope": "account" },
              { "name": "lines", "function": "count", "scope": "account" },
              { "name": "all", "field": "debit_amount", "minus": "credit_amount" } ],
  "pageHeader": { "height": 30, "items": [
    { "type": "text", "h": 14, "align": "center", "bold": true, "size": 11, "text": "{report.title}" },
    { "type": "line", "y": 26, "x2": -1, "y2": 26 } ] },
  "detail": { "height": 12, "items": [
    { "type": "text", "x": 10, "w": 70, "text": "{posting_date:date}" },
    { "type": "text", "x": 80, "w": 220, "text": "{trans_description}" },
    { "type": "text", "x": 300, "w": 80, "align": "right", "text": "{debit_amount:moneyBlank}" },
    { "type": "text", "x": 380, "w": 80, "align": "right", "text": "{credit_amount:moneyBlank}" },
    { "type": "text", "x": 460, "align": "right", "text": "{total.balance:moneyCR}" } ] },
  "reportFooter": { "height": 16, "items": [ { "type": "text", "align": "right", "bold": true, "text": "{total.all:moneyCR}" } ] },
  "pageFooter": { "height": 14, "items": [
    { "type": "text", "y": 2, "align": "right", "size": 7, "text": "Page {page.number} of {page.count}" } ] }
})json";

const char *StatementRun = R"json({
  "page": { "size": "Letter", "margins": [54, 54, 54, 54] },
  "tables": [ { "name": "RACCOUNT" }, { "name": "RTRANSACTION" }, { "name": "RPTWINSX" } ],
  "main": "RACCOUNT", "join": { "table": "RTRANSACTION", "on": "family_no" },
  "sort": [ { "field": "rtransaction.posting_date" } ],
  "groups": [ { "name": "account", "key": "sort_field", "newPage": true, "repeatHeader": true,
    "header": { "height": 96, "items": [
      { "type": "text", "h": 14, "bold": true, "size": 11, "text": "Statement" },
      { "type": "text", "y": 18, "w": 260, "h": 12, "text": "{mail_to}" },
      { "type": "text", "y": 30, "w": 260, "h": 12, "text": "{address_1}" },
      { "type": "text", "y": 42, "w": 260, "h": 12, "text": "{city_statezip}" },
      { "type": "text", "x": 300, "y": 18, "w": 100, "h": 12, "text": "Account {acct_no}" },
      { "type": "text", "x": 300, "y": 30, "w": 200, "h": 12, "text": "Brought forward {prevbal_total:moneyCR}" },
      { "type": "text", "x": 300, "y": 42, "w": 100, "h": 12, "text": "(continued)", "visibleIf": { "ref": "group.continued" } },
      { "type": "line", "y": 90, "x2": -1, "y2": 90 } ] },
    "footer": { "height": 30, "items": [
      { "type": "line", "y": 4, "x2": -1, "y2": 4 },
      { "type": "text", "y": 8, "align": "right", "bold": true, "text": "Balance due {total.balance:moneyCR}" } ] } } ],
  "totals": [ { "name": "balance", "field": "rtransaction.debit_amount", "minus": "rtransaction.credit_amount",
                "start": "prevbal_total", "scope": "account" } ],
  "detail": { "height": 12, "visibleIf": { "ref": "rtransaction.trans_description", "op": "notEmpty" }, "items": [
    { "type": "text", "w": 70, "text": "{rtransaction.posting_date:date}" },
    { "type": "text", "x": 70, "w": 200, "text": "{rtransaction.trans_description}" },
    { "type": "text", "x": 270, "w": 80, "align": "right", "text": "{rtransaction.debit_amount:moneyBlank}" },
    { "type": "text", "x": 350, "w": 80, "align": "right", "text": "{rtransaction.credit_amount:moneyBlank}" },
    { "type": "text", "x": 430, "align": "right", "text": "{total.balance:moneyCR}" } ] },
  "pageFooter": { "height": 28, "items": [
    { "type": "line", "x2": -1, "y2": 0, "lineWidth": 0.3 },
    { "type": "text", "y": 4, "w": 300, "size": 8, "text": "Please return this part with your payment. Account {acct_no}" },
    { "type": "text", "y": 4, "align": "right", "size": 8, "text": "Page {page.groupNumber} of {page.groupCount}" } ] }
})json";

// ---------------------------------------------------------------------------
// The report work database filled from the club

struct Filled
{
    qint64 rows = 0;
    double seconds = 0;
};

// RTRANSACTION holds the first `limit` postings of the club (open and
// closed-out), each with its account's number and name; with openOnly the
// open postings alone, as a statement run takes them. Written through the
// sqlite3 C API on the program's own connections.
Filled fillTransactions(db::Database &club, qint64 limit, bool openOnly)
{
    const bench::Stopwatch timer;
    bench::RawDb rpt(reports::gRptDB->handle());
    bench::RawDb from(club.handle());
    rpt.exec("BEGIN");
    rpt.exec("DELETE FROM \"RTRANSACTION\"");
    const std::string open =
        "SELECT t.family_no, t.posting_date, t.trans_abbr, t.trans_description, t.tax_amount, t.debit_amount, "
        "t.credit_amount, t.entered_date, f.acct_no, substr(f.primary_mailto, 1, 40), 'C' FROM \"Transaction\" t "
        "JOIN \"Family\" f ON f.family_no = t.family_no";
    const std::string closed =
        " UNION ALL SELECT h.family_no, h.posting_date, h.trans_abbr, h.trans_description, h.tax_amount, "
        "h.debit_amount, h.credit_amount, h.entered_date, f.acct_no, substr(f.primary_mailto, 1, 40), 'H' "
        "FROM \"History\" h JOIN \"Family\" f ON f.family_no = h.family_no";
    const std::string sql = open + (openOnly ? std::string() : closed) + " LIMIT ?";
    bench::RawStmt read(from, sql.c_str());
    read.bind(1, std::int64_t(limit));
    bench::RawStmt write(rpt,
                         "INSERT INTO \"RTRANSACTION\" (\"family_no\", \"posting_date\", \"trans_abbr\", "
                         "\"trans_description\", \"tax_amount\", \"debit_amount\", \"credit_amount\", "
                         "\"entered_date\", \"acct_no\", \"mail_to\", \"curr_hist\") "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Filled out;
    while (read.next()) {
        for (int c = 0; c < 11; ++c)
            write.bindColumn(c + 1, read.handle(), c);
        write.run();
        ++out.rows;
    }
    rpt.exec("COMMIT");
    out.seconds = timer.elapsed().wallMs / 1000.0;
    return out;
}

// RACCOUNT holds every account of the club.
qint64 fillAccounts(db::Database &club)
{
    bench::RawDb rpt(reports::gRptDB->handle());
    bench::RawDb from(club.handle());
    rpt.exec("BEGIN");
    rpt.exec("DELETE FROM \"RACCOUNT\"");
    bench::RawStmt read(from,
                        "SELECT family_no, substr(CAST(acct_no AS TEXT), 1, 10), substr(primary_mailto, 1, 50), "
                        "substr(primary_address1, 1, 40), substr(COALESCE(primary_city, '') || ', ' || "
                        "COALESCE(primary_state, '') || ' ' || COALESCE(primary_zip, ''), 1, 55), "
                        "prevbal_1 + prevbal_2 + prevbal_3 + prevbal_4 + prevbal_5, "
                        "curbal_1 + curbal_2 + curbal_3 + curbal_4 + curbal_5, "
                        "substr(substr(COALESCE(primary_lastname, ''), 1, 20) || acct_no, 1, 100) FROM \"Family\" "
                        "ORDER BY family_no");
    bench::RawStmt write(rpt,
                         "INSERT INTO \"RACCOUNT\" (\"family_no\", \"acct_no\", \"mail_to\", \"address_1\", "
                         "\"city_statezip\", \"prevbal_total\", \"curbal_total\", \"sort_field\") "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    qint64 n = 0;
    while (read.next()) {
        for (int c = 0; c < 8; ++c)
            write.bindColumn(c + 1, read.handle(), c);
        write.run();
        ++n;
    }
    rpt.exec("COMMIT");
    return n;
}

// The rows of the report as the engine streams them to the renderer (its
// query over the report work database, each row made a Record), beside the
// sqlite3 C API reading the same columns in the same order and copying each
// value out. Both only read: the rendering is timed by the benchmarks above.
void compareRowReads(const char *what, const char *layoutText, const char *rawSql)
{
    const Layout layout = parseLayout(layoutText, "bench");
    RenderOptions options;
    options.formats = reports::ProgramValueFormats();
    bench::RawDb rpt(reports::gRptDB->handle());
    bench::Samples engine, raw;
    qint64 engineRows = 0, rawRows = 0;
    for (int run = 0; run < bench::kRuns; ++run) {
        engine.add(bench::timeOnce([&] {
            const ReportData data = reports::LoadReportData(layout, options);
            engineRows = 0;
            if (data.source) {
                Record row;
                data.source->rewind();
                while (data.source->next(row))
                    ++engineRows;
            } else {
                engineRows = data.rows.size();
            }
        }));
        raw.add(bench::timeOnce([&] {
            bench::RawStmt read(rpt, rawSql);
            const int columns = sqlite3_column_count(read.handle());
            // As the engine gives them to the renderer: dates as day and
            // time numbers, other values as stored.
            std::vector<bool> isDate(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                const char *type = sqlite3_column_decltype(read.handle(), c);
                isDate[size_t(c)] = type && std::strcmp(type, "DATETIME") == 0;
            }
            std::vector<std::int64_t> whole(static_cast<size_t>(columns));
            std::vector<double> reals(static_cast<size_t>(columns));
            std::vector<std::string> texts(static_cast<size_t>(columns));
            rawRows = 0;
            while (read.next()) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(read.handle(), c)) {
                    case SQLITE_INTEGER: whole[size_t(c)] = read.int64(c); break;
                    case SQLITE_FLOAT: reals[size_t(c)] = read.real(c); break;
                    case SQLITE_NULL: texts[size_t(c)].clear(); break;
                    default:
                        if (isDate[size_t(c)]) {
                            // "yyyy-MM-dd HH:mm:ss" into one number yyyyMMddHHmmss.
                            std::int64_t n = 0;
                            for (const char ch : read.text(c))
                                if (ch >= '0' && ch <= '9')
                                    n = n * 10 + (ch - '0');
                            whole[size_t(c)] = n;
                        } else {
                            texts[size_t(c)].assign(read.text(c));
                        }
                        break;
                    }
                }
                ++rawRows;
            }
        }));
    }
    std::printf("%s: %lld rows (raw %lld)\n", what, static_cast<long long>(engineRows),
                static_cast<long long>(rawRows));
    bench::printRatio(what, engine.median(), raw.median(), bench::kGoal);
}

// Renders the layout from the report work database to a PDF file; gives
// the pages, their rate and the peak memory of the run.
void renderThroughEngine(benchmark::State &state, const char *layoutText, qint64 rows)
{
    const Layout layout = parseLayout(layoutText, "bench");
    RenderOptions options;
    options.title = QStringLiteral("Benchmark");
    options.formats = reports::ProgramValueFormats();
    const QString pdf = QDir(g_work).filePath(QStringLiteral("bench.pdf"));
    int pages = 0;
    double peak = 0;
    for (auto _ : state) {
        bench::resetPeakMemory();
        const ReportData data = reports::LoadReportData(layout, options);
        QString error;
        if (!writeReportPdf(layout, data, options, pdf, &error, &pages)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        peak = std::max(peak, bench::peakMemoryMb());
    }
    state.counters["rows"] = double(rows);
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak;
}

db::Database &club()
{
    static db::Database c(g_club, db::OpenMode::Shared);
    return c;
}

void BM_TransactionList(benchmark::State &state)
{
    const Filled f = fillTransactions(club(), state.range(0), false);
    std::printf("RTRANSACTION filled with %lld rows in %.1f s\n", static_cast<long long>(f.rows), f.seconds);
    renderThroughEngine(state, TransactionList, f.rows);
}
BENCHMARK(BM_TransactionList)->Arg(50000)->Arg(250000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_StatementRun(benchmark::State &state)
{
    const qint64 accounts = fillAccounts(club());
    const Filled f = fillTransactions(club(), std::numeric_limits<int>::max(), true);
    std::printf("RACCOUNT filled with %lld accounts, RTRANSACTION with %lld open postings\n",
                static_cast<long long>(accounts), static_cast<long long>(f.rows));
    renderThroughEngine(state, StatementRun, accounts);
}
BENCHMARK(BM_StatementRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---------------------------------------------------------------------------
// Small reports held in memory

const char *PlainLayout = R"({
  "page": { "size": "Letter" }, "tables": [ { "name": "RPLAIN" } ], "main": "RPLAIN",
  "plain": { "size": 8, "fitWidth": true },
  "pageHeader": { "height": 40, "items": [ { "type": "text", "text": "{report.title}", "bold": true, "align": "center" } ] },
  "pageFooter": { "height": 14, "items": [ { "type": "text", "text": "Page {page.number} / {page.count}", "align": "right" } ] }
})";

ReportData plainRows(int lines)
{
    ReportData d;
    for (int i = 0; i < lines; ++i) {
        Record r;
        r.set("text_line",
              QStringLiteral("%1  Account %2   Dues charged for the month of March      45.00").arg(i, 6).arg(i % 500));
        r.set("is_bold", i % 20 == 0);
        r.set("look_ahead", i % 20 == 0 ? 4 : 0);
        d.rows.append(r);
    }
    return d;
}

void BM_PlainReport100Pages(benchmark::State &state)
{
    static const ReportData data = plainRows(100 * 66);
    const Layout layout = parseLayout(PlainLayout, "bench");
    const QString pdf = QDir(g_work).filePath(QStringLiteral("plain.pdf"));
    int pages = 0;
    for (auto _ : state) {
        RenderOptions o;
        o.title = QStringLiteral("Benchmark");
        if (!writeReportPdf(layout, data, o, pdf, nullptr, &pages))
            state.SkipWithError("PDF not written");
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainReport100Pages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    std::vector<char *> rest = zt::bench::takeClubOption(argc, argv, g_club);
    int restCount = int(rest.size());
    QApplication app(restCount, rest.data());
    zt::bench::initialize(restCount, rest.data());

    // Any message box would be a failure of the run, never a wait for a click.
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);

    QTemporaryDir work;
    g_work = work.path();
    // ZT_BENCH_KEEP=1 keeps the last PDF of each kind (bench.pdf, plain.pdf) to look at.
    if (qEnvironmentVariableIsSet("ZT_BENCH_KEEP")) {
        work.setAutoRemove(false);
        std::printf("PDFs are kept in %s\n", qPrintable(g_work));
    }
    try {
        if (g_club.isEmpty()) {
            g_club = work.filePath(QStringLiteral("BigClub.zdb"));
            std::printf("writing a large club to %s ...\n", qPrintable(g_club));
            const bench::RealClubCounts n = bench::makeRealClub(g_club, bench::RealClubSize{});
            std::printf("%lld accounts, %lld postings\n", static_cast<long long>(n.accounts),
                        static_cast<long long>(n.transactions + n.history));
        }
        if (!reports::CheckReportTables(work.path()))
            throw std::runtime_error("the report work database could not be made");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    std::printf("The machine may be busy with other work: re-run on a quiet machine for figures to quote.\n"
                "Goals: more than 50 pages per second; peak memory under 300 MB and the same at 50,000 and "
                "250,000 rows.\n");
    benchmark::RunSpecifiedBenchmarks();
    try {
        fillTransactions(club(), 250000, false);
        compareRowReads("transaction list rows, 250,000", TransactionList,
                        "SELECT * FROM \"RTRANSACTION\" ORDER BY \"acct_no\", \"posting_date\", rowid");
        fillAccounts(club());
        fillTransactions(club(), std::numeric_limits<int>::max(), true);
        compareRowReads("statement run rows (accounts joined)", StatementRun,
                        "SELECT m.*, d.* FROM \"RACCOUNT\" AS m LEFT JOIN \"RTRANSACTION\" AS d ON m.\"family_no\" = "
                        "d.\"family_no\" ORDER BY m.\"sort_field\", d.\"posting_date\", m.rowid, d.rowid");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    reports::CloseReportDatabase();
    if (!prompts.shown().isEmpty())
        std::fprintf(stderr, "bench_report: a message box was shown: %s\n", qPrintable(prompts.shown().first().text));
    ui::setPrompter(nullptr);
    benchmark::Shutdown();
    return prompts.shown().isEmpty() ? 0 : 1;
}
