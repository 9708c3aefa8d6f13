// Report rendering speed: a plain report of 100 pages and a grouped list of
// 2,000 rows, laid out and written to PDF. Prints the time per page beside
// the total. Run by hand: build-dir/bench/bench_report.
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zt;
using namespace zt::report;

namespace {

const char *PlainLayout = R"({
  "page": { "size": "Letter" }, "tables": [ { "name": "RPLAIN" } ], "main": "RPLAIN",
  "plain": { "size": 8 },
  "pageHeader": { "height": 40, "items": [ { "type": "text", "text": "{report.title}", "bold": true, "align": "center" } ] },
  "pageFooter": { "height": 14, "items": [ { "type": "text", "text": "Page {page.number} / {page.count}", "align": "right" } ] }
})";

const char *GroupedLayout = R"({
  "page": { "size": "Letter" }, "tables": [ { "name": "RATHINFO" } ], "main": "RATHINFO",
  "groups": [ { "name": "grp", "key": "group_sort", "keepTogether": true,
    "header": { "height": 16, "items": [ { "type": "text", "text": "{group_name}", "bold": true } ] },
    "footer": { "height": 14, "items": [ { "type": "text", "text": "Athletes: {total.n}  Due: {total.due:moneyCR}" } ] } } ],
  "totals": [ { "name": "n", "function": "count", "scope": "grp" }, { "name": "due", "field": "bal_due", "scope": "grp" } ],
  "sort": [ { "field": "NAME" } ],
  "pageHeader": { "height": 30, "items": [ { "type": "text", "text": "{report.title}", "align": "center" } ] },
  "detail": { "height": 12, "items": [
    { "type": "text", "x": 0, "w": 200, "text": "{NAME}" },
    { "type": "text", "x": 200, "w": 80, "text": "{BIRTH:date}" },
    { "type": "text", "x": 280, "w": 80, "text": "{bal_due:moneyCR}", "align": "right" } ] }
})";

ReportData plainRows(int lines)
{
    ReportData d;
    for (int i = 0; i < lines; ++i) {
        Record r;
        r.set("text_line", QStringLiteral("%1  Account %2   Dues charged for the month of March      45.00").arg(i, 6).arg(i % 500));
        r.set("is_bold", i % 20 == 0);
        r.set("look_ahead", i % 20 == 0 ? 4 : 0);
        d.rows.append(r);
    }
    return d;
}

ReportData athleteRows(int rows)
{
    ReportData d;
    for (int i = 0; i < rows; ++i) {
        Record r;
        r.set("NAME", QStringLiteral("Athlete %1, Member").arg(rows - i, 5, 10, QLatin1Char('0')));
        r.set("group_name", QStringLiteral("Group %1").arg(i % 12));
        r.set("group_sort", QStringLiteral("G%1").arg(i % 12, 2, 10, QLatin1Char('0')));
        r.set("BIRTH", QDate(2010, 1, 1).addDays(i));
        r.set("bal_due", QVariant::fromValue(Money::fromCents((i % 7 - 3) * 1234)));
        d.rows.append(r);
    }
    return d;
}

void renderToPdf(benchmark::State &state, const char *layoutText, const ReportData &data)
{
    const Layout layout = parseLayout(layoutText, "bench");
    QTemporaryDir dir;
    qsizetype pages = 0;
    for (auto _ : state) {
        RenderOptions o;
        o.title = QStringLiteral("Benchmark");
        const RenderedReport r = renderReport(layout, data, o);
        pages = r.pages.size();
        if (!writePdf(r, dir.filePath("bench.pdf")))
            state.SkipWithError("PDF not written");
    }
    state.counters["pages"] = double(pages);
    state.counters["s_per_page"] = benchmark::Counter(double(pages) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainReport100Pages(benchmark::State &state)
{
    static const ReportData data = plainRows(100 * 66);
    renderToPdf(state, PlainLayout, data);
}
BENCHMARK(BM_PlainReport100Pages)->Unit(benchmark::kMillisecond);

void BM_GroupedList2000Rows(benchmark::State &state)
{
    static const ReportData data = athleteRows(2000);
    renderToPdf(state, GroupedLayout, data);
}
BENCHMARK(BM_GroupedList2000Rows)->Unit(benchmark::kMillisecond);

void BM_LayoutOnly2000Rows(benchmark::State &state)
{
    static const ReportData data = athleteRows(2000);
    const Layout layout = parseLayout(GroupedLayout, "bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(renderReport(layout, data).pages.size());
}
BENCHMARK(BM_LayoutOnly2000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
