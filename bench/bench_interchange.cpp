// Reading and certifying a 200,000-line SDIF results file (a meet of many
// swims with their splits) beside a raw fixed-column parse of the same
// fields: the raw side splits the same bytes at CR, keeps every line as
// text (the line array the readers hand on), takes each line's fields from
// their columns as views (numbers, dates and times read digit by digit) and
// tests the same codes, with none of the program's gates, records or error
// handling, on the file and on one a quarter its size (the time a line
// should be the same). Five repetitions each; the ratio comes from the medians; the
// peak memory of one run of each side is printed (measured first, each in a
// child of the same fresh process). Goal: at most 1.5. Run by hand:
//   build-dir/bench/bench_interchange
#include "bench_support.h"
#include "interchange/interchange_builder.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/record_loaders.h"
#include "interchange/read/sdif_check.h"
#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDate>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace zt;

namespace {

constexpr int kLines = 200000;
// A file a quarter the size, to show the time grows with the lines and no faster.
constexpr int kQuarter = kLines / 4;
constexpr double kGoal = bench::kGoal;

QByteArray makeResultsFile(int lineCount)
{
    {
        test::InterchangeBuilder b(InterchangeKind::Sd3);
        b.a0().line("B1", {{3, "1"}, {12, "Big Meet"}, {122, "03152024"}, {150, "Y"}});
        b.line("C1", {{3, "1"}, {12, "PC"}, {14, "RSC"}, {18, "Riverside Swim Club"}});
        int swims = 0, splits = 0;
        while (b.lines().size() < lineCount - 1) {
            b.line("D0",
                   {{3, "1"},
                    {12, "Smith, John A"},
                    {56, "07041990"},
                    {66, "M"},
                    {67, "M"},
                    {68, " 100"},
                    {72, "1"},
                    {73, "  1"},
                    {77, "UNOV"},
                    {81, "03152024"},
                    {89, "1:03.00"},
                    {97, "Y"},
                    {116, "1:02.34"},
                    {124, "Y"},
                    {139, "  9"}});
            b.line("D3", {{3, "ABC123"}});
            b.line("G0",
                   {{3, "1"},
                    {16, "Smith, John A"},
                    {56, "1"},
                    {57, " 2"},
                    {59, "  50"},
                    {63, "C"},
                    {64, "30.12"},
                    {72, "1:02.34"},
                    {144, "F"}});
            ++swims;
            ++splits;
        }
        b.line("Z0",
               {{3, "1"},
                {12, "02"},
                {44, "  1"},
                {50, "   1"},
                {58, QString::number(swims).rightJustified(6)},
                {81, QString::number(splits).rightJustified(6)}});
        return b.bytes();
    }
}

// The results file of `lineCount` lines (kLines or kQuarter), built once.
const QByteArray &resultsFile(int lineCount = kLines)
{
    static const QByteArray full = makeResultsFile(kLines);
    static const QByteArray quarter = makeResultsFile(kQuarter);
    return lineCount == kQuarter ? quarter : full;
}

class QuietPrompter final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        last = request.text;
        return ui::Button::Ok;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }
    QString last;
};

// ---- the raw side: the same fields, read straight from their columns ----

QStringView col(QStringView line, int first, int width)
{
    return line.mid(first - 1, width);
}

QStringView trimmed(QStringView v)
{
    while (!v.isEmpty() && v.front() == u' ')
        v = v.sliced(1);
    while (!v.isEmpty() && v.back() == u' ')
        v.chop(1);
    return v;
}

// Blanks and digits, as a number; -1 for anything else.
int digits(QStringView v)
{
    int n = 0;
    bool any = false;
    for (QChar c : v) {
        if (c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - '0');
        any = true;
    }
    return any ? n : 0;
}

QDate mmddyyyy(QStringView v)
{
    return QDate(digits(v.sliced(4, 4)), digits(v.sliced(0, 2)), digits(v.sliced(2, 2)));
}

// "m:ss.hh" or "ss.hh" in hundredths.
int hundredths(QStringView v)
{
    v = trimmed(v);
    const qsizetype colon = v.indexOf(u':');
    const qsizetype point = v.indexOf(u'.');
    if (point < 0)
        return 0;
    const int minutes = colon < 0 ? 0 : digits(v.first(colon));
    const int seconds = digits(v.sliced(colon + 1, point - colon - 1));
    return minutes * 6000 + seconds * 100 + digits(v.sliced(point + 1));
}

int ageCode(QStringView v)
{
    const QStringView lo = v.first(2), hi = v.sliced(2, 2);
    return (lo == u"UN" ? 0 : digits(lo)) * 100 + (hi == u"OV" ? 99 : digits(hi));
}

bool inList(QStringView code, QStringView list)
{
    code = trimmed(code);
    return code.isEmpty() || (code.size() == 1 && list.contains(code[0]));
}

bool nameSplits(QStringView name)
{
    const qsizetype comma = name.indexOf(u", ");
    return comma > 0 && !trimmed(name.sliced(comma + 2)).isEmpty();
}

struct RawCounts
{
    int d0 = 0, g0 = 0, refused = 0;
    qint64 sum = 0; // of every number read, so that nothing is left unread
};

void rawD0(QStringView l, RawCounts &c)
{
    // Texts as views, the rest converted, then the same code tests.
    const QStringView name = col(l, 12, 28), sex = col(l, 66, 1), eventSex = col(l, 67, 1), stroke = col(l, 72, 1);
    const QDate birth = mmddyyyy(col(l, 56, 8)), swim = mmddyyyy(col(l, 81, 8));
    const int distance = digits(col(l, 68, 4)), number = digits(col(l, 73, 3)), age = ageCode(col(l, 77, 4));
    const int seed = hundredths(col(l, 89, 8)), prelim = hundredths(col(l, 98, 8)),
              swimOff = hundredths(col(l, 107, 8)), finals = hundredths(col(l, 116, 8));
    const int heats = digits(col(l, 125, 2)) + digits(col(l, 127, 2)) + digits(col(l, 129, 2)) + digits(col(l, 131, 2))
        + digits(col(l, 133, 3)) + digits(col(l, 136, 3)) + digits(col(l, 139, 4));
    c.sum += birth.day() + swim.day() + distance + number + age + seed + prelim + swimOff + finals + heats;
    const bool ok = inList(sex, u"MF") && inList(eventSex, u"MFX") && inList(stroke, u"1234567H")
        && inList(col(l, 124, 1), u"123SYLX") && distance != 0 && age != 0 && birth.isValid() && swim.isValid()
        && inList(col(l, 143, 1), u"UO1P23456JS") && inList(col(l, 144, 1), u"UO1P23456JS")
        && inList(col(l, 3, 1), u"123456789") && inList(col(l, 52, 1), u"AU") && nameSplits(name);
    c.d0 += ok;
    c.refused += !ok;
}

void rawD3(QStringView l, RawCounts &c)
{
    c.sum += trimmed(col(l, 3, 14)).size() + col(l, 17, 15).size() + col(l, 32, 2).size();
}

void rawG0(QStringView l, RawCounts &c)
{
    const int sequence = digits(col(l, 56, 1)), count = digits(col(l, 57, 2)), distance = digits(col(l, 59, 4));
    int splits = 0;
    for (int at = 64; at < 144; at += 8)
        splits += hundredths(col(l, at, 8));
    c.sum += sequence + count + distance + splits;
    const bool ok = inList(col(l, 3, 1), u"123456789") && nameSplits(col(l, 16, 28)) && sequence && count && distance
        && inList(col(l, 63, 1), u"CI") && inList(col(l, 144, 1), u"PFS");
    c.g0 += ok;
    c.refused += !ok;
}

// One raw read of the file: the line array and the fields of every line.
RawCounts rawParse(const QByteArray &bytes)
{
    QStringList lines;
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    while (p < end) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        const char *stop = cr ? cr : end;
        lines.append(decodeCp1252(QByteArrayView(p, stop - p)));
        p = cr ? cr + 1 + (cr + 1 < end && cr[1] == '\n') : end;
    }
    RawCounts counts;
    for (const QString &line : std::as_const(lines)) {
        const QStringView l(line);
        if (l.startsWith(u"D0"))
            rawD0(l, counts);
        else if (l.startsWith(u"D3"))
            rawD3(l, counts);
        else if (l.startsWith(u"G0"))
            rawG0(l, counts);
    }
    return counts;
}

// The program's read and certification; false when the file was refused.
bool readAndCertify(const QByteArray &bytes, InterchangeContext &ctx)
{
    QStringList lines;
    return ReadInterchangeBytes(ctx, bytes, lines, QStringLiteral(".SD3"), true)
        && SDIFCheck(ctx, lines, true, QStringLiteral("big.sd3"));
}

// Each side runs once untimed first, so that neither pays for growing the
// heap on its first large read.
void BM_RawParse(benchmark::State &state)
{
    const int lineCount = int(state.range(0));
    const QByteArray &bytes = resultsFile(lineCount);
    rawParse(bytes);
    for (auto _ : state) {
        const RawCounts counts = rawParse(bytes);
        if (counts.refused || counts.d0 < lineCount * 3 / 10)
            state.SkipWithError("the raw parse refused a line");
        benchmark::DoNotOptimize(counts);
    }
    state.counters["lines/s"] = benchmark::Counter(double(lineCount) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ReadAndCertify(benchmark::State &state)
{
    const int lineCount = int(state.range(0));
    const QByteArray &bytes = resultsFile(lineCount);
    QuietPrompter quiet;
    ui::ScopedPrompter installed(quiet);
    {
        InterchangeContext ctx;
        readAndCertify(bytes, ctx);
    }
    for (auto _ : state) {
        InterchangeContext ctx;
        if (!readAndCertify(bytes, ctx) || ctx.recordCounts[2] < lineCount * 3 / 10)
            state.SkipWithError(("the file was refused: " + quiet.last.toStdString()).c_str());
    }
    state.counters["lines/s"] = benchmark::Counter(double(lineCount) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_RawParse)->Arg(kQuarter)->Arg(kLines)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadAndCertify)->Arg(kQuarter)->Arg(kLines)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    // The heap is kept once grown, for both sides alike: otherwise the C
    // library hands freed memory back after one side's runs and not after
    // the other's, and the side that must fault it in again looks five times
    // slower for reasons that have nothing to do with its work.
    QCoreApplication app(argc, argv);
    zt::bench::initialize(argc, argv);
    const QByteArray &bytes = resultsFile(); // both built once, before any measurement
    resultsFile(kQuarter);
    if (argc > 1 && qstrcmp(argv[1], "--once") == 0) {
        // One run of each side after a warm-up, for an instruction count:
        //   valgrind --tool=callgrind --toggle-collect='*rawParse*'
        //     --toggle-collect='*readAndCertify*' build-dir/bench/bench_interchange --once
        // then callgrind_annotate --inclusive=yes on its output: each side's
        // inclusive count is its two calls' (the warm-up and the measured run).
        QuietPrompter quiet;
        ui::ScopedPrompter installed(quiet);
        for (int i = 0; i < 2; ++i) {
            benchmark::DoNotOptimize(rawParse(bytes));
            InterchangeContext ctx;
            readAndCertify(bytes, ctx);
        }
        return 0;
    }
    // Peak memory first, each side in a child of the same fresh process.
    const double rawPeak = bench::peakOfOneRunMb([&] { rawParse(bytes); });
    const double programPeak = bench::peakOfOneRunMb([&] {
        QuietPrompter quiet;
        ui::ScopedPrompter installed(quiet);
        InterchangeContext ctx;
        readAndCertify(bytes, ctx);
    });
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The medians by benchmark and file size ("BM_RawParse/50000").
    bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\n");
    for (const int lineCount : {kQuarter, kLines}) {
        const std::string size = std::to_string(lineCount);
        const bench::Timing program = reporter.median("BM_ReadAndCertify/" + size);
        if (program.valid())
            std::printf("read + certify of %d lines: %.2f us a line\n", lineCount, program.wallMs * 1000 / lineCount);
        const std::string what = "read + certify, " + size + " lines";
        bench::printRatio(what.c_str(), program, reporter.median("BM_RawParse/" + size), kGoal);
    }
    std::printf("peak memory of one run of %d lines: %.1f MB, raw %.1f MB (the line array of a %.1f MB file)\n", kLines,
                programPeak, rawPeak, double(bytes.size()) / (1 << 20));
    benchmark::Shutdown();
    return 0;
}
