// Plain and list reports: the lines stored in RPLAIN and printed through the
// plain layouts, the import result listing and the code list.
#include "core/club_options.h"
#include "engine_fixture.h"

#include "languages/translation_db.h"
#include "platform/array/grid_array.h"
#include "reports/engine/report_runner.h"

using namespace zt;
using namespace zt::reports;

namespace {

class PlainReports : public test::EngineFixture
{
protected:
    // Rowid order is the order in which the rows were inserted, which is what the tests compare.
    db::ResultSet plainRows()
    {
        return rpt().select("SELECT \"text_line\", \"is_bold\", \"look_ahead\" FROM \"RPLAIN\" ORDER BY rowid");
    }
    // Collects the monospace items only. The stored lines print in that style, while the title and
    // club name do not, so they appear in allTexts but not here.
    QStringList monoLines(const report::RenderedReport &r)
    {
        QStringList lines;
        for (const report::Page &p : r.pages)
            for (const report::PageItem &it : p.items)
                if (it.monospace)
                    lines.append(it.text);
        return lines;
    }
};

TEST_F(PlainReports, LinesFromRowOneAreStoredAndPrintedInOrder)
{
    // A row left over from an earlier report: it must be gone after the run, or the count below
    // would be 4 instead of 3.
    rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES ('from an earlier report')");
    // The bounds are inclusive: rows 0 to 3 and columns 0 to 2, which hold the text, the bold flag
    // and the look-ahead count. Printing starts at row 1.
    GridArray lines(0, 3, 0, 2);
    lines.setValue(0, 0, QStringLiteral("row zero is never printed"));
    lines.setValue(1, 0, QStringLiteral("Heading"));
    lines.setValue(1, 1, true);
    lines.setValue(1, 2, 7);
    lines.setValue(2, 0, QStringLiteral("Null bold"));
    // The odd values each have a stored form: a null bold flag becomes 0, "4 lines" gives its
    // leading number 4, and an empty look-ahead becomes 0.
    lines.setValue(2, 1, gridNull());
    lines.setValue(2, 2, QStringLiteral("4 lines"));
    lines.setValue(3, 0, QStringLiteral("Plain"));
    lines.setValue(3, 1, false);
    lines.setValue(3, 2, QString());
    RunReport({.kind = ReportKind::PlainLines, .title = "Checkbook Accounts", .lines = lines});

    const db::ResultSet rows = plainRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.value(0, "text_line").toString(), "Heading");
    EXPECT_EQ(rows.value(0, "is_bold").toInt(), 1);
    EXPECT_EQ(rows.value(0, "look_ahead").toInt(), 7);
    EXPECT_EQ(rows.value(1, "is_bold").toInt(), 0);
    EXPECT_EQ(rows.value(1, "look_ahead").toInt(), 4);
    EXPECT_EQ(rows.value(2, "look_ahead").toInt(), 0);
    EXPECT_EQ(rpt().scalar("SELECT \"SortBy\" FROM \"RPTWINSX\"").toString(), " ");

    ASSERT_EQ(shownReports.size(), 1);
    EXPECT_EQ(monoLines(shownReports[0]), (QStringList{"Heading", "Null bold", "Plain"}));
    EXPECT_TRUE(allTexts(shownReports[0]).contains("Checkbook Accounts"));
    EXPECT_TRUE(allTexts(shownReports[0]).contains("Riverside Swim Club"));
}

TEST_F(PlainReports, TwoColumnArrayHasNoLookAheadAndPayrollGoesLandscape)
{
    // Columns 0 and 1 only, so there is no look-ahead to read and 0 is stored for it.
    GridArray lines(1, 2, 0, 1);
    lines.setValue(1, 0, QStringLiteral("Employee"));
    // This text is a command as well as a row: it is stored in RPLAIN, making two rows, but is not
    // printed as a line.
    lines.setValue(2, 0, QStringLiteral("Page Break"));
    RunReport({.kind = ReportKind::PlainLines, .title = " ", .lines = lines, .landscape = true, .payroll = true});
    const db::ResultSet rows = plainRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, "look_ahead").toInt(), 0);
    // The payroll flag reaches the layout through the SortBy column of the parameter row, which
    // otherwise holds a blank.
    EXPECT_EQ(rpt().scalar("SELECT \"SortBy\" FROM \"RPTWINSX\"").toString(), "Payroll");
    ASSERT_EQ(shownReports.size(), 1);
    const QSizeF page = shownReports[0].pageSizePoints();
    EXPECT_GT(page.width(), page.height());
    EXPECT_EQ(monoLines(shownReports[0]), QStringList{"Employee"});
}

TEST_F(PlainReports, OverlongLineIsReportedAndTheUserDecides)
{
    GridArray lines(1, 2, 0, 1);
    // 141 characters do not fit the text_line field, so storing this row fails while the row after
    // it is fine.
    lines.setValue(1, 0, QString(141, 'x'));
    lines.setValue(2, 0, QStringLiteral("after"));
    // The answer must be a button the error box really shows, so it is picked from the error's own
    // button set: Ignore if offered, otherwise Cancel.
    prompts.press(ui::buttonsOf(classifyError(dberr::FieldTooSmall).buttons).contains(ui::Button::Ignore)
                      ? ui::Button::Ignore
                      : ui::Button::Cancel);
    RunReport({.kind = ReportKind::PlainLines, .title = "T", .lines = lines});
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().title, "Program Error");
    const db::ResultSet rows = plainRows();
    // Only the failing row is dropped; the run goes on with the next one.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, "text_line").toString(), "after");
}

TEST_F(PlainReports, NoReportDatabaseEndsTheReportWithItsMessageWhateverTheAnswer)
{
    GridArray lines(1, 1, 0, 1);
    lines.setValue(1, 0, QStringLiteral("line"));
    // TearDown closes the work database again, so closing it twice has to be harmless.
    reports::CloseReportDatabase();
    // Ignore (go on) as well as Abort: one error box, no report, no crash.
    ASSERT_TRUE(ui::buttonsOf(classifyError(91).buttons).contains(ui::Button::Ignore));
    qsizetype boxes = 0;
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
        prompts.press(answer);
        RunReport({.kind = ReportKind::PlainLines, .title = "Checkbook Accounts", .lines = lines});
        // The prompter keeps its boxes over both passes, so one new box per run means a total of 1
        // and then 2.
        ASSERT_EQ(prompts.shown().size(), ++boxes);
        EXPECT_EQ(prompts.shown().last().title, "Program Error");
        EXPECT_TRUE(shownReports.isEmpty());
    }
}

TEST_F(PlainReports, ImportReportSortsByKeyAndAlignsTheActions)
{
    // Column 2 is the sort key. The keys 3, 1, 2 put the rows in the order long name, Short Name,
    // Zed on paper.
    GridArray list(1, 3, 0, 2);
    const QString longName = QString(45, 'N');
    list.setValue(1, 0, QStringLiteral("Zed, Amy"));
    list.setValue(1, 1, QStringLiteral("Added"));
    list.setValue(1, 2, QStringLiteral("3"));
    list.setValue(2, 0, longName);
    list.setValue(2, 1, QStringLiteral("Skipped because already in database"));
    list.setValue(2, 2, QStringLiteral("1"));
    list.setValue(3, 0, QStringLiteral("Short Name"));
    list.setValue(3, 1, QStringLiteral("Updated"));
    list.setValue(3, 2, QStringLiteral("2"));
    EXPECT_TRUE(RunReport({.kind = ReportKind::ImportList, .title = "Import of Accounts/Athletes", .lines = list}));
    const QStringList lines = monoLines(shownReports.at(0));
    ASSERT_EQ(lines.size(), 5);
    // The name column is 40 wide and two blanks follow, so the actions start at index 42. The
    // 45-character name is cut to 40, and "Short Name" with its 10 characters is padded by 30.
    EXPECT_EQ(lines[0].indexOf("Action"), 42);
    EXPECT_EQ(lines[1], QString(40, '-') + "  " + QString(40, '-'));
    EXPECT_EQ(lines[2], QString(40, 'N') + "  Skipped because already in database");
    EXPECT_EQ(lines[3], QStringLiteral("Short Name") + QString(30, ' ') + "  Updated");
    EXPECT_EQ(lines[4].mid(42), "Added");
}

TEST_F(PlainReports, CodeListPrintsByTypeOrSaysThereIsNothing)
{
    // With no club codes the run stops at the message before it touches the work table, so this
    // row survives.
    rpt().execute("INSERT INTO \"CODE\" (\"ABBR\", \"DESC\", \"TYPE\") VALUES ('OLD', 'kept', 0)");
    prompts.press(ui::Button::Ok);
    RunReport({.kind = ReportKind::GroupCodes});
    EXPECT_EQ(shownTexts(), QStringList{"No codes to report"});
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"CODE\"").toInt(), 1);
    EXPECT_TRUE(shownReports.isEmpty());

    // The four codes replace the old row, so CODE then holds 4 rows, not 5. They are inserted out
    // of order to show the sorting.
    club->execute("INSERT INTO \"GroupCodes\" (\"ABBR\", \"DESC\", \"TYPE\") VALUES ('SR', 'Senior', 0), "
                  "('AG', 'Age Group', 0), ('09', 'Ninth grade', 4), ('BL', 'Blue', 1)");
    gAthPunct1 = true;
    RunReport({.kind = ReportKind::GroupCodes});
    ASSERT_EQ(shownReports.size(), 1);
    EXPECT_EQ(rpt().scalar("SELECT \"SortBy\" FROM \"RPTWINSX\"").toString(), "Y      ");
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"CODE\"").toInt(), 4);
    const QStringList t = allTexts(shownReports[0]);
    EXPECT_TRUE(t.contains("Groups And Subgroups"));
    // Types come in the order 0, 1, 4, each under its heading, and codes sort within a type: AG
    // before SR. Descriptions stored in mixed case print in capitals.
    const QStringList expected = {"Group", "AG",   "AGE GROUP",   "SR", "SENIOR",     "Subgroup",
                                  "BL",    "BLUE", "School Year", "09", "NINTH GRADE"};
    // Keeps the expected texts in page order and passes over others such as the title. A text
    // printed twice would be kept twice and fail the comparison.
    QStringList seen;
    for (const QString &s : t)
        if (expected.contains(s))
            seen.append(s);
    EXPECT_EQ(seen, expected);
}

} // namespace
