// Plain reports: monospace lines from the plain layouts, with bold lines,
// look-ahead blocks kept on one page and "Page Break" lines, checked on the
// page model and in the PDF that reaches the user.
#include "report_test_util.h"

#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace zt;
using namespace zt::report;

namespace {

// Everything but the title keeps the default that RenderOptions gives it.
RenderOptions titled(const QString &title)
{
    RenderOptions o;
    o.title = title;
    return o;
}

// Google Test builds a new fixture for each test, so rows added in one test cannot reach another.
// Within a test `data.rows` lives on, which is why a test that renders twice clears or replaces
// the rows in between.
class PlainReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        portrait = readLayout(test::shippedLayout("ZTSimple"));
        data.params.set("Title", "Checkbook Accounts");
        data.params.set("header1", "Riverside Swim Club");
        data.params.set("TeamLine", " ");
        data.words.set("l_Page", "Page");
        data.phrases.set("l_PrintedOn", "Printed On");
    }

    // The plain lines (monospace items) of each page.
    static QList<QStringList> linesPerPage(const RenderedReport &r)
    {
        // Headings and page numbers drop out because they are not monospace. A page without plain
        // lines still gets an empty list, so index n here is the same page as `r.pages[n]`.
        QList<QStringList> pages;
        for (const Page &p : r.pages) {
            QStringList lines;
            for (const PageItem &it : p.items)
                if (it.kind == PageItem::Text && it.monospace)
                    lines.append(it.text);
            pages.append(lines);
        }
        return pages;
    }

    void addNumberedLines(int n)
    {
        for (int i = 1; i <= n; ++i)
            data.rows.append(test::plainLine(QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0'))));
    }

    Layout portrait;
    ReportData data;
};

TEST_F(PlainReport, OneLinePrintsOnOnePageUnderTheHeadings)
{
    data.rows.append(test::plainLine("Only line", true));
    const RenderedReport r = renderReport(portrait, data, titled("Checkbook Accounts"));
    ASSERT_EQ(r.pages.size(), 1);
    const QStringList texts = r.pages.first().texts();
    EXPECT_TRUE(texts.contains("Riverside Swim Club"));
    EXPECT_TRUE(texts.contains("Checkbook Accounts"));
    EXPECT_TRUE(texts.contains("Page 1 / 1"));
    const auto lines = linesPerPage(r);
    EXPECT_EQ(lines.first(), QStringList{"Only line"});
    const auto it = std::find_if(r.pages[0].items.begin(), r.pages[0].items.end(),
                                 [](const PageItem &i) { return i.text == "Only line"; });
    EXPECT_TRUE(it->bold);
}

TEST_F(PlainReport, SixtyLinesFitOnePageAndTwoHundredRunOntoFourInOrder)
{
    addNumberedLines(60);
    EXPECT_EQ(renderReport(portrait, data).pages.size(), 1);

    data.rows.clear();
    addNumberedLines(200);
    const RenderedReport r = renderReport(portrait, data);
    const auto pages = linesPerPage(r);
    // Fatal on a mismatch, because the checks below index pages 0 to 3 directly.
    ASSERT_EQ(pages.size(), 4);
    QStringList all;
    for (const QStringList &p : pages)
        all += p;
    ASSERT_EQ(all.size(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(all[i], QStringLiteral("Line %1").arg(i + 1, 3, 10, QLatin1Char('0')));
    // Full pages hold the same number of lines; the last holds the rest.
    EXPECT_EQ(pages[0].size(), pages[1].size());
    EXPECT_EQ(pages[0].size(), pages[2].size());
    // The page capacity is not written down here. Sixty lines fit one page and 200 need a fourth,
    // so it lies between 60 and 66; at 66 the last page would hold 200 - 198 = 2 lines.
    EXPECT_EQ(pages[3].size(), 200 - 3 * pages[0].size());
    EXPECT_TRUE(r.pages[3].texts().contains("Page 4 / 4"));
}

TEST_F(PlainReport, LookAheadBlockMovesWholeToTheNextPage)
{
    addNumberedLines(60);
    // Measures the capacity instead of fixing it, so the test follows a change of the layout: 300
    // lines overfill the first page, and its count is what one page takes. The lambda fills a
    // copy, leaving the fixture's rows alone.
    const int perPage = linesPerPage(renderReport(portrait,
                                                  [&] {
                                                      ReportData d = data;
                                                      d.rows.clear();
                                                      for (int i = 0; i < 300; ++i)
                                                          d.rows.append(test::plainLine("x"));
                                                      return d;
                                                  }()))
                            .first()
                            .size();
    ASSERT_GT(perPage, 60);
    // A block of 10 lines that starts three lines before the page end.
    data.rows.clear();
    addNumberedLines(perPage - 3);
    // The last argument counts the lines to keep together, this one included: the heading and the
    // nine below it. With a capacity of 64, 61 lines are already placed and three places are left,
    // too few for ten, so the page ends early at 61.
    data.rows.append(test::plainLine("Block heading", true, 10));
    for (int i = 1; i < 10; ++i)
        data.rows.append(test::plainLine(QStringLiteral("Block line %1").arg(i)));
    const auto pages = linesPerPage(renderReport(portrait, data));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].size(), perPage - 3);
    EXPECT_EQ(pages[1].first(), "Block heading");
    EXPECT_EQ(pages[1].size(), 10);

    // Look-ahead 0 or 1 means nothing: the same line stays on the first page.
    data.rows[perPage - 3] = test::plainLine("Block heading", true, 1);
    // The numbered lines take indexes 0 to perPage - 4, so index perPage - 3 is the heading.
    // Without its block it needs just one of the three free places.
    EXPECT_TRUE(linesPerPage(renderReport(portrait, data))[0].contains("Block heading"));
}

TEST_F(PlainReport, AListsColumnHeadingPrintsAgainOnEveryPageItGoesOnTo)
{
    // A list of 150 lines under a two-line heading, then a blank line and
    // lines of no list: the heading tops every page of the list, in its
    // place and bold as at the first, and no page after the list.
    data.rows.append(test::plainLine("Before the list"));
    // The negative last argument is what sets the two column heading lines apart from ordinary
    // bold lines, and so what makes them repeat.
    data.rows.append(test::plainLine("Name       Amount", true, -3));
    data.rows.append(test::plainLine("---------- ------", true, -1));
    for (int i = 1; i <= 150; ++i)
        data.rows.append(test::plainLine(QStringLiteral("Row %1").arg(i, 3, 10, QLatin1Char('0'))));
    data.rows.append(test::plainLine(" "));
    for (int i = 1; i <= 80; ++i)
        data.rows.append(test::plainLine(QStringLiteral("After %1").arg(i)));
    const RenderedReport r = renderReport(portrait, data);
    const auto pages = linesPerPage(r);
    // At 66 lines a page, the first would hold 63 rows, the second the heading and 64, the third
    // the heading, 23 rows, the blank and 40 "After" lines, and the fourth the other 40.
    ASSERT_GE(pages.size(), 4);
    int rows = 0, after = 0;
    for (qsizetype n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE(n);
        const qsizetype listed = pages[n].filter(QRegularExpression("^Row \\d+$")).size();
        rows += int(listed);
        after += int(pages[n].filter(QRegularExpression("^After ")).size());
        // The first page is left out because "Before the list" stands above the heading there.
        if (n > 0 && listed > 0) {
            // Fatal, because the search for `again` below is dereferenced without a check and this
            // line proves that the heading is on the page. `value()` gives an empty string for a
            // missing index, so a short page fails here instead of crashing.
            ASSERT_EQ(pages[n].value(0), "Name       Amount");
            EXPECT_EQ(pages[n].value(1), "---------- ------");
            EXPECT_TRUE(pages[n].value(2).startsWith("Row"));
            // Where the first page has it, and bold.
            const PageItem &first = *std::find_if(r.pages[0].items.begin(), r.pages[0].items.end(),
                                                  [](const PageItem &i) { return i.text == "Name       Amount"; });
            const PageItem &again = *std::find_if(r.pages[n].items.begin(), r.pages[n].items.end(),
                                                  [](const PageItem &i) { return i.text == "Name       Amount"; });
            EXPECT_EQ(again.rect.left(), first.rect.left());
            EXPECT_TRUE(again.bold);
        }
        if (listed == 0) {
            EXPECT_FALSE(pages[n].contains("Name       Amount"));
        }
    }
    // Repeated headings take up room on each page, so the totals show that no row was pushed out
    // or printed twice to make way for them.
    EXPECT_EQ(rows, 150);
    EXPECT_EQ(after, 80);
    EXPECT_TRUE(pages.last().first().startsWith("After"));
}

TEST_F(PlainReport, PageBreakLineStartsAPageAndIsNotPrinted)
{
    data.rows = {test::plainLine("Employee A"), test::plainLine("Page Break"), test::plainLine("Employee B"),
                 test::plainLine("Page Break"), test::plainLine("Page Break"), test::plainLine("Employee C"),
                 test::plainLine("Page Break")};
    const auto pages = linesPerPage(renderReport(portrait, data));
    // Breaks on an empty page and a trailing break add no blank pages.
    ASSERT_EQ(pages.size(), 3);
    // Comparing whole lists also catches a break line that was printed as text.
    EXPECT_EQ(pages[0], QStringList{"Employee A"});
    EXPECT_EQ(pages[1], QStringList{"Employee B"});
    EXPECT_EQ(pages[2], QStringList{"Employee C"});
}

TEST_F(PlainReport, PdfShowsTheLinesInOrderOnTheRightPages)
{
    addNumberedLines(200);
    data.rows.insert(100, test::plainLine("Page Break"));
    const RenderedReport r = renderReport(portrait, data, titled("Checkbook Accounts"));
    test::TempDir dir;
    const QString pdf = dir.file("plain.pdf");
    QString error;
    ASSERT_TRUE(writePdf(r, pdf, &error)) << error.toStdString();

    // The text has a form feed between pages, and the empty part after the last one is skipped. A
    // page without text would be skipped too, which the count below would show.
    const QStringList pages = test::pdfText(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), r.pages.size());
    // `next` is the line looked for and carries over from page to page, while `pos` starts again
    // on each. A search that fails ends the page, and the same number is tried on the next one.
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        EXPECT_TRUE(page.contains("Checkbook Accounts")) << "page " << p + 1;
        qsizetype pos = 0;
        while (true) {
            const QString want = QStringLiteral("Line %1").arg(next, 3, 10, QLatin1Char('0'));
            const qsizetype at = page.indexOf(want, pos);
            if (at < 0)
                break;
            pos = at;
            ++next;
        }
    }
    EXPECT_EQ(next, 201);
    // Line 100 ends its page: the break line moved 101 to the top of the next.
    const qsizetype pageOf101 =
        std::find_if(pages.begin(), pages.end(), [](const QString &t) { return t.contains("Line 101"); })
        - pages.begin();
    EXPECT_FALSE(pages[pageOf101].contains("Line 100"));
    EXPECT_FALSE(test::pdfText(pdf).contains("Page Break"));
}

TEST_F(PlainReport, LandscapeLayoutTakesLongLinesOnAWidePage)
{
    const Layout land = readLayout(test::shippedLayout("ZTSimpleLand"));
    // One unbroken run of wide letters, so finding it whole in the PDF text shows that it was
    // neither cut nor wrapped.
    data.rows.append(test::plainLine(QString(140, QChar('W'))));
    const RenderedReport r = renderReport(land, data);
    const QSizeF size = r.pageSizePoints();
    EXPECT_GT(size.width(), size.height());
    test::TempDir dir;
    ASSERT_TRUE(writePdf(r, dir.file("land.pdf")));
    EXPECT_TRUE(test::pdfText(dir.file("land.pdf")).contains(QString(140, QChar('W'))));
}

TEST_F(PlainReport, PortraitFitsTheLongestLineAndWiderLinesTurnThePage)
{
    // Every line prints whole inside the printable area; lines too wide for
    // a readable portrait size (the longest a caller sends, 140 characters
    // in bold, among them) get a landscape page.
    const struct
    {
        int length;
        // The turn has to come somewhere between 130 and 140 bold characters; the portrait layout
        // is used for every case.
        bool landscape;
    } cases[] = {{80, false}, {130, false}, {140, true}, {190, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        data.rows.clear();
        // "Start" and "End" take 8 characters, so 80 gives 72 letters between them. The marks at
        // both ends show a cut on either side.
        const QString longest = QStringLiteral("Start") + QString(c.length - 8, QChar('m')) + QStringLiteral("End");
        data.rows.append(test::plainLine(longest, true));
        data.rows.append(test::plainLine("short"));
        const RenderedReport r = renderReport(portrait, data);
        EXPECT_EQ(r.pageLayout.orientation() == QPageLayout::Landscape, c.landscape);
        const auto line = std::find_if(r.pages[0].items.begin(), r.pages[0].items.end(),
                                       [&](const PageItem &i) { return i.text == longest; });
        ASSERT_NE(line, r.pages[0].items.end());
        if (c.length == 80) {
            EXPECT_DOUBLE_EQ(line->pointSize, 8); // what fits keeps the layout's size
        }
        // The 190 character line may shrink below the readable size, but must still fit between
        // the margins.
        if (c.length <= 140) {
            EXPECT_GE(line->pointSize, SmallestReadableSize); // what callers send stays readable
        }
        test::TempDir dir;
        ASSERT_TRUE(writePdf(r, dir.file("fit.pdf")));
        const test::PdfLayout printed = test::pdfLayout(dir.file("fit.pdf"));
        const qreal rightEdge = printed.page.width() - 36;
        // Without words the loop below would check nothing and pass.
        ASSERT_FALSE(printed.words.isEmpty());
        for (const test::Word &w : printed.words) {
            EXPECT_GE(w.box.left(), 36 - 0.5) << w.text.toStdString();
            EXPECT_LE(w.box.right(), rightEdge + 0.5) << w.text.toStdString();
        }
        EXPECT_TRUE(test::pdfText(dir.file("fit.pdf")).contains(longest));
    }
}

} // namespace
