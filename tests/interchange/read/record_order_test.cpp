// A roster or entries file that lost a line: every line passes its own
// check value, so only the order of the records shows the gap. The reader
// refuses such a file, naming the line, rather than let the lines after the
// gap fill in the athlete before it.
#include "interchange/interchange_builder.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/record_loaders.h"
#include "interchange/read/roster_layouts.h"
#include "reader_fixture.h"

#include <QMap>
#include <QVariant>

namespace zt {
namespace {

using test::InterchangeBuilder;
using K = InterchangeKind;

const QString kDamaged = QStringLiteral("This file is damaged: a line is missing or out of place.\n");

// Where each athlete line of a roster holds a field that the loader keeps.
struct Place
{
    const char *code;
    int column;
};
constexpr Place kOb3Places[] = {{"D2", 3}, {"D3", 33}, {"D5", 3}, {"D6", 3},
                                {"DA", 3}, {"DB", 3},  {"DC", 3}, {"DF", 3}};
constexpr Place kTdxPlaces[] = {{"D2", 3}, {"D3", 3}, {"D4", 27}, {"D6", 33}, {"D7", 3},
                                {"D9", 3}, {"DD", 3}, {"DE", 3},  {"DF", 3}};

// A roster of one team: three athletes with every line of the places above,
// each line holding its own code and the athlete's number, and last an
// athlete with its D1 line only.
InterchangeBuilder roster(K kind)
{
    InterchangeBuilder b(kind);
    if (kind == K::Ob3)
        b.ob3A1(3, QStringLiteral("ZENTALLY 5")).line("C1", {{3, "RSC"}, {8, "Riverside"}});
    else
        b.tdxA1(3, QStringLiteral("ZT 5")).line("C1", {{3, "RTC"}, {7, "Riverside"}});
    const char *names[] = {"Adams", "Baker", "Clark", "Dixon"};
    for (int n = 0; n < 4; ++n) {
        const QString number = QStringLiteral("0000%1").arg(n + 1);
        b.line("D1", {{3, n % 2 ? "F" : "M"}, {4, number}, {9, names[n]}, {kind == K::Ob3 ? 29 : 24, "Pat"}});
        if (n == 3)
            break;
        const auto places = kind == K::Ob3 ? std::span<const Place>(kOb3Places) : std::span<const Place>(kTdxPlaces);
        for (const Place &p : places)
            b.line(p.code, {{p.column, QStringLiteral("%1%2").arg(QLatin1String(p.code)).arg(n + 1)}});
    }
    return b;
}

// Every field of the athlete record that a roster line fills, as text.
template <std::size_t N>
void dumpTable(const std::array<Col<ImportAthleteRecord>, N> &table, const ImportAthleteRecord &a, QStringList &out)
{
    for (const Col<ImportAthleteRecord> &c : table)
        std::visit([&](auto member) { out << QVariant::fromValue(a.*member).toString(); }, c.target);
}

template <class... Tables> QStringList dumpTables(const ImportAthleteRecord &a, const Tables &...tables)
{
    QStringList out;
    (dumpTable(tables, a, out), ...);
    return out;
}

QStringList dump(K kind, const ImportAthleteRecord &a)
{
    using namespace roster;
    if (kind == K::Ob3)
        return dumpTables(a, kOb3D1, kOb3D2, kOb3D3, kOb3D4, kOb3D5, kOb3D6, kOb3D7, kOb3D8, kOb3D9, kOb3DA, kOb3DB,
                          kOb3DC, kOb3DD, kOb3DE, kOb3DF);
    return dumpTables(a, kTdxD1, kTdxD2, kTdxD3, kTdxD4, kTdxD6, kTdxD7, kTdxD8, kTdxD9, kTdxDA, kTdxDB, kTdxDC, kTdxDD,
                      kTdxDE, kTdxDF);
}

class RecordOrderTest : public test::InterchangeTest
{
protected:
    bool read(K kind, const QByteArray &bytes)
    {
        lines.clear();
        return kind == K::Ob3 ? ReadInterchangeBytes(ctx, bytes, lines, QStringLiteral(".OB3"), false)
                              : ReadTdxBytes(ctx, bytes, lines, QStringLiteral(".TDX"), false);
    }

    // The athletes of the lines read, by their D1 line (sex, number, name).
    QMap<QString, QStringList> athletes(K kind)
    {
        QMap<QString, QStringList> out;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].startsWith(QLatin1String("D1")))
                continue;
            EXPECT_TRUE(kind == K::Ob3 ? LoadOb3Athlete(ctx, lines, i) : LoadTdxAthlete(ctx, lines, i));
            out.insert(lines[i].mid(2, 11), dump(kind, ctx.athlete));
        }
        return out;
    }

    QStringList lines;
};

// Each line of a roster dropped in turn: the file is refused, or it reads
// as the whole file does, less the athlete whose D1 line went (the import
// counts the athletes it scanned), or less the fields of the one line that
// went. No athlete ever gets a value that is not its own.
TEST_F(RecordOrderTest, EveryLineDroppedInTurnIsRefusedOrGivesNoAthleteAnotherOnesData)
{
    for (const K kind : {K::Ob3, K::Tdx}) {
        SCOPED_TRACE(kind == K::Ob3 ? "OB3" : "TDX");
        const InterchangeBuilder whole = roster(kind);
        ASSERT_TRUE(read(kind, whole.bytes()));
        const QMap<QString, QStringList> all = athletes(kind);
        ASSERT_EQ(all.size(), 4);
        // What a loaded record holds where the file has nothing.
        ctx.athlete.clear(ctx.emptyDate);
        const QStringList empty = dump(kind, ctx.athlete);

        int refused = 0;
        for (qsizetype drop = 1; drop < whole.lines().size(); ++drop) {
            SCOPED_TRACE(
                QStringLiteral("without line %1 (%2)").arg(drop + 1).arg(whole.lines()[drop].left(2)).toStdString());
            QStringList cut = whole.lines();
            const QString gone = cut.takeAt(drop);
            QByteArray bytes;
            for (const QString &l : cut)
                bytes += l.toLatin1() + "\r\n";
            boxes.texts.clear();
            if (!read(kind, bytes)) {
                ++refused;
                ASSERT_EQ(boxes.texts.size(), 1);
                if (gone.startsWith(QLatin1String("D1"))) {
                    EXPECT_TRUE(boxes.texts[0].startsWith(kDamaged)) << boxes.texts[0].toStdString();
                }
                continue;
            }
            EXPECT_TRUE(boxes.texts.isEmpty());
            const QMap<QString, QStringList> got = athletes(kind);
            if (gone.startsWith(QLatin1String("D1"))) {
                EXPECT_EQ(got.size(), 3);
                EXPECT_FALSE(got.contains(gone.mid(2, 11)));
            }
            for (auto it = got.cbegin(); it != got.cend(); ++it) {
                ASSERT_TRUE(all.contains(it.key()));
                const QStringList &own = all[it.key()];
                for (qsizetype f = 0; f < own.size(); ++f)
                    if (it.value()[f] != own[f] && !it.value()[f].trimmed().isEmpty()) {
                        EXPECT_EQ(it.value()[f], empty[f]) << "field " << f << " of " << it.key().toStdString();
                    }
            }
        }
        // The D1 lines of the first three athletes, each followed by lines.
        EXPECT_GE(refused, 3);
    }
}

TEST_F(RecordOrderTest, RefusalNamesTheLine)
{
    struct Case
    {
        const char *what;
        K kind;
        InterchangeBuilder file;
        QString shown; // empty: read
    };
    InterchangeBuilder ob3(K::Ob3);
    ob3.ob3A1(3).line("C1", {{3, "RSC"}});
    InterchangeBuilder tdx(K::Tdx);
    tdx.tdxA1(2).line("C1", {{3, "RTC"}});
    const Case cases[] = {
        {"the next athlete's D1 lost", K::Ob3,
         InterchangeBuilder(ob3).line("D1", {{3, "M00001Adams"}}).line("D2").line("DB").line("D2").line("DB"),
         kDamaged + "Line 6 (D2) cannot follow line 5 (DB).\nPlease request another copy of the file."},
        {"an athlete line twice", K::Tdx,
         InterchangeBuilder(tdx).line("D1", {{3, "M00001Adams"}}).line("D7").line("D7"),
         kDamaged + "Line 5 (D7) cannot follow line 4 (D7).\nPlease request another copy of the file."},
        {"an athlete line after the team line", K::Ob3, InterchangeBuilder(ob3).line("D2"),
         kDamaged + "Line 3 (D2) cannot follow line 2 (C1).\nPlease request another copy of the file."},
        {"entries of an athlete whose D1 was lost", K::Tdx,
         InterchangeBuilder(tdx)
             .line("D1", {{3, "M00001Adams"}})
             .line("E1", {{3, "M00001Adams"}})
             .line("E1", {{3, "F00002Baker"}}),
         kDamaged
             + "Line 5 (E1) names the athlete \"F00002Baker\", but follows the lines of the athlete \"M00001Adams\" of "
               "line 3.\nPlease request another copy of the file."},
        // Entries by their key outside an athlete's lines, and athlete lines
        // with some left out, are a file's own way.
        {"entries after relays and a team line", K::Ob3,
         InterchangeBuilder(ob3)
             .line("E1", {{3, "F00002Baker"}})
             .line("D1", {{3, "M00001Adams"}})
             .line("D3")
             .line("DF")
             .line("E1", {{3, "M00001Adams"}})
             .line("F1")
             .line("E1", {{3, "F00002Baker"}})
             .line("D1", {{3, "F00002Baker"}})
             .line("Z0"),
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.texts.clear();
        EXPECT_EQ(read(c.kind, c.file.bytes()), c.shown.isEmpty());
        EXPECT_EQ(boxes.texts, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
    }
}

} // namespace
} // namespace zt
