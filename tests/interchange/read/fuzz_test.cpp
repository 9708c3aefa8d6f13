// Mutated files of every kind through the readers, the certification pass
// and every loader: nothing may crash, hang or allocate without bound. A few
// dozen trials per kind by default, thousands with ZT_LONG_TESTS=1 (run it
// under the sanitizer build).
#include "interchange/interchange_builder.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/ob3_event_records.h"
#include "interchange/read/record_loaders.h"
#include "interchange/read/sdif_check.h"
#include "reader_fixture.h"
#include "support/test_support.h"

#include <QFile>

#include <random>

namespace zt {
namespace {

using test::InterchangeBuilder;
using K = InterchangeKind;

// Trials for each kind, and for the noise pass as well, so the default of 40 makes 200 runs in
// all. An unset, zero or non-numeric ZT_LONG_TESTS reads as 0 and keeps the short count.
int trials()
{
    return qEnvironmentVariableIntValue("ZT_LONG_TESTS") ? 5000 : 40;
}

// Builds the unmutated file for a kind. It carries many record types, so that a mutation of one
// line still leaves the others to take the readers and loaders deep into their work.
InterchangeBuilder seedFile(K kind)
{
    InterchangeBuilder b(kind);
    switch (kind) {
    case K::Ob3:
        b.ob3A1().line("C1", {{3, "RSC1X"}, {8, "Riverside"}}).line("C2").line("C3");
        for (const char *code :
             {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "DA", "DB", "DC", "DD", "DE", "DF"})
            b.line(code, {{3, "Mx"}, {89, "07041990"}, {97, " 12"}, {33, "01012020"}});
        b.line("E1", {{4, "00042"}, {16, "   100"}, {22, "A"}, {23, "  9 10"}, {33, "  5.00"}, {52, "   65.32"}})
            .line("E2", {{4, "   59.99"}, {13, "Q"}})
            .line("F1", {{3, "RSC1X"}, {16, "   200"}, {22, "E"}, {23, " 13109"}})
            .line("F2", {{4, "  120.00"}})
            .line("F3", {{3, "M00042Smith"}, {15, "1"}})
            .line("Z0");
        break;
    case K::Tdx:
        b.tdxA1().line("C1");
        for (const char *code :
             {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "DA", "DB", "DC", "DD", "DE", "DF"})
            b.line(code, {{3, "F1"}, {54, "03/15-05"}, {62, "19"}});
        break;
    // Dx2 and Sd3 share one seed, as they share one path through runOnce.
    default:
        b.a0(kind == K::Sd3 ? "02" : "02", "41")
            .line("B1", {{3, "1"}, {12, "Meet"}, {122, "03152024"}})
            .line("B2")
            .line("C1", {{14, "RSC"}, {18, "Club"}})
            .line("C2")
            .line("D0", {{12, "Smith, John"}, {68, " 100"}, {72, "1"}, {89, "1:02.34"}, {139, "12.5"}})
            .line("D1")
            .line("D2")
            .line("D3")
            .line("E0", {{26, "6"}, {73, "1:45.00"}})
            .line("F0")
            .line("G0", {{64, "30.00"}})
            .line("J0")
            .line("J1")
            .line("J2", {{13, "1"}, {21, "2"}, {29, "3"}, {37, "4"}, {45, "5"}, {53, "6"}})
            .line("Z0", {{44, "  2"}});
    }
    return b;
}

// Returns the line with one of six equally likely kinds of damage. An empty or too short line
// passes through the cases that need characters to change, so repeated mutations of one line are
// harmless.
QString mutateLine(std::mt19937 &rng, QString line)
{
    std::uniform_int_distribution<int> pick(0, 5);
    // An index from 0 to n - 1. For n = 0 it still gives 0, because a distribution needs its lower
    // bound no higher than its upper; that 0 is no valid index into an empty line, hence the
    // isEmpty checks below.
    auto pos = [&](qsizetype n) {
        return std::uniform_int_distribution<qsizetype>(0, std::max<qsizetype>(0, n - 1))(rng);
    };
    switch (pick(rng)) {
    case 0: // truncated
        // The extra 1 lets the cut fall anywhere from 0, an empty line, to the full length, no
        // change.
        return line.left(pos(line.size() + 1));
    case 1: { // random characters, the line's width kept
        for (int i = 0, n = 1 + int(pos(8)); i < n && !line.isEmpty(); ++i)
            line[pos(line.size())] = QChar(char16_t(std::uniform_int_distribution<int>(0, 255)(rng)));
        return line;
    }
    case 2: // a NUL inside
        if (!line.isEmpty())
            line[pos(line.size())] = QChar(0);
        return line;
    case 3: { // digits and signs where numbers stand
        static const char *numbers[] = {"9E9", "-32769", "99999999", "1E308", "-", ".", "1D400", "  .5"};
        // The 8 must match the number of entries in the table.
        const QString n = QString::fromLatin1(numbers[pos(8)]);
        // The text overwrites as many characters as it has, so the width stays. In a 10-character
        // line "9E9" starts at 0 to 6 and ends at index 8 at the latest: the last character is
        // never touched.
        if (line.size() > n.size())
            line.replace(pos(line.size() - n.size()), n.size(), n);
        return line;
    }
    case 4: // a huge line
        // Adds 20,000 to 119,999 characters.
        return line + QString(int(20000 + pos(100000)), QLatin1Char('7'));
    default: // another record code
        if (line.size() >= 2)
            line.replace(0, 2, QStringList{"D1", "D0", "Z0", "C1", "J1", "E0", "A0", "B1", "DX"}[pos(9)]);
        return line;
    }
}

// Reads the bytes from memory, reads them again from a file and compares the two, then hands the
// kept lines to the loaders. Refusal is as good a result as acceptance; only a disagreement
// between the two readings is reported as a failed expectation.
void runOnce(K kind, const QByteArray &bytes, bool forReports)
{
    test::OkPrompter boxes;
    ui::ScopedPrompter installed(boxes);
    InterchangeContext ctx;
    ctx.onLoadError = [](const QString &, const RunError &) { return 1; };
    ctx.isKnownLsc = [](const QString &) { return true; };
    QStringList lines;
    // Indexed by the kind's numeric value, so the order must follow the enumeration.
    static const char *ext[] = {".DX2", ".SD3", ".OB3", ".TDX", ".TXT"};
    const QString extension = QString::fromLatin1(ext[int(kind)]);
    bool ok = kind == K::Tdx ? ReadTdxBytes(ctx, bytes, lines, extension, forReports)
                             : ReadInterchangeBytes(ctx, bytes, lines, extension, forReports);
    // Read from a file, a block at a time, the same bytes give the same
    // lines, answer and messages.
    {
        // A second prompter collects the file reader's messages apart from those of the first
        // reading, so the two lists can be compared.
        test::OkPrompter fileBoxes;
        ui::ScopedPrompter fromFile(fileBoxes);
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("fuzz") + extension);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        // Closing flushes QFile's buffer; without it the reader could find a shorter file.
        f.close();
        InterchangeContext fileCtx;
        fileCtx.onLoadError = ctx.onLoadError;
        fileCtx.isKnownLsc = ctx.isKnownLsc;
        QStringList fileLines;
        const bool fileOk = kind == K::Tdx ? ReadTdxFile(fileCtx, path, fileLines, extension, forReports)
                                           : ReadInterchangeFile(fileCtx, path, fileLines, extension, forReports);
        EXPECT_EQ(fileOk, ok);
        EXPECT_EQ(fileLines, lines);
        EXPECT_EQ(fileBoxes.texts, boxes.texts);
    }
    // The loaders and the certification run also on what a refusing reader
    // kept, as a caller that ignored the refusal would.
    if (lines.isEmpty())
        return;
    // The first line goes to LoadA0Rec whatever its code now is, since a mutation may have
    // replaced it.
    if (kind == K::Dx2 || kind == K::Sd3) {
        LoadA0Rec(ctx, lines[0]);
        SDIFCheck(ctx, lines, forReports, QStringLiteral("fuzz.sd3"));
    } else {
        Ob3EventContext events;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Each line goes to both loaders and to all eight slots without regard to its record
            // code, so they also meet records that are not theirs.
            LoadOB3EventRec(ctx, events, lines[i], QStringView(lines[i]).left(2));
            LoadOB3RelayRec(ctx, events, lines[i], QStringView(lines[i]).left(2));
            for (int slot = 1; slot <= 8; ++slot)
                F3Slot(lines[i], slot);
            const QStringView code = QStringView(lines[i]).left(2);
            // The athlete loaders get the whole list and a starting index, so a D1 may reach them
            // with its companion records damaged or as the very last line.
            if (code == QLatin1String("D1"))
                kind == K::Tdx ? LoadTdxAthlete(ctx, lines, i) : LoadOb3Athlete(ctx, lines, i);
            else if (code == QLatin1String("C1"))
                LoadOb3C1Rec(ctx, lines[i]);
            else if (code == QLatin1String("C2"))
                LoadOb3C2Rec(ctx, lines[i]);
        }
    }
    Q_UNUSED(ok);
}

TEST(InterchangeFuzz, MutatedFilesNeitherCrashNorHang)
{
    // A fixed seed makes a failing run repeatable with the same build.
    std::mt19937 rng(20240315);
    for (K kind : {K::Dx2, K::Sd3, K::Ob3, K::Tdx}) {
        const InterchangeBuilder seed = seedFile(kind);
        for (int t = 0; t < trials(); ++t) {
            QStringList lines = seed.lines();
            // One to four mutations, which may fall on the same line and pile up.
            const int mutations = 1 + int(rng() % 4);
            for (int m = 0; m < mutations; ++m) {
                const qsizetype at = rng() % lines.size();
                lines[at] = mutateLine(rng, lines[at]);
                // Half the time the check value is made right again, so that
                // the mutation reaches the loaders and validators.
                if (rng() % 2 && lines[at].size() == lineWidthOf(kind))
                    lines[at] = InterchangeBuilder::withCheck(kind, lines[at]);
            }
            InterchangeBuilder mutated(kind);
            for (const QString &l : lines)
                mutated.raw(l);
            // The empty ending runs all records together into one unbroken stretch of bytes.
            const char *eols[] = {"\r\n", "\r", "\n", ""};
            QByteArray bytes = mutated.bytes(eols[rng() % 4]);
            // One file in eight is cut, at any length from nothing to the whole.
            if (rng() % 8 == 0) // raw bytes cut anywhere
                bytes.truncate(qsizetype(rng() % (bytes.size() + 1)));
            runOnce(kind, bytes, rng() % 2);
        }
    }
    // Pure noise of every kind.
    for (int t = 0; t < trials(); ++t) {
        QByteArray noise(int(rng() % 4000), '\0');
        for (char &c : noise)
            c = char(rng() % 256);
        // The fifth kind, which has no seed above, is exercised only here.
        runOnce(K(rng() % 5), noise, rng() % 2);
    }
    // Getting this far is the result: a crash or a hang would have ended the run earlier.
    SUCCEED();
}

} // namespace
} // namespace zt
