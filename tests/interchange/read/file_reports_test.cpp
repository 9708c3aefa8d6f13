// The interchange file reports: the titles and layouts, the rows the SDIF
// and OB3 walks write into the report work tables, the layouts they print,
// and the stops (a line out of place, the user's Cancel).
#include "core/date_text.h"
#include "interchange/interchange_builder.h"
#include "interchange/read/file_reports.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/record_loaders.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "reader_fixture.h"
#include "reports/engine/report_tables.h"
#include "support/test_support.h"

#include <sqlite3.h>

// QString in failure messages as text.
namespace zt {
namespace {

using K = InterchangeKind;
using test::InterchangeBuilder;

SdifFileDescriptionRecord purpose(const char *code)
{
    SdifFileDescriptionRecord a0;
    a0.ContentCode = code;
    return a0;
}

TEST(FileReportTitles, ByPurpose)
{
    FileReportTitles t;
    t.relayTitle = "earlier";
    EXPECT_FALSE(GetSdifReportTitles(purpose("43"), t));
    EXPECT_EQ(t.indivTitle, "Export/Import File Report - Athletes Only");
    EXPECT_EQ(t.relayTitle, "earlier");
    EXPECT_TRUE(GetSdifReportTitles(purpose("41"), t));
    EXPECT_EQ(t.indivTitle, "Export/Import File Report - Individual Meet Entries");
    EXPECT_EQ(t.relayTitle, "Export/Import File Report - Relay Entries");
    EXPECT_FALSE(GetSdifReportTitles(purpose("  "), t));
    EXPECT_EQ(t.indivTitle, "Export/Import File Report - Individual Results");

    // OB3 purposes 05 and 06 leave both titles as they were.
    GetOb3ReportTitles("05", t);
    EXPECT_EQ(t.indivTitle, "Export/Import File Report - Individual Results");
    GetOb3ReportTitles("08", t);
    EXPECT_EQ(t.indivTitle, "Export/Import File Report - Records Transfer");
    EXPECT_EQ(t.relayTitle, "Export/Import File Report - Relay Results");
    GetOb3ReportTitles("02", t);
    EXPECT_EQ(t.relayTitle, "Export/Import File Report - Relay Entries");
}

TEST(FileReportTitles, LayoutsAndCodes)
{
    FileReportTitles t;
    EXPECT_EQ(GetReportFileNames(true, false, false, t), "AE1R");
    EXPECT_EQ(t.indivLayout, "SXSDIFIndbyEvent");
    EXPECT_EQ(t.relayLayout, "SXSDIFRelaybyEvent");
    EXPECT_EQ(GetReportFileNames(false, true, true, t), "YN1R");
    EXPECT_EQ(t.indivLayout, "SXSDIFAthletes");
    EXPECT_EQ(t.relayLayout, "SXSDIFRelaybyEvent"); // athletes only keeps the relay layout
    EXPECT_EQ(GetReportFileNames(false, false, false, t), "AN1R");
    EXPECT_EQ(t.relayLayout, "SXSDIFRelaybyName");
}

// A report work database with the two tables, words that show what they
// were asked for, and a printer that records what it printed.
class FileReportTest : public test::InterchangeTest
{
protected:
    FileReportTest()
    {
        work = db::Database::create(dir.file("work.db"));
        db::createTable(work, reports::reportTableDef("RPTISDIN"));
        db::createTable(work, reports::reportTableDef("RPTRSDIN"));
        printer.layoutExists = [this](const QString &layout) { return !missing.contains(layout); };
        printer.run = [this](const QString &layout, const QString &title, const QString &code, const QString &) {
            printed << layout + "|" + title + "|" + code;
        };
    }

    ReportWords words()
    {
        return {[](int d) { return QStringLiteral("D%1").arg(d); },
                [](int s, const QString &kind) { return QStringLiteral("S%1%2").arg(s).arg(kind); }, "Relay"};
    }

    // Each row as "a|b|c", a Null shown as "-".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        for (const QVariantList &row : work.select(sql).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("-") : v.toString().trimmed());
            out << cells.join('|');
        }
        return out;
    }

    test::TempDir dir;
    db::Database work = db::Database::create(dir.file("unused.db"));
    FileReportPrinter printer;
    QStringList missing, printed;
};

class SdifReportTest : public FileReportTest
{
protected:
    // A DX2 file carries its purpose ("41" entries); a plain SDIF file none.
    InterchangeBuilder sdif(const QString &content = "40")
    {
        InterchangeBuilder b(content == QLatin1String("40") ? K::Sd3 : K::Dx2);
        b.a0("02", content)
            .line("B1", {{3, "1"}, {12, "Spring Open"}, {122, "03152024"}, {150, "Y"}})
            .line("C1", {{3, "1"}, {12, "PC"}, {14, "RSC"}, {18, "Riverside Swim Club"}})
            .line("D0",
                  {{3, "1"},
                   {12, "Smith, John A"},
                   {40, "12345678"},
                   {56, "07041990"},
                   {66, "M"},
                   {67, "M"},
                   {68, " 100"},
                   {72, "1"},
                   {77, "UNOV"},
                   {89, "1:03.00"},
                   {97, "Y"},
                   {98, "1:01.00"},
                   {106, "Y"},
                   {116, "1:02.34"},
                   {124, "Y"}})
            .line("D3", {{3, "ABC123DEF456GH"}})
            .line("D0",
                  {{3, "1"},
                   {12, "Jones, Mary"},
                   {40, "87654321"},
                   {66, "F"},
                   {67, "F"},
                   {68, "   3"},
                   {72, "6"},
                   {77, "1112"}})
            .line("E0",
                  {{3, "1"},
                   {12, "A"},
                   {15, "RSC"},
                   {21, "M"},
                   {22, " 200"},
                   {26, "1"},
                   {31, "UNOV"},
                   {73, "1:45.00"},
                   {81, "Y"}});
        for (int n = 1; n <= 9; ++n)
            b.line("F0", {{3, "1"}, {18, "RSC"}, {23, QStringLiteral("Leg%1, Swimmer").arg(n)}, {76, "M"}, {79, "1"}});
        return b;
    }

    bool report(const InterchangeBuilder &b, bool entries)
    {
        lines = b.lines();
        ctx.lineCount = lines.size() - 1;
        ctx.fileHasD3 = true;
        ctx.entriesFile = entries;
        LoadA0Rec(ctx, lines[0]);
        FileReportRows rows(work, ctx, words());
        return SDIFReport(ctx, rows, "/meets/spring.sd3", lines, printer);
    }

    QStringList lines;
};

TEST_F(SdifReportTest, SwimsRelaysAndTheirLayouts)
{
    ASSERT_TRUE(report(sdif(), false));
    EXPECT_EQ(printed,
              (QStringList{"SXSDIFIndbyEvent|Export/Import File Report - Individual Results|AE1R",
                           "SXSDIFRelaybyEvent|Export/Import File Report - Relay Results|AE1R"}));
    EXPECT_EQ(ctx.recordCounts[0], 1);
    EXPECT_EQ(ctx.recordCounts[2], 2);
    EXPECT_EQ(ctx.recordCounts[3], 1);

    const auto swims = rows("SELECT REASON, MEETNAME, MEETEND, TEAMCODE, LN, FN, MI, ID_NO, DIST, STROKE, LO_HI, "
                            "P_TIME, F_TIME, F_CORS FROM RPTISDIN ORDER BY LN");
    ASSERT_EQ(swims.size(), 2);
    // A D0 followed by its D3 takes the D3's number; the next D0 the number of the last D3 read.
    // The blank meet end date stays empty.
    EXPECT_EQ(swims,
              (QStringList{"Y|Spring Open||RSC|Jones|Mary||ABC123DEF456GH|D9993|Diving|1112|||",
                           "Y|Spring Open||RSC|Smith|John|A|ABC123DEF456GH|D100|S1I|99|1:01.00|1:02.34|Y"}));

    const auto relays =
        rows("SELECT LETTER, DIST, STROKE, F_TIME, \"ANAME(1)\", \"ANAME(8)\", \"ASEX(1)\" FROM RPTRSDIN");
    ASSERT_EQ(relays.size(), 1);
    // Nine swimmers: the ninth finds slot 8 filled and is left out.
    EXPECT_EQ(relays, QStringList{"A|200|S1R Relay|1:45.00|Leg1 Swimmer|Leg8 Swimmer|M"});
}

// A large file's rows land in the report tables with one commit, not one
// per row (each a sync: a 6,000-line file took half a minute).
TEST_F(SdifReportTest, ALargeFileFillsTheTablesInOneCommit)
{
    InterchangeBuilder b(K::Sd3);
    b.a0("02", "40")
        .line("B1", {{3, "1"}, {12, "Spring Open"}, {122, "03152024"}})
        .line("C1", {{3, "1"}, {12, "PC"}, {14, "RSC"}, {18, "Riverside Swim Club"}});
    constexpr int kSwims = 2000;
    for (int i = 0; i < kSwims; ++i)
        b.line("D0",
               {{3, "1"},
                {12, QStringLiteral("Swimmer%1, Pat").arg(i)},
                {66, "F"},
                {67, "F"},
                {68, " 100"},
                {72, "1"},
                {77, "UNOV"},
                {116, "1:02.34"}});
    int commits = 0;
    sqlite3_commit_hook(
        work.handle(),
        [](void *count) {
            ++*static_cast<int *>(count);
            return 0;
        },
        &commits);
    ASSERT_TRUE(report(b, false));
    sqlite3_commit_hook(work.handle(), nullptr, nullptr);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RPTISDIN"), QStringList{QString::number(kSwims)});
    EXPECT_LE(commits, 2);
}

TEST_F(SdifReportTest, EntriesFileTakesSeedTimesAndTheEntriesCode)
{
    InterchangeBuilder b = sdif("41");
    ASSERT_TRUE(report(b, true));
    EXPECT_EQ(printed.mid(0, 1),
              QStringList{"SXSDIFIndbyEvent|Export/Import File Report - Individual Meet Entries|AE1E"});
    const auto swims = rows("SELECT F_TIME, P_TIME FROM RPTISDIN ORDER BY LN");
    EXPECT_EQ(swims, (QStringList{"-|-", "1:03.00|-"})); // diving: no seed time
}

TEST_F(SdifReportTest, WithoutRelaysOnlyTheIndividualLayoutPrintsButBothMustExist)
{
    InterchangeBuilder b(K::Sd3);
    b.a0("02", "40").line("D1", {{3, "1"}, {12, "PC"}, {19, "Lee, Ann"}, {48, "99887766"}, {74, "F"}});
    ASSERT_TRUE(report(b, false));
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(rows("SELECT LN, FN, ID_NO, SEX FROM RPTISDIN"), QStringList{"Lee|Ann|99887766|F"});

    missing << "SXSDIFRelaybyEvent";
    printed.clear();
    EXPECT_FALSE(report(b, false));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(boxes.texts.last(), "Couldn't find Relay report file: SXSDIFRelaybyEvent");
}

class Ob3ReportTest : public FileReportTest
{
protected:
    InterchangeBuilder ob3()
    {
        InterchangeBuilder b(K::Ob3);
        b.ob3A1(1)
            .line("B1", {{3, "Spring Invitational"}, {93, "03152024"}, {101, "03172024"}})
            .line("C1", {{3, "PC"}, {5, "RSC"}, {9, "Riverside Swim Club"}})
            .line("C2", {{3, "1 Main St"}})
            .line("D1",
                  {{3, "M"},
                   {4, "00042"},
                   {9, "Smith"},
                   {29, "John"},
                   {69, "A"},
                   {70, "SMJ123"},
                   {89, "07042010"},
                   {97, " 13"}})
            .line("D3", {})
            .line("D5", {})
            .line("E1",
                  {{3, "M00042Smith"},
                   {15, "M"},
                   {16, "   100"},
                   {22, "A"},
                   {23, " 13 14"},
                   {33, " 12.50"},
                   {39, " 12A"},
                   {52, "   65.32"},
                   {60, "Y"}})
            .line("E2", {{3, "F"}})
            .line("D1", {{3, "F"}, {4, "00043"}, {9, "Jones"}, {29, "Mary"}, {89, "01012011"}, {97, " 12"}})
            .line("F1",
                  {{3, "RSC1X"},
                   {8, "B"},
                   {14, "X"},
                   {16, "   200"},
                   {22, "A"},
                   {23, " 11 12"},
                   {39, "  7 "},
                   {52, "  125.00"}})
            .line("F3",
                  {{3, "M00042Smith"}, {15, "1"}, {16, "F00043Jones"}, {28, "3"}, {29, "M00099Nobod"}, {41, "2"}});
        return b;
    }

    bool report(const QStringList &fileLines)
    {
        lines = fileLines;
        ctx.importPurpose = "01";
        ctx.entriesFile = true;
        FileReportRows rows(work, ctx, words());
        return OB3Report(ctx, rows, "/meets/spring.ob3", lines, printer, &observer,
                         Progress([this](const Progress::State &) { return ++observer.calls < observer.cancelAfter; }));
    }

    // The user presses Cancel at the `cancelAfter`th time the walk reports.
    struct Observer : FileReportObserver
    {
        int calls = 0, cancelAfter = 1000;
    } observer;
    QStringList lines;
};

TEST_F(Ob3ReportTest, AthletesEventsAndRelays)
{
    ASSERT_TRUE(report(ob3().lines()));
    EXPECT_EQ(printed,
              (QStringList{"SXSDIFIndbyEvent|Export/Import File Report - Meet Entries|AE1E",
                           "SXSDIFRelaybyEvent|Export/Import File Report - Relay Entries|AE1E"}));
    EXPECT_EQ(ctx.recordCounts[0], 1); // meets
    EXPECT_EQ(ctx.recordCounts[1], 1); // the team with its C2
    EXPECT_EQ(ctx.recordCounts[2], 3); // two athletes and one event
    EXPECT_EQ(ctx.recordCounts[3], 1);

    // The meet of the B1 line goes on the rows; an OB3 age code UNOV would be 9999.
    const auto swims = rows("SELECT MEETNAME, LN, FN, MI, AGE, ID_NO, DIST, LO_HI, F_TIME, F_CORS, MEETBEG "
                            "FROM RPTISDIN");
    ASSERT_EQ(swims.size(), 1);
    EXPECT_EQ(swims[0],
              "Spring Invitational|Smith|John|A|13|SMJ123|D100|1314|1:05.32|Y|" + FormatShortDate(QDate(2024, 3, 15)));

    const auto relays = rows("SELECT LETTER, STROKE, \"ANAME(1)\", \"AAGE(1)\", \"ANAME(3)\", \"ANAME(2)\" "
                             "FROM RPTRSDIN");
    ASSERT_EQ(relays.size(), 1);
    // The F3 swimmers found by athlete number and name; one not in the file leaves its slot empty.
    EXPECT_EQ(relays, QStringList{"B|S1R Relay|Smith A. John|13|Jones Mary|-"});
}

TEST_F(Ob3ReportTest, LinesOutOfPlaceStopTheReport)
{
    // The file: 0 A1, 1 B1, 2 C1, 3 C2, 4 D1, 5 D3, 6 D5, 7 E1, 8 E2, 9 D1, 10 F1, 11 F3.
    struct Case
    {
        const char *code;
        int at; // where the line goes in, and so the line the error names
        const char *message;
    };
    // clang-format off
    const Case cases[] = {
        {"D2", 6, "Processing error on Athlete Records."},      // after the D3: out of order
        {"C3", 3, "Processing error on Team/Coaches Records."}, // straight after the C1, without a C2
        {"E2", 5, "Processing error on Event Records."},
        {"F2", 9, "Processing error on Relay Records."},        // after the E1 group
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        QStringList l = ob3().lines();
        l.insert(c.at, InterchangeBuilder(K::Ob3).line(c.code).lines()[0]);
        boxes.texts.clear();
        printed.clear();
        EXPECT_FALSE(report(l));
        EXPECT_TRUE(printed.isEmpty());
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts[0], c.message);
        EXPECT_TRUE(boxes.texts[1].startsWith("File processing error for file: /meets/spring.ob3\r"
                                              "The error is on line: "
                                              + QString::number(c.at) + "\r"))
            << boxes.texts[1].toStdString();
    }
}

TEST_F(Ob3ReportTest, CancelStopsWithoutPrinting)
{
    observer.cancelAfter = 2;
    EXPECT_FALSE(report(ob3().lines()));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(boxes.texts, QStringList{"Import aborted by user.\r\n"});
}

TEST_F(Ob3ReportTest, FindSwimmerD1Line)
{
    const QStringList l = ob3().lines();
    EXPECT_EQ(FindSwimmerD1Line(l, "00043", "JONES"), 9);
    EXPECT_EQ(FindSwimmerD1Line(l, "00043", "Smith"), 0);
    EXPECT_EQ(FindSwimmerD1Line(l, "43", "Jones"), 0);
}

} // namespace
} // namespace zt
