// The five file report layouts printed from fixture files through the
// report engine: what lands on the pages, and the pages as PDF files (kept
// in ZT_INTERCHANGE_PDF_DIR when it is set, to be looked at).
#include "interchange/interchange_builder.h"
#include "interchange/read/file_reports.h"
#include "interchange/read/record_loaders.h"
#include "interchange/read/ui/file_report_screen.h"
#include "platform/report/report_output.h"
#include "reports/engine/engine_fixture.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "support/test_support.h"

#include <QFileInfo>

namespace zt {
namespace {

using K = InterchangeKind;
using test::InterchangeBuilder;

// Each test first runs a file walk, which fills the work tables and shows the two by-event
// reports, then calls printAll to put the other layouts over the same rows.
class FileReportPdfTest : public test::EngineFixture
{
protected:
    // A results file of one meet: two teams, a dozen swims (one of them a
    // dive) and two relays of four.
    static InterchangeBuilder results()
    {
        // Each pair is a starting column, counted from 1, and the text placed there, so a wrong
        // column number moves the value into another field.
        InterchangeBuilder b(K::Sd3);
        b.a0("02", "40")
            .line("B1",
                  {{3, "1"}, {12, "Spring Open Championships"}, {122, "03152024"}, {130, "03172024"}, {150, "Y"}});
        const char *teams[][3] = {{"RSC", "Riverside Swim Club", "PC"}, {"LAK", "Lakeside Aquatics", "PV"}};
        const char *swimmers[][3] = {{"Smith, John A", "M", "07041990"}, {"Jones, Mary", "F", "02112011"},
                                     {"Garcia, Luis", "M", "11302012"},  {"Chen, Amy B", "F", "05052010"},
                                     {"Okafor, David", "M", "09092011"}, {"Novak, Eva", "F", "12122012"}};
        // Distance, stroke code, age code and final time. The expected page texts depend on these
        // rows: stroke 1 with UNOV prints as "Open 100 Freestyle", stroke 2 with 1112 as "11-12 50
        // Backstroke".
        const char *events[][4] = {{" 100", "1", "UNOV", "1:02.34"},
                                   {"  50", "2", "1112", "32.10"},
                                   {" 200", "5", "1314", "2:31.55"},
                                   {"  50", "4", "0010", "35.87"}};
        // Runs on across both teams, so the first team gets swimmers 0 to 2 and the second 3 to 5.
        int s = 0;
        for (int t = 0; t < 2; ++t) {
            b.line("C1", {{3, "1"}, {12, teams[t][2]}, {14, teams[t][0]}, {18, teams[t][1]}});
            for (int i = 0; i < 3; ++i, ++s) {
                const char *const *sw = swimmers[s];
                for (int e = 0; e < 2; ++e) {
                    // Gives each swimmer two neighbouring events, wrapping at the end of the
                    // table: swimmer 3 gets events 3 and 0. No swimmer has the same event twice.
                    const char *const *ev = events[(s + e) % 4];
                    b.line("D0",
                           {{3, "1"},
                            {12, sw[0]},
                            {40, QStringLiteral("%1").arg(1000 + s)},
                            {64, QStringLiteral("%1").arg(10 + s)},
                            {56, sw[2]},
                            {66, sw[1]},
                            {67, sw[1]},
                            {68, ev[0]},
                            {72, ev[1]},
                            {77, ev[2]},
                            {98, "1:00.00"},
                            {106, "Y"},
                            {116, ev[3]},
                            {124, "Y"}});
                }
            }
            b.line("E0",
                   {{3, "1"},
                    {12, "A"},
                    {15, teams[t][0]},
                    {21, "X"},
                    {22, " 200"},
                    {26, "5"},
                    {31, "UNOV"},
                    {55, "2:05.00"},
                    {63, "Y"},
                    {73, "2:01.13"},
                    {81, "Y"}});
            // A team has three swimmers for four legs, so leg % 3 brings the first one back for
            // the last leg. That is why the first team's relay is expected to show Smith as both 1
            // and 4.
            for (int leg = 0; leg < 4; ++leg)
                b.line("F0",
                       {{3, "1"},
                        {18, teams[t][0]},
                        {23, swimmers[t * 3 + leg % 3][0]},
                        {76, "M"},
                        {79, "1"},
                        {80, "30.00"}});
        }
        // The dive puts its score in the column that holds the final time of a swim. It must reach
        // the page as 245.30 and not be reformatted as a time.
        b.line("D0",
               {{3, "1"},
                {12, "Diver, Dana"},
                {40, "2000"},
                {66, "F"},
                {67, "F"},
                {68, "   1"},
                {72, "6"},
                {77, "UNOV"},
                {116, "245.30"},
                {124, "Y"}});
        return b;
    }

    void print(const QString &name, const report::RenderedReport &r)
    {
        // Stays in scope until the file size has been read, because the path below may point into
        // this folder.
        test::TempDir scratch;
        const QString dir = qEnvironmentVariableIsSet("ZT_INTERCHANGE_PDF_DIR")
            ? qEnvironmentVariable("ZT_INTERCHANGE_PDF_DIR")
            : scratch.path();
        const QString path = dir + '/' + name + ".pdf";
        ASSERT_TRUE(report::writePdf(r, path)) << path.toStdString();
        // Only a floor against a nearly empty file; what the pages say is checked through text().
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }

    // Every layout, as the reports print them, over the rows now in the tables.
    void printAll(const QString &prefix)
    {
        // The two by-event layouts are left out because the walk has already shown them. The
        // individual title heads all three, the relay layout included.
        for (const char *layout : {"SXSDIFIndbyName", "SXSDIFAthletes", "SXSDIFRelaybyName"})
            LayoutFileReportPrinter().run(layout, gFileReportTitles.indivTitle, "AN1R", "/meets/file");
        // Needs exactly the walk's two reports plus the three from the loop. The names below are
        // matched by position, so a changed printing order would put pages under the wrong file
        // name.
        ASSERT_EQ(shownReports.size(), 5);
        const char *names[] = {"by_event", "relay_by_event", "by_name", "athletes", "relay_by_name"};
        for (int i = 0; i < 5; ++i)
            print(prefix + names[i], shownReports[i]);
    }

    // Joining with line breaks keeps neighbouring texts apart, so an expected phrase cannot be
    // found by running two of them together. The index is not checked here; callers assert the
    // number of reports first.
    QString text(int report) const { return allTexts(shownReports[report]).join('\n'); }
};

TEST_F(FileReportPdfTest, SdifResults)
{
    InterchangeContext ctx;
    const QStringList lines = results().lines();
    // The index of the last line, not the number of lines.
    ctx.lineCount = lines.size() - 1;
    // Comes before the walk so that ctx already holds the file description. Its content code 40
    // goes with the Individual Results title expected below.
    LoadA0Rec(ctx, lines[0]);
    FileReportRows rows(rpt(), ctx, CurrentReportWords());
    ASSERT_TRUE(SDIFReport(ctx, rows, "/meets/spring.sd3", lines, LayoutFileReportPrinter()));
    ASSERT_EQ(shownReports.size(), 2);
    const QString swims = text(0);
    for (const char *expected : {"Export/Import File Report - Individual Results", "/meets/spring.sd3",
                                 "Spring Open Championships", "Male Open 100 Freestyle", "Smith, John A",
                                 "Female 11-12 50 Backstroke", "Diving", "245.30", "Finals", "Prelim"})
        EXPECT_TRUE(swims.contains(QLatin1String(expected))) << expected << " in\n" << swims.toStdString();
    const QString relays = text(1);
    for (const char *expected : {"Mixed Open 200 Medley Relay", "RSC A", "Riverside Swim Club", "1. Smith A. John",
                                 "4. Smith A. John", "2:01.13"})
        EXPECT_TRUE(relays.contains(QLatin1String(expected))) << expected << " in\n" << relays.toStdString();
    // Has to come last, since it adds three reports to shownReports and the count of two above
    // would no longer hold.
    printAll("sdif_");
}

TEST_F(FileReportPdfTest, Ob3Entries)
{
    // The E1 and F3 lines name an athlete by a key of sex, number and the first five letters of
    // the last name, as in M00042Smith. It has to match the athlete's D1 line.
    InterchangeBuilder b(K::Ob3);
    b.ob3A1(1)
        .line("B1", {{3, "Lakeside Winter Invitational"}, {93, "01202024"}, {101, "01212024"}})
        .line("C1", {{3, "PC"}, {5, "RSC"}, {9, "Riverside Swim Club"}})
        .line("D1",
              {{3, "M"},
               {4, "00042"},
               {9, "Smith"},
               {29, "John"},
               {69, "A"},
               {70, "SMJ123"},
               {89, "07042010"},
               {97, " 13"}})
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
        .line("E1",
              {{3, "M00042Smith"},
               {15, "M"},
               {16, "   200"},
               {22, "E"},
               {23, "  0109"},
               {33, " 12.50"},
               {39, " 15"},
               {52, "  150.10"},
               {60, "Y"}})
        .line("D1", {{3, "F"}, {4, "00043"}, {9, "Jones"}, {29, "Mary"}, {89, "01012011"}, {97, " 12"}})
        .line("E1",
              {{3, "F00043Jones"},
               {15, "F"},
               {16, "    50"},
               {22, "B"},
               {23, " 11 12"},
               {33, " 12.50"},
               {39, "  4"},
               {52, "   35.20"},
               {60, "Y"}})
        .line("F1",
              {{3, "RSC1X"},
               {8, "A"},
               {14, "X"},
               {16, "   200"},
               {22, "A"},
               {23, " 11 12"},
               {39, "  7 "},
               {52, "  125.00"}})
        .line("F3", {{3, "M00042Smith"}, {15, "1"}, {16, "F00043Jones"}, {28, "2"}});
    InterchangeContext ctx;
    // Set by hand, as no header line is loaded before this walk. Purpose 01 and the entries flag
    // go with the Meet Entries title and the Seed heading expected below.
    ctx.importPurpose = "01";
    ctx.entriesFile = true;
    FileReportRows rows(rpt(), ctx, CurrentReportWords());
    ASSERT_TRUE(OB3Report(ctx, rows, "/meets/winter.ob3", b.lines(), LayoutFileReportPrinter()));
    ASSERT_EQ(shownReports.size(), 2);
    const QString swims = text(0);
    // These are QStrings because the date range is built at run time to suit the locale. The seed
    // 65.32 is in seconds in the file and must print as 1:05.32.
    for (const QString &expected :
         {QStringLiteral("Export/Import File Report - Meet Entries"), QStringLiteral("Lakeside Winter Invitational"),
          zt::test::underLocale("1/20/2024 - 1/21/2024", "20 Jan 2024 - 21 Jan 2024"), QStringLiteral("Seed"),
          QStringLiteral("Male 13-14 100 Freestyle"), QStringLiteral("1:05.32"), QStringLiteral("Jones, Mary")})
        EXPECT_TRUE(swims.contains(expected)) << expected.toStdString() << " in\n" << swims.toStdString();
    // Day zero of the OLE date count falls in 1899, so that year on the page would mean an empty
    // date was printed as a real one.
    EXPECT_FALSE(swims.contains("1899")) << swims.toStdString();
    // The F3 line carries only the key, so the first name and initial shown here must have been
    // looked up on the D1 line.
    EXPECT_TRUE(text(1).contains("1. Smith A. John")) << text(1).toStdString();
    printAll("ob3_");
}

} // namespace
} // namespace zt
