// Reading and certifying a 200,000-line SDIF results file (a meet of many
// swims with their splits), beside the raw baseline of the same bytes split
// at CR and decoded from Windows-1252 with no gate, check or loader. Prints
// lines per second for both. Run by hand: build-dir/bench/bench_interchange
#include "interchange/interchange_builder.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/record_loaders.h"
#include "interchange/read/sdif_check.h"
#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

using namespace zt;

namespace {

constexpr int kLines = 200000;

const QByteArray &resultsFile()
{
    static const QByteArray bytes = [] {
        test::InterchangeBuilder b(InterchangeKind::Sd3);
        b.a0().line("B1", {{3, "1"}, {12, "Big Meet"}, {122, "03152024"}, {150, "Y"}});
        b.line("C1", {{3, "1"}, {12, "PC"}, {14, "RSC"}, {18, "Riverside Swim Club"}});
        int swims = 0, splits = 0;
        while (b.lines().size() < kLines - 1) {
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
    }();
    return bytes;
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

void BM_RawSplitAndDecode(benchmark::State &state)
{
    const QByteArray &bytes = resultsFile();
    for (auto _ : state) {
        QStringList lines;
        for (const QByteArray &l : bytes.split('\r'))
            lines.append(decodeCp1252(l.startsWith('\n') ? l.mid(1) : l));
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ReadAndCertify(benchmark::State &state)
{
    const QByteArray &bytes = resultsFile();
    QuietPrompter quiet;
    ui::ScopedPrompter installed(quiet);
    for (auto _ : state) {
        InterchangeContext ctx;
        QStringList lines;
        const bool ok = ReadInterchangeBytes(ctx, bytes, lines, QStringLiteral(".SD3"), true)
            && SDIFCheck(ctx, lines, true, QStringLiteral("big.sd3"));
        if (!ok || ctx.recordCounts[2] < 60000)
            state.SkipWithError(("the file was refused: " + quiet.last.toStdString()).c_str());
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_RawSplitAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndCertify)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
