// Banded layouts: two group levels with headers, footers and totals,
// keep-together, a new page per first-level group, captions from the
// language rows, conditions on the parameter row, label sheets
// and the layout reader's refusals.
#include "report_test_util.h"

#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "platform/report/value_format.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QPrinter>

using namespace zt;
using namespace zt::report;

namespace {

// Transactions grouped by facility, then account, with totals per account,
// per facility and for the report.
const char *GroupedLayout = R"({
  "name": "Grouped",
  "page": { "size": "Letter", "orientation": "portrait", "margins": [36, 36, 36, 36] },
  "tables": [ { "name": "RTRANSACTION" }, { "name": "Family", "database": "club" } ],
  "main": "RTRANSACTION",
  "sort": [ { "field": "posting_date" } ],
  "groups": [
    { "name": "facility", "key": "facility",
      "header": { "height": 14, "items": [ { "type": "text", "text": "{word.l_Facility}: {facility}" } ] },
      "footer": { "height": 14, "items": [ { "type": "text", "text": "Facility total {total.facilityCharges:moneyCR}" } ] } },
    { "name": "account", "key": "acct_no", "keepTogether": true,
      "header": { "height": 14, "items": [ { "type": "text", "text": "{mail_to}",
                  "upperIf": { "ref": "param.SortBy", "op": "startsWith", "value": "Y" } } ] },
      "footer": { "height": 14, "items": [ { "type": "text", "text": "Account total {total.acctCharges:moneyCR} in {total.acctLines} lines" } ] } }
  ],
  "totals": [
    { "name": "acctCharges", "field": "amount", "scope": "account" },
    { "name": "acctLines", "field": "amount", "function": "count", "scope": "account" },
    { "name": "facilityCharges", "field": "amount", "scope": "facility" },
    { "name": "grand", "field": "amount" }
  ],
  "detail": { "height": 12, "items": [
    { "type": "text", "x": 0, "w": 100, "text": "{posting_date:date}" },
    { "type": "text", "x": 100, "w": 200, "text": "{trans_description}" },
    { "type": "text", "x": 300, "w": 80, "text": "{amount:moneyParens}", "align": "right" },
    { "type": "text", "x": 400, "w": 60, "text": "{phone}", "visibleIf": { "ref": "param.Incl_phones", "op": "isTrue" } }
  ] },
  "reportFooter": { "height": 14, "items": [ { "type": "text", "text": "{phrase.l_GrandTotal} {total.grand:moneyCR}" } ] }
})";

// Builds one row for GroupedLayout. The field names must match the ones its keys, totals and items
// use. The amount is in cents, so 4500 prints as 45.00, and a negative one is a credit. The phone
// is the same on every row, which lets a test count how often that column prints.
Record tran(const QString &facility, const QString &acct, const QString &name, const QDate &date, const QString &desc,
            qint64 cents)
{
    Record r;
    r.set("facility", facility);
    r.set("acct_no", acct);
    r.set("mail_to", name);
    r.set("posting_date", date);
    r.set("trans_description", desc);
    r.set("amount", QVariant::fromValue(Money::fromCents(cents)));
    r.set("phone", "555-0100");
    return r;
}

// Gives each test a freshly parsed layout and the same five rows, so a test can change parameters
// or rows without affecting the next. The rows cover two facilities: East with accounts 10 and 11,
// North with account 20 alone.
class BandedReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = parseLayout(GroupedLayout, "Grouped");
        // These two rows feed the {word.l_Facility} and {phrase.l_GrandTotal} references in the
        // layout.
        data.words.set("l_Facility", "Facility");
        data.phrases.set("l_GrandTotal", "Grand Total");
        // "N" fails the header's startsWith "Y" condition and false hides the phone item, so by
        // default names keep their case and no phone prints.
        data.params.set("SortBy", "N");
        data.params.set("Incl_phones", false);
        // Rows arrive unsorted; the layout sorts by group keys, then date.
        data.rows = {
            tran("North", "20", "Baker, Ann", QDate(2024, 3, 2), "Dues March", 4500),
            tran("East", "10", "Adams, Tom", QDate(2024, 3, 1), "Dues March", 5000),
            tran("North", "20", "Baker, Ann", QDate(2024, 2, 1), "Payment", -7525),
            tran("East", "10", "Adams, Tom", QDate(2024, 2, 1), "Dues February", 5000),
            tran("East", "11", "Avery, Kim", QDate(2024, 1, 5), "Entry fee", 1250),
        };
    }

    // Joins the texts of the pages in page order, so a test can compare positions across the whole
    // report without caring where pages break.
    QStringList allTexts(const RenderedReport &r) const
    {
        QStringList t;
        for (const Page &p : r.pages)
            t += p.texts();
        return t;
    }

    Layout layout;
    ReportData data;
};

TEST_F(BandedReport, GroupsPrintInKeyOrderWithTheirTotals)
{
    const QStringList t = allTexts(renderReport(layout, data));
    using test::underLocale;
    // Amounts add up per account, then per facility, then overall: East is 100.00 + 12.50 =
    // 112.50, North is -75.25 + 45.00 = -30.25, shown as 30.25 CR, and the grand total is 112.50 -
    // 30.25 = 82.25. The detail lines show the same credit in parentheses because their format is
    // moneyParens, not moneyCR. Comparing the full list also proves that the hidden phone column
    // leaves no empty text behind.
    const QStringList expected = {
        "Facility: East",
        "Adams, Tom",
        underLocale("2/1/2024", "1 Feb 2024"),
        "Dues February",
        "50.00",
        underLocale("3/1/2024", "1 Mar 2024"),
        "Dues March",
        "50.00",
        "Account total 100.00 in 2 lines",
        "Avery, Kim",
        underLocale("1/5/2024", "5 Jan 2024"),
        "Entry fee",
        "12.50",
        "Account total 12.50 in 1 lines",
        "Facility total 112.50",
        "Facility: North",
        "Baker, Ann",
        underLocale("2/1/2024", "1 Feb 2024"),
        "Payment",
        "(75.25)",
        underLocale("3/2/2024", "2 Mar 2024"),
        "Dues March",
        "45.00",
        "Account total 30.25 CR in 2 lines",
        "Facility total 30.25 CR",
        "Grand Total 82.25",
    };
    EXPECT_EQ(t, expected);
}

TEST_F(BandedReport, ParameterRowSwitchesUpperCaseAndOptionalColumns)
{
    data.params.set("SortBy", "Y");
    data.params.set("Incl_phones", true);
    const QStringList t = allTexts(renderReport(layout, data));
    EXPECT_TRUE(t.contains("ADAMS, TOM"));
    EXPECT_FALSE(t.contains("Adams, Tom"));
    // One phone for each of the five detail rows; group headers and footers add none.
    EXPECT_EQ(t.count("555-0100"), 5);
}

TEST_F(BandedReport, GroupPerPageStartsEachFacilityOnItsOwnPage)
{
    // Without the option both facilities share a page, so the second page below comes from
    // groupPerPage alone.
    EXPECT_EQ(renderReport(layout, data).pages.size(), 1);
    RenderOptions o;
    o.groupPerPage = true;
    const RenderedReport r = renderReport(layout, data, o);
    // Two pages, not three: East's accounts 10 and 11 stay on one page, since just the first-level
    // group starts a new one.
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_EQ(r.pages[0].texts().first(), "Facility: East");
    EXPECT_EQ(r.pages[1].texts().first(), "Facility: North");
}

TEST_F(BandedReport, SortOverrideReordersLinesInsideGroups)
{
    RenderOptions o;
    // The override takes the place of the layout's posting_date sort, while the group keys still
    // come first. The flag in a SortKey is false for ascending and true for descending.
    o.sortOverride = QList<SortKey>{{"trans_description", false}};
    const QStringList t = allTexts(renderReport(layout, data, o));
    EXPECT_LT(t.indexOf("Dues February"), t.indexOf("Dues March"));
    o.sortOverride = QList<SortKey>{{"posting_date", true}};
    const QStringList d = allTexts(renderReport(layout, data, o));
    // Account 10 comes first and has both dates. Newest first puts its March line ahead of
    // February, the reverse of the layout's own order.
    EXPECT_LT(d.indexOf(test::underLocale("3/1/2024", "1 Mar 2024")),
              d.indexOf(test::underLocale("2/1/2024", "1 Feb 2024")));
}

TEST_F(BandedReport, AccountKeptTogetherMovesWholeToTheNextPage)
{
    // 16 accounts of one line each (40 points each) nearly fill the first page, then an
    // account of five lines follows: it must not be split.
    data.rows.clear();
    // The keys 100 to 115 sort before 999, so the long account comes last whatever the order of
    // the rows.
    for (int i = 0; i < 16; ++i)
        data.rows.append(tran("East", QStringLiteral("%1").arg(100 + i), "Filler", QDate(2024, 1, 1), "x", 100));
    // The first page has 792 - 72 = 720 points. The facility header and the 16 accounts take 14 +
    // 640 = 654, leaving 66. This account needs 14 + 5 * 12 + 14 = 88, so it does not fit, yet its
    // header and four lines (62) would, and it would be split if keepTogether had no effect.
    for (int i = 0; i < 5; ++i)
        data.rows.append(tran("East", "999", "Zimmer, Lee", QDate(2024, 1, 2 + i), QStringLiteral("Z%1").arg(i), 100));
    const RenderedReport r = renderReport(layout, data);
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_FALSE(r.pages[0].texts().contains("Zimmer, Lee"));
    const QStringList second = r.pages[1].texts();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(second.contains(QStringLiteral("Z%1").arg(i)));
}

TEST(LabelSheet, ThreeAcrossFillsRowsThenPages)
{
    const Layout l = parseLayout(R"({
      "name": "Labels3", "page": { "size": "Letter", "margins": [14, 36, 14, 36] },
      "tables": [ { "name": "RATHINFO" } ], "main": "RATHINFO",
      "labels": { "across": 3, "down": 10, "width": 189, "height": 72, "hGap": 9 },
      "detail": { "height": 72, "items": [
        { "type": "text", "y": 4, "h": 12, "text": "{MAILTO}" },
        { "type": "text", "y": 16, "h": 12, "text": "{ADDR}" } ] }
    })");
    ReportData d;
    // A sheet holds 3 * 10 = 30 labels, so 31 is the smallest count that needs a second one.
    for (int i = 1; i <= 31; ++i) {
        Record r;
        r.set("MAILTO", QStringLiteral("Family %1").arg(i));
        r.set("ADDR", QStringLiteral("%1 Main St").arg(i));
        d.rows.append(r);
    }
    const RenderedReport r = renderReport(l, d);
    ASSERT_EQ(r.pages.size(), 2);
    // Finds the first item on a page, counted from 0, whose text matches exactly. A miss records a
    // failure and returns an empty rectangle, so the remaining checks still run.
    auto itemOf = [&](int page, const QString &text) {
        for (const PageItem &it : r.pages[page].items)
            if (it.text == text)
                return it.rect;
        ADD_FAILURE() << text.toStdString() << " not on page " << page + 1;
        return QRectF();
    };
    // 1, 2, 3 across the first row; 4 starts the second row under 1.
    const QRectF one = itemOf(0, "Family 1"), two = itemOf(0, "Family 2"), three = itemOf(0, "Family 3"),
                 four = itemOf(0, "Family 4");
    // The step across is the label's width plus the gap, 189 + 9 = 198.
    EXPECT_DOUBLE_EQ(two.left() - one.left(), 198);
    EXPECT_DOUBLE_EQ(three.left() - two.left(), 198);
    EXPECT_DOUBLE_EQ(four.left(), one.left());
    // The step down is the label height alone, as the layout gives no vertical gap.
    EXPECT_DOUBLE_EQ(four.top() - one.top(), 72);
    // Both items lie in the same label, at y 4 and y 16, so they differ by 12 even in the last
    // label of the sheet.
    EXPECT_EQ(itemOf(0, "30 Main St").top() - itemOf(0, "Family 30").top(), 12);
    // The 31st label starts the second sheet at the first position.
    EXPECT_EQ(itemOf(1, "Family 31"), one);
}

TEST(ValueFormat, MoneyStylesCutToTwoDecimals)
{
    struct Case
    {
        // Raw amounts count ten-thousandths: 250000 is 25.00.
        qint64 raw;
        MoneyStyle style;
        const char *text;
    };
    // The extra digits are cut off towards zero, not rounded: 268350 is 26.835 and prints 26.83,
    // and -76550 is -7.655 and prints -7.65. The style is applied to what is left, so -50, which
    // is -0.005, prints 0.00 without CR. BlankZero prints nothing for zero.
    const Case cases[] = {
        {250000, MoneyStyle::Minus, "25.00"},    {25000, MoneyStyle::Minus, "2.50"},
        {268350, MoneyStyle::Minus, "26.83"},    {-76550, MoneyStyle::Minus, "-7.65"},
        {-1234500, MoneyStyle::CR, "123.45 CR"}, {-1234500, MoneyStyle::Parens, "(123.45)"},
        {0, MoneyStyle::BlankZero, ""},          {-50, MoneyStyle::CR, "0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatMoney(Money::fromRaw(c.raw), c.style), c.text) << c.raw;
    // A date held as text with a time of day still prints as a date, and a null value prints as
    // empty text.
    EXPECT_EQ(formatDate(QStringLiteral("2024-03-05 00:00:00")), test::underLocale("3/5/2024", "5 Mar 2024"));
    EXPECT_EQ(formatDate(QVariant()), "");
}

TEST(LayoutReader, RefusesBrokenLayoutsWithTheReason)
{
    const struct
    {
        const char *json;
        // Looked for anywhere in the exception's text, so a message may say more around it, but
        // rewording this part breaks the case.
        const char *reason;
    } cases[] = {
        {"not json", "not a JSON object"},
        {R"({"tables": []})", "\"main\" names no table"},
        {R"({"tables": [], "main": "RPLAIN"})", "RPLAIN is read but not listed"},
        {R"({"tables": [{"name": "X", "database": "web"}], "main": "X"})", "unknown database"},
        {R"({"tables": [{"name": "X"}], "main": "X", "totals": [{"name": "t", "scope": "nope"}]})", "no group named"},
        {R"({"tables": [{"name": "X"}], "main": "X", "labels": {"across": 2}})", "label sheet needs"},
        {R"({"tables": [{"name": "X"}], "main": "X", "detail": {"items": [{"share": "d", "text": "{A}"}]}})",
         "needs text items of a given width"},
        {R"({"tables": [{"name": "X"}], "main": "X",
             "pageHeader": {"items": [{"share": "d", "x": 0, "w": 100, "text": "Description"}]},
             "detail": {"items": [{"share": "d", "x": 0, "w": 120, "text": "{A}"}]}})",
         "differ in place or width"},
        {R"({"tables": [{"name": "X"}], "main": "X", "detail": {"items": [{"breakAfter": "@", "text": "{A}"}]}})",
         "breakAfter needs a text that wraps"},
    };
    // A layout that is wrongly accepted is recorded and the loop goes on, so one run shows all
    // such cases. Only LayoutError is caught here; another exception type would leave the loop and
    // fail the test.
    for (const auto &c : cases) {
        try {
            parseLayout(c.json, "Broken");
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const LayoutError &e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // A file that cannot be read raises the same exception type as a broken layout, so a caller
    // needs one handler for both.
    EXPECT_THROW(readLayout("/nonexistent/ZTNone.ztr"), LayoutError);
}

} // namespace

TEST(TemplateFormats, NamedFormatsComeFromTheProgram)
{
    ValueFormats formats;
    // Answers 1112 for any field name, so the results below differ only through the format.
    const auto value = [](const QString &) { return QVariant(1112); };
    // Without the program's formats a name this library does not know prints the plain value.
    EXPECT_EQ(expandTemplate("[{A:ageRange}]", value, formats), "[1112]");
    formats.named.insert("ageRange", [](const QVariant &v) { return "ages " + v.toString(); });
    // Takes a name the library already uses. If added formats were looked up first, the last check
    // would give "never" instead of 1,112.
    formats.named.insert("number", [](const QVariant &) { return QStringLiteral("never"); });
    EXPECT_EQ(expandTemplate("[{A:ageRange}]", value, formats), "[ages 1112]");
    // The layouts' own formats keep their meaning.
    EXPECT_EQ(expandTemplate("[{A:number}]", value, formats), "[1,112]");
}
