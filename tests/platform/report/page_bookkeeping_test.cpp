// Page and group bookkeeping: page bands drawn with the rows of their own
// page at a group change, page numbers and counts per first-level group,
// headings repeated on continuation pages, growing and fitted texts,
// computed fields, label sheets and rows handed over one at a time.
#include "report_test_util.h"

#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "platform/report/text_measure.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::report;

namespace {

// An invoice-like layout: one statement per account, each on its own pages,
// the account's name at the top of each page and a remittance line with the
// account number and the statement's own page numbers at the bottom.
const char *StatementLayout = R"json({
  "name": "Statement",
  "page": { "size": "Letter", "margins": [36, 36, 36, 36] },
  "tables": [ { "name": "RACCOUNT" }, { "name": "RTRANSACTION" } ],
  "main": "RACCOUNT", "join": { "table": "RTRANSACTION", "on": "family_no" },
  "groups": [ { "name": "account", "key": "acct_no", "newPage": true, "repeatHeader": true,
    "header": { "height": 16, "items": [
      { "type": "text", "w": 300, "text": "Statement for {mail_to}" },
      { "type": "text", "x": 300, "w": 100, "text": "(continued)", "visibleIf": { "ref": "group.continued" } } ] },
    "footer": { "height": 14, "items": [ { "type": "text", "text": "Balance due {total.balance:moneyCR}" } ] } } ],
  "totals": [ { "name": "balance", "field": "debit_amount", "minus": "credit_amount", "start": "prevbal_total",
                "scope": "account" } ],
  "pageHeader": { "height": 20, "items": [ { "type": "text", "text": "Riverside Swim Club - {mail_to}" } ] },
  "detail": { "height": 12, "items": [
    { "type": "text", "w": 250, "text": "{trans_description}" },
    { "type": "text", "x": 250, "w": 100, "align": "right", "text": "{debit_amount:moneyBlank}" },
    { "type": "text", "x": 350, "w": 100, "align": "right", "text": "{total.balance:moneyCR}" } ] },
  "pageFooter": { "height": 16, "items": [
    { "type": "text", "text": "Remit with account {acct_no} - page {page.groupNumber} of {page.groupCount} ({page.number}/{page.count})" } ] }
})json";

Record line(const QString &acct, const QString &name, qint64 prevCents, const QString &desc, qint64 debitCents,
            qint64 creditCents = 0)
{
    Record r;
    r.set("acct_no", acct);
    r.set("mail_to", name);
    r.set("prevbal_total", QVariant::fromValue(Money::fromCents(prevCents)));
    r.set("trans_description", desc);
    r.set("debit_amount", QVariant::fromValue(Money::fromCents(debitCents)));
    r.set("credit_amount", QVariant::fromValue(Money::fromCents(creditCents)));
    return r;
}

// Three accounts: 1001 with three lines, 1002 with enough lines for three
// pages, 1003 with two.
ReportData threeAccounts()
{
    ReportData d;
    for (int i = 0; i < 3; ++i)
        d.rows.append(line("1001", "Adams", 1000, QStringLiteral("Adams dues %1").arg(i), 2500));
    for (int i = 0; i < 130; ++i)
        d.rows.append(line("1002", "Baker", 0, QStringLiteral("Baker fee %1").arg(i, 3, 10, QLatin1Char('0')), 100));
    d.rows.append(line("1003", "Cole", -5000, "Cole dues", 2500));
    d.rows.append(line("1003", "Cole", -5000, "Cole payment", 0, 1000));
    return d;
}

TEST(PageBookkeeping, EachStatementPageCarriesItsOwnAccountAndPageNumbers)
{
    const RenderedReport r = renderReport(parseLayout(StatementLayout, "Statement"), threeAccounts());
    ASSERT_EQ(r.pages.size(), 5);
    const struct
    {
        const char *header;
        const char *footer;
    } expected[] = {
        {"Riverside Swim Club - Adams", "Remit with account 1001 - page 1 of 1 (1/5)"},
        {"Riverside Swim Club - Baker", "Remit with account 1002 - page 1 of 3 (2/5)"},
        {"Riverside Swim Club - Baker", "Remit with account 1002 - page 2 of 3 (3/5)"},
        {"Riverside Swim Club - Baker", "Remit with account 1002 - page 3 of 3 (4/5)"},
        {"Riverside Swim Club - Cole", "Remit with account 1003 - page 1 of 1 (5/5)"},
    };
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(r.pages[p].texts().first().toStdString(), expected[p].header);
        EXPECT_EQ(r.pages[p].texts().last().toStdString(), expected[p].footer);
    }
    // The last page of each account ends with that account's own balance.
    EXPECT_TRUE(r.pages[0].texts().contains("Balance due 85.00"));
    EXPECT_TRUE(r.pages[3].texts().contains("Balance due 130.00"));
    EXPECT_TRUE(r.pages[4].texts().contains("Balance due 35.00 CR"));
}

TEST(PageBookkeeping, GroupHeadingRepeatsOnContinuationPagesOnly)
{
    const RenderedReport r = renderReport(parseLayout(StatementLayout, "Statement"), threeAccounts());
    ASSERT_EQ(r.pages.size(), 5);
    // Page 3 continues Baker's statement: the heading comes again, marked, under the page heading.
    const QStringList third = r.pages[2].texts();
    ASSERT_GE(third.size(), 4);
    EXPECT_EQ(third[1], "Statement for Baker");
    EXPECT_EQ(third[2], "(continued)");
    EXPECT_TRUE(third[3].startsWith("Baker fee"));
    // A statement's first page shows the heading once, unmarked.
    EXPECT_EQ(r.pages[1].texts().count("Statement for Baker"), 1);
    for (const int p : {0, 1, 4})
        EXPECT_FALSE(r.pages[p].texts().contains("(continued)")) << p + 1;
}

TEST(PageBookkeeping, AStatementsLastLineGoesOnWithItsFootingNeverTheFootingAlone)
{
    // However many lines the second statement has, its footing never heads
    // a page by itself under the repeated heading: the last line goes with it.
    const Layout layout = parseLayout(StatementLayout, "Statement");
    for (int lines = 40; lines <= 130; ++lines) {
        SCOPED_TRACE(lines);
        ReportData d;
        for (int i = 0; i < lines; ++i)
            d.rows.append(
                line("1002", "Baker", 0, QStringLiteral("Baker fee %1").arg(i, 3, 10, QLatin1Char('0')), 100));
        d.rows.append(line("1003", "Cole", 0, "Cole dues", 2500));
        const RenderedReport r = renderReport(layout, d);
        for (const Page &page : r.pages) {
            const QStringList t = page.texts();
            const qsizetype mark = t.indexOf("(continued)");
            if (mark >= 0) {
                EXPECT_TRUE(t.value(mark + 1).startsWith("Baker fee")) << t.value(mark + 1).toStdString();
            }
        }
    }
}

TEST(PageBookkeeping, RunningBalanceStartsFromThePreviousBalance)
{
    const RenderedReport r = renderReport(parseLayout(StatementLayout, "Statement"), threeAccounts());
    const QStringList first = r.pages[0].texts();
    // 10.00 brought forward, then 25.00 a line.
    const qsizetype at = first.indexOf("Adams dues 0");
    ASSERT_GE(at, 0);
    EXPECT_EQ(first.mid(at, 9),
              (QStringList{"Adams dues 0", "25.00", "35.00", "Adams dues 1", "25.00", "60.00", "Adams dues 2", "25.00",
                           "85.00"}));
    // A credit balance of 50.00 brought forward, a charge and a payment.
    const QStringList last = r.pages[4].texts();
    const qsizetype c = last.indexOf("Cole dues");
    ASSERT_GE(c, 0);
    EXPECT_EQ(last.mid(c, 6), (QStringList{"Cole dues", "25.00", "25.00 CR", "Cole payment", "", "35.00 CR"}));
}

TEST(PageBookkeeping, DifferenceOfTwoConditionalSumsAndGroupedNumbers)
{
    const Layout l = parseLayout(R"({
      "tables": [ { "name": "rChkTransaction" } ], "main": "rChkTransaction",
      "totals": [
        { "name": "cleared", "field": "amount", "when": { "ref": "cleared", "op": "isTrue" } },
        { "name": "uncleared", "field": "amount", "when": { "ref": "cleared", "op": "isFalse" } },
        { "name": "gap", "function": "difference", "of": ["total.cleared", "total.uncleared"] } ],
      "detail": { "height": 12, "items": [ { "type": "text", "text": "{amount:money}" } ] },
      "reportFooter": { "height": 12, "items": [
        { "type": "text", "text": "{total.cleared:money} less {total.uncleared:money} = {total.gap:moneyParens}" },
        { "type": "text", "y": 12, "text": "{param.checks:number} checks, {param.small:number}, {param.debt:number}" } ] }
    })");
    ReportData d;
    const struct
    {
        qint64 cents;
        bool cleared;
    } rows[] = {{10000, true}, {2550, false}, {-1000, true}, {12000, false}};
    for (const auto &row : rows) {
        Record r;
        r.set("amount", QVariant::fromValue(Money::fromCents(row.cents)));
        r.set("cleared", row.cleared);
        d.rows.append(r);
    }
    d.params.set("checks", 1234567);
    d.params.set("small", 999);
    d.params.set("debt", -45000);
    const QStringList t = renderReport(l, d).pages[0].texts();
    EXPECT_EQ(t.value(t.size() - 2), "90.00 less 145.50 = (55.50)");
    EXPECT_EQ(t.last(), "1,234,567 checks, 999, -45,000");
}

class FittedText : public ::testing::Test
{
protected:
    Layout layoutWith(const QString &itemJson, qreal bandHeight = 12)
    {
        return parseLayout(QStringLiteral(R"({
          "page": { "size": "Letter", "margins": [36, 36, 36, 36] },
          "tables": [ { "name": "RATHINFO" } ], "main": "RATHINFO",
          "detail": { "height": %1, "items": [ %2,
            { "type": "text", "y": %3, "h": 10, "text": "below {NAME}" } ] }
        })")
                               .arg(bandHeight)
                               .arg(itemJson)
                               .arg(bandHeight - 10)
                               .toUtf8());
    }
    ReportData rows(const QStringList &texts)
    {
        ReportData d;
        for (const QString &t : texts) {
            Record r;
            r.set("MEDCONDITION", t);
            r.set("NAME", t.left(5));
            d.rows.append(r);
        }
        return d;
    }
    static QList<PageItem> itemsOf(const RenderedReport &r)
    {
        QList<PageItem> all;
        for (const Page &p : r.pages)
            all += p.items;
        return all;
    }
    TextMeasure measure;
};

TEST_F(FittedText, WrappedFieldGrowsItsBandAndPushesWhatFollows)
{
    // 120 characters in a 150-point column.
    const QString medical = QStringLiteral("Asthma: inhaler before every practice and meet, kept in the coach bag; "
                                           "allergic to penicillin and to bee stings (epipen)");
    ASSERT_EQ(medical.size(), 120);
    const Layout l =
        layoutWith(R"({ "type": "text", "w": 150, "h": 12, "fit": "wrap", "text": "{MEDCONDITION}" })", 22);
    const QList<PageItem> items = itemsOf(renderReport(l, rows({medical, "Next athlete"})));
    QStringList lines;
    qreal lastLineTop = 0;
    for (const PageItem &it : items) {
        if (it.text.startsWith("below"))
            break;
        lines.append(it.text);
        EXPECT_LE(measure.width({"DejaVu Sans", false}, 9, it.text), 150.01) << it.text.toStdString();
        lastLineTop = it.rect.top();
    }
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.join(" "), medical);
    // The item under the wrapped text moved below its last line, and the next
    // row starts under that.
    const auto below =
        std::find_if(items.begin(), items.end(), [](const PageItem &i) { return i.text == "below Asthm"; });
    ASSERT_NE(below, items.end());
    EXPECT_GE(below->rect.top(), lastLineTop + 10);
    const auto next =
        std::find_if(items.begin(), items.end(), [](const PageItem &i) { return i.text == "Next athlete"; });
    ASSERT_NE(next, items.end());
    EXPECT_GE(next->rect.top(), below->rect.bottom() - 0.01);
}

TEST_F(FittedText, MaxLinesEndsTheLastLineWithAMark)
{
    const QString medical = QString("word ").repeated(40).trimmed();
    const Layout l =
        layoutWith(R"({ "type": "text", "w": 120, "h": 12, "fit": "wrap", "maxLines": 2, "text": "{MEDCONDITION}" })");
    const QStringList t = renderReport(l, rows({medical})).pages[0].texts();
    ASSERT_EQ(t.size(), 3);
    EXPECT_TRUE(t[0].startsWith("word word"));
    EXPECT_TRUE(t[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(t[2], "below word ");
}

TEST_F(FittedText, WrappedNamesBreakBetweenWordsOrAfterAHyphenNeverInsideAWord)
{
    // Double names wider than the column's line (100 points): the line ends
    // after the hyphen, where it fits, not inside the word; a hyphen with
    // blanks around it is no place to break. A word wider than the line
    // shrinks the name, not below the smallest readable size, rather than
    // break inside it.
    const FontKey font{"DejaVu Sans", false};
    const struct
    {
        const char *name;
        QStringList lines;
    } cases[] = {
        {"Maximiliane and Bartholomew Worthington-Hawkesworth",
         {"Maximiliane and", "Bartholomew", "Worthington-", "Hawkesworth"}},
        {"Anne - Marie Hawkesworth-Worthington", {"Anne - Marie", "Hawkesworth-", "Worthington"}},
        {"WOLFESCHLEGELSTEIN00, NORTHWEST", {"WOLFESCHLEGELSTEIN00,", "NORTHWEST"}},
    };
    const Layout l =
        layoutWith(R"({ "type": "text", "w": 100, "h": 12, "fit": "wrap", "text": "{MEDCONDITION}" })", 22);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (const PageItem &it : itemsOf(renderReport(l, rows({QString::fromLatin1(c.name)})))) {
            if (it.text.startsWith("below"))
                break;
            lines << it.text;
            EXPECT_GE(it.pointSize, SmallestReadableSize);
            EXPECT_LE(measure.width(font, it.pointSize, it.text), 100.01);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(FittedText, AddressesWithoutBlanksBreakAfterTheCharactersNamed)
{
    // E-mail addresses wider than the column's line (100 points) break after
    // "@" or "." where the line fits, never after a hyphen (a reader would
    // take it for a word broken in two and drop it), and print whole; a part
    // too long for a line of its own shrinks the address, not below the
    // smallest readable size, rather than break inside it.
    const FontKey font{"DejaVu Sans", false};
    const struct
    {
        const char *address;
        QStringList lines;
        bool shrinks;
    } cases[] = {
        {"genevieve.okonkwo-abernathyy@harbour.org", {"genevieve.", "okonkwo-abernathyy@", "harbour.org"}, true},
        {"christopher.abernathy-whitcombe@harbour.co.nz",
         {"christopher.", "abernathy-whitcombe@", "harbour.co.nz"},
         true},
        {"ann.lee@harbour-swimming.org.nz", {"ann.lee@", "harbour-swimming.", "org.nz"}, false},
        {"wolfeschlegelsteinhausen@example.co.nz", {"wolfeschlegelsteinhausen@", "example.co.nz"}, true},
    };
    const Layout l = layoutWith(
        R"({ "type": "text", "w": 100, "h": 12, "fit": "wrap", "breakAfter": "@.", "text": "{MEDCONDITION}" })", 22);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        QStringList lines;
        for (const PageItem &it : itemsOf(renderReport(l, rows({QString::fromLatin1(c.address)})))) {
            if (it.text.startsWith("below"))
                break;
            lines << it.text;
            if (c.shrinks) {
                EXPECT_LT(it.pointSize, 9);
                EXPECT_GE(it.pointSize, SmallestReadableSize);
            } else {
                EXPECT_EQ(it.pointSize, 9);
            }
            EXPECT_LE(measure.width(font, it.pointSize, it.text), 100.01);
        }
        EXPECT_EQ(lines, c.lines);
    }
    // Without the characters named, an address breaks inside its name.
    const Layout plain =
        layoutWith(R"({ "type": "text", "w": 100, "h": 12, "fit": "wrap", "text": "{MEDCONDITION}" })", 22);
    EXPECT_NE(itemsOf(renderReport(plain, rows({"genevieve.okonkwo-abernathyy@harbour.org"})))[1].text, "abernathyy@");
    // A piece too wide for a line even at the smallest size is broken inside
    // it; where that would end the line in its hyphen, the hyphen starts the
    // next line instead.
    const QString piece = "abernathy-";
    const qreal narrow = (measure.width(font, 9, piece) + measure.width(font, 9, piece + "l")) / 2;
    EXPECT_EQ(measure.wrap(font, 9, "abernathy-lee@club.org", narrow, 9, "...", nullptr, "@."),
              QStringList({"abernathy", "-lee@club.", "org"}));
}

// An amount wider than its place shrinks and keeps a blank's width free in
// it: beside a neighbour that fills its own place ("902.00" ending where it
// begins) the two never read as one figure.
TEST_F(FittedText, AShrunkAmountKeepsABlankFreeInItsPlace)
{
    const FontKey font{"DejaVu Sans", false};
    const QString amount = QStringLiteral("1,000,000,565.49");
    ASSERT_GT(measure.width(font, 9, amount), 78);
    const QList<PageItem> items = itemsOf(
        renderReport(layoutWith(R"({ "type": "text", "x": 100, "w": 78, "align": "right", "text": "{MEDCONDITION}" })"),
                     rows({amount})));
    EXPECT_EQ(items[0].text, amount);
    EXPECT_LT(items[0].pointSize, 9);
    EXPECT_LE(measure.width(font, items[0].pointSize, amount) + measure.width(font, SmallestReadableSize, " "), 78.01);
}

TEST_F(FittedText, SingleLineItemsCutWithAMarkOrShrinkAsChosen)
{
    const QString address = QStringLiteral("12345 Northwest Cedar Mill Boulevard, Apartment 1207B");
    const FontKey font{"DejaVu Sans", false};
    ASSERT_GT(measure.width(font, 9, address), 200);

    const QList<PageItem> cut = itemsOf(renderReport(
        layoutWith(R"({ "type": "text", "w": 100, "text": "{MEDCONDITION}" })"), rows({address, "Short"})));
    EXPECT_TRUE(cut[0].text.endsWith(QChar(0x2026)));
    EXPECT_TRUE(address.startsWith(cut[0].text.chopped(1)));
    // A proportional text shrinks as far as the smallest readable size before it is cut.
    EXPECT_DOUBLE_EQ(cut[0].pointSize, SmallestReadableSize);
    EXPECT_LE(measure.width(font, cut[0].pointSize, cut[0].text), 100.01);
    EXPECT_EQ(cut[2].text, "Short"); // what fits is left alone

    const QList<PageItem> shrunk = itemsOf(renderReport(
        layoutWith(R"({ "type": "text", "w": 200, "fit": "shrink", "text": "{MEDCONDITION}" })"), rows({address})));
    EXPECT_EQ(shrunk[0].text.toStdString(), address.toStdString());
    EXPECT_LT(shrunk[0].pointSize, 9);
    EXPECT_GT(shrunk[0].pointSize, 6);
    EXPECT_LE(measure.width(font, shrunk[0].pointSize, address), 200.01);
}

// Two text columns that share their line's width by need, each with its
// heading, and an amount after them.
const char *SharedColumnsLayout = R"json({
  "name": "Shared", "page": { "size": "Letter", "margins": [36, 36, 36, 36] },
  "tables": [ { "name": "RTRANSACTION" } ], "main": "RTRANSACTION",
  "pageHeader": { "height": 14, "items": [
    { "type": "text", "x": 0, "w": 150, "bold": true, "share": "description", "text": "Description" },
    { "type": "text", "x": 154, "w": 150, "bold": true, "share": "category", "text": "Category" } ] },
  "detail": { "height": 12, "items": [
    { "type": "text", "x": 0, "w": 150, "fit": "wrap", "share": "description", "text": "{trans_description}" },
    { "type": "text", "x": 154, "w": 150, "fit": "wrap", "share": "category", "text": "{trans_abbrdesc}" },
    { "type": "text", "x": 310, "w": 80, "align": "right", "text": "{debit_amount:money}" } ] }
})json";

TEST(SharedColumns, TextColumnsShareTheirLineByWhatTheWholeReportNeeds)
{
    const QString longDesc = QStringLiteral("Spring season pool lease, lanes one to eight, 2026");
    const QString longCat = QStringLiteral("Fundraising, concessions and meet hospitality");
    const struct
    {
        const char *name;
        QStringList descriptions, categories;
        bool descriptionWhole, categoryWhole; // each on one line
        bool asLaidOut;                       // the columns where the layout has them
    } cases[] = {
        {"short texts", {"Dues", "Fees"}, {"Dues", "Entry Fees"}, true, true, true},
        {"a long description beside short categories", {longDesc, "Fees"}, {"Dues", "Entry Fees"}, true, true, false},
        {"long texts in both", {longDesc}, {longCat}, false, false, true}, // half each, as laid out
    };
    TextMeasure measure;
    const FontKey font{"DejaVu Sans", false};
    const Layout layout = parseLayout(SharedColumnsLayout, "Shared");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportData d;
        for (qsizetype i = 0; i < c.descriptions.size(); ++i) {
            Record r;
            r.set("trans_description", c.descriptions[i]);
            r.set("trans_abbrdesc", c.categories.value(i, c.categories.first()));
            r.set("debit_amount", QVariant::fromValue(Money::fromCents(12500)));
            d.rows.append(r);
        }
        const Page page = renderReport(layout, d).pages.value(0);
        const auto itemOf = [&](const QString &text) {
            return *std::find_if(page.items.begin(), page.items.end(),
                                 [&](const PageItem &it) { return it.text == text; });
        };
        const qreal left = itemOf("Description").rect.left();
        const PageItem heading = itemOf("Category");
        // Every row's texts sit in their column's place, under its heading.
        for (const PageItem &it : page.items) {
            if (it.kind != PageItem::Text || it.text == "Description" || it.text == "Category" || it.text == "125.00")
                continue;
            const bool inCategory = it.rect.left() > left + 1;
            EXPECT_NEAR(it.rect.left(), inCategory ? heading.rect.left() : left, 0.01) << it.text.toStdString();
            EXPECT_LE(measure.width(font, 9, it.text), it.rect.width() + 0.01) << it.text.toStdString();
            EXPECT_FALSE(it.text.endsWith(QChar(0x2026))) << it.text.toStdString();
        }
        EXPECT_EQ(page.texts().contains(c.descriptions.first()), c.descriptionWhole);
        EXPECT_EQ(page.texts().contains(c.categories.first()), c.categoryWhole);
        EXPECT_EQ(qAbs(heading.rect.left() - left - 154) < 0.01, c.asLaidOut) << heading.rect.left() - left;
        // The amount after them keeps its place; the columns end where the layout's did.
        EXPECT_NEAR(itemOf("125.00").rect.left(), left + 310, 0.01);
        EXPECT_LE(heading.rect.right(), left + 304.01);
    }
}

TEST_F(FittedText, ACutTextRunsOnOverEmptyPlacesBesideItUpToTheNextText)
{
    // A home phone with an extension, cut in its column, beside an office
    // phone that is empty on one row and not on the other, then an amount.
    const Layout l = parseLayout(R"({
      "page": { "size": "Letter", "margins": [36, 36, 36, 36] },
      "tables": [ { "name": "RACCOUNT" } ], "main": "RACCOUNT",
      "detail": { "height": 12, "items": [
        { "type": "text", "x": 0, "w": 60, "text": "{home_phone}" },
        { "type": "text", "x": 64, "w": 60, "text": "{off_phone}" },
        { "type": "text", "x": 128, "w": 60, "align": "right", "text": "{curbal_1:money}" } ] }
    })");
    const QString phone = QStringLiteral("(503) 555-0199 x1234");
    ReportData d;
    for (const QString &office : {QString(), QStringLiteral("555-0100")}) {
        Record r;
        r.set("home_phone", phone);
        r.set("off_phone", office);
        r.set("curbal_1", QVariant::fromValue(Money::fromCents(12500)));
        d.rows.append(r);
    }
    const QStringList t = renderReport(l, d).pages.value(0).texts();
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[0], phone); // whole, over the empty office phone
    EXPECT_EQ(t[2], "125.00");
    EXPECT_TRUE(t[3].endsWith(QChar(0x2026))); // cut where the office phone prints
    EXPECT_EQ(t[4], "555-0100");
    const QList<PageItem> items = itemsOf(renderReport(l, d));
    EXPECT_LE(items[0].rect.right(), items[2].rect.left() - 3);
    EXPECT_LE(measure.width({"DejaVu Sans", false}, items[0].pointSize, items[0].text), items[0].rect.width() + 0.01);
}

// A 3 x 10 sheet of 1-inch labels on a page with half-inch margins and a
// heading that fits the top margin.
const char *LabelLayout = R"({
  "name": "Labels", "page": { "size": "Letter", "margins": [13.5, 36, 13.5, 36] },
  "tables": [ { "name": "RATHINFO" } ], "main": "RATHINFO",
  "labels": { "across": 3, "down": 10, "width": 189, "height": 72, "hGap": 9 },
  "pageHeader": { "height": 20, "items": [ { "type": "text", "y": 4, "h": 12, "bold": true, "text": "Mailing labels" } ] },
  "detail": { "height": 72, "items": [
    { "type": "text", "x": 6, "y": 6, "h": 12, "text": "{MAILTO}" },
    { "type": "text", "x": 6, "y": 18, "h": 12, "text": "{ADDR}" } ] }
})";

TEST(LabelSheets, StartAtAGivenLabelWithTheGridOnTheStockAndLinesInsideTheirLabels)
{
    const Layout l = parseLayout(LabelLayout, "Labels");
    ReportData d;
    for (int i = 1; i <= 26; ++i) {
        Record r;
        r.set("MAILTO", QStringLiteral("Family %1").arg(i));
        r.set("ADDR",
              i == 2 ? QStringLiteral("4417 Northwest Evergreen Parkway, Building C, Suite 1200")
                     : QStringLiteral("%1 Main St").arg(i));
        d.rows.append(r);
    }
    RenderOptions o;
    o.firstLabel = 7;
    const RenderedReport r = renderReport(l, d, o);
    ASSERT_EQ(r.pages.size(), 2);
    auto rectOf = [&](int page, const QString &text) {
        for (const PageItem &it : r.pages[page].items)
            if (it.text.startsWith(text))
                return it.rect;
        ADD_FAILURE() << text.toStdString() << " not on page " << page + 1;
        return QRectF();
    };
    // Labels 1 to 6 of the used sheet stay empty: the first goes to row 3, column 1.
    EXPECT_DOUBLE_EQ(rectOf(0, "Family 1").left(), 13.5 + 6);
    EXPECT_DOUBLE_EQ(rectOf(0, "Family 1").top(), 36 + 2 * 72 + 6);
    EXPECT_DOUBLE_EQ(rectOf(0, "Family 2").left(), 13.5 + 198 + 6);
    // 24 labels fill the first sheet, the rest start the second at label 1.
    EXPECT_TRUE(r.pages[0].texts().contains("Family 24"));
    EXPECT_DOUBLE_EQ(rectOf(1, "Family 25").top(), 36 + 6);
    EXPECT_DOUBLE_EQ(rectOf(1, "Family 25").left(), 13.5 + 6);
    // The heading sits in the top margin above the grid on every sheet.
    for (int p = 0; p < 2; ++p) {
        const QRectF heading = rectOf(p, "Mailing labels");
        EXPECT_GE(heading.top(), 0);
        EXPECT_LE(heading.bottom(), 36);
    }
    // A long line stays inside its own label, cut with a mark.
    const QRectF longLine = rectOf(0, "4417 Northwest");
    EXPECT_LE(longLine.right(), 13.5 + 198 + 189 + 0.01);
    for (const PageItem &it : r.pages[0].items) {
        if (!it.text.startsWith("4417"))
            continue;
        EXPECT_TRUE(it.text.endsWith(QChar(0x2026)));
        EXPECT_LE(TextMeasure().width({"DejaVu Sans", false}, it.pointSize, it.text), 183.01);
    }
}

TEST(LabelSheets, AHeadingTooTallForTheMarginTakesTheLabelRowsItCovers)
{
    QByteArray json = LabelLayout;
    json.replace("\"height\": 20,", "\"height\": 50,");
    const Layout l = parseLayout(json, "Labels");
    ReportData d;
    for (int i = 1; i <= 4; ++i) {
        Record r;
        r.set("MAILTO", QStringLiteral("Family %1").arg(i));
        d.rows.append(r);
    }
    const RenderedReport r = renderReport(l, d);
    const auto first = std::find_if(r.pages[0].items.begin(), r.pages[0].items.end(),
                                    [](const PageItem &i) { return i.text == "Family 1"; });
    ASSERT_NE(first, r.pages[0].items.end());
    EXPECT_DOUBLE_EQ(first->rect.top(), 36 + 72 + 6); // the first row lies under the heading
}

// Rows handed over one at a time, in report order, with a count of reads.
class CountingSource : public RowSource
{
public:
    explicit CountingSource(QList<Record> rows) : m_rows(std::move(rows)) { }
    void rewind() override
    {
        m_next = 0;
        ++rewinds;
    }
    bool next(Record &row) override
    {
        if (m_next >= m_rows.size())
            return false;
        row = m_rows.at(m_next++);
        return true;
    }
    int rewinds = 0;

private:
    QList<Record> m_rows;
    qsizetype m_next = 0;
};

TEST(RowSources, AStreamedReportDrawsTheSamePagesAsOneHeldInMemory)
{
    const Layout l = parseLayout(StatementLayout, "Statement");
    const ReportData held = threeAccounts();
    ReportData streamed;
    auto source = std::make_shared<CountingSource>(held.rows); // already in account order
    streamed.source = source;
    const RenderedReport a = renderReport(l, held), b = renderReport(l, streamed);
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (qsizetype p = 0; p < a.pages.size(); ++p)
        EXPECT_EQ(a.pages[p].texts(), b.pages[p].texts()) << p;
    EXPECT_EQ(source->rewinds, 2); // one pass to count the pages, one to draw them
}

TEST(RowSources, ProgressSeesEveryPageAndACancelLeavesNoFile)
{
    const Layout l = parseLayout(StatementLayout, "Statement");
    RenderOptions o;
    QStringList seen;
    qint64 done = 0;
    o.progress = Progress([&](const Progress::State &s) {
        if (seen.isEmpty() || seen.last() != s.detail)
            seen << s.detail;
        done = s.done;
        return true;
    });
    ASSERT_EQ(renderReport(l, threeAccounts(), o).pages.size(), 5);
    const QStringList expected = {"Counting pages: 1", "Counting pages: 2", "Counting pages: 3", "Counting pages: 4",
                                  "Counting pages: 5", "Page 1 of 5",       "Page 2 of 5",       "Page 3 of 5",
                                  "Page 4 of 5",       "Page 5 of 5"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(done, 5);

    test::TempDir dir;
    o.progress = Progress([](const Progress::State &s) { return s.detail != QLatin1String("Page 3 of 5"); });
    EXPECT_THROW(writeReportPdf(l, threeAccounts(), o, dir.file("cancelled.pdf")), RenderCancelled);
    EXPECT_FALSE(QFile::exists(dir.file("cancelled.pdf")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
