// What some shipped layouts print of a row: the printed statement's return
// address and mailing block, the phone lines of the online registration
// report, and the captions of the checkbook reports and rosters in the
// report language.
#include "languages/vocabulary.h"
#include "layouts/layout_rules.h"
#include "reports/engine/report_runner.h"
#include "schema/resources_path.h"

#include <gtest/gtest.h>

namespace zt::test {

namespace {

// The tests read the layout files themselves, so an edit to a .ztr file can change what they find.
report::Layout shipped(const QString &name)
{
    return report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + name + QStringLiteral(".ztr"));
}

// The text items of the first page, in the order they print.
QList<report::PageItem> printed(const report::Layout &layout, const QList<report::Record> &rows,
                                const report::Record &params = {})
{
    // Used only for its words and phrases rows. It keeps a reference to `layout`, so the layout
    // must outlive it.
    const WidestValues english(layout, reports::ProgramValueFormats());
    report::ReportData data;
    data.rows = rows;
    data.params = params;
    data.words = english.words();
    data.phrases = english.phrases();
    report::RenderOptions options;
    options.formats = reports::ProgramValueFormats();
    const report::RenderedReport r = report::renderReport(layout, data, options);
    QList<report::PageItem> texts;
    // first() below needs at least one page, so a report without pages gives an empty list.
    if (r.pages.isEmpty())
        return texts;
    // Blank texts are dropped, so neighbours in the result are neighbours among the texts a reader
    // sees, which the tests rely on when they compare runs of lines. Items of later pages are not
    // looked at.
    for (const report::PageItem &it : r.pages.first().items)
        if (it.kind == report::PageItem::Text && !it.text.trimmed().isEmpty())
            texts << it;
    return texts;
}

QStringList textsOf(const QList<report::PageItem> &items)
{
    QStringList out;
    for (const report::PageItem &it : items)
        out << it.text.trimmed();
    return out;
}

// Gives the first item whose trimmed text is exactly `text`, or null when there is none. The
// pointer leads into `items`, so the caller must keep that list alive and unchanged while using
// it.
const report::PageItem *find(const QList<report::PageItem> &items, const QString &text)
{
    for (const report::PageItem &it : items)
        if (it.text.trimmed() == text)
            return &it;
    return nullptr;
}

// An account row with an empty second street line; only the return-address name varies between
// calls.
report::Record statementRow(const QString &returnName)
{
    report::Record r;
    // Each field is set twice, as "family_no" and as "raccount.family_no", because a layout may
    // refer to it either way.
    for (const QString &table : {QStringLiteral(""), QStringLiteral("raccount.")}) {
        r.set(table + "family_no", 7);
        r.set(table + "sort_field", "SMITH");
        r.set(table + "acct_no", "101");
        r.set(table + "ReturnAddress_Name", returnName);
        r.set(table + "mail_to", "Ann Smith");
        r.set(table + "address_1", "12 Harbour Road");
        r.set(table + "address_2", "");
        r.set(table + "city_statezip", "Portland, OR 97201");
    }
    return r;
}

} // namespace

TEST(PrintedStatement, NamesTheClubAboveItsAddressAndClosesUpAnEmptyStreetLine)
{
    const report::Layout layout = shipped(QStringLiteral("ZTInvoiceMultiple"));
    report::Record params;
    params.set("invoice_addr1", "PO Box 5");
    params.set("invoice_addr2", "");
    params.set("invoice_addr3", "Portland, OR 97207");
    params.set("invoice_phone", "(503) 555-0100");

    const QList<report::PageItem> named = printed(layout, {statementRow("Harbour Swim Club")}, params);
    const QStringList texts = textsOf(named);
    const qsizetype club = texts.indexOf("Harbour Swim Club");
    // A missing text gives -1, which must stop the test before it serves as a start position.
    ASSERT_GE(club, 0) << texts.join(" | ").toStdString();
    // The empty invoice_addr2 adds no entry between the box and the city.
    EXPECT_EQ(texts.mid(club, 4),
              (QStringList{"Harbour Swim Club", "PO Box 5", "Portland, OR 97207", "(503) 555-0100"}));
    const qsizetype street = texts.indexOf("12 Harbour Road");
    // At least 1, not 0, since the comparison starts one entry earlier, at street - 1.
    ASSERT_GE(street, 1);
    EXPECT_EQ(texts.mid(street - 1, 3), (QStringList{"Ann Smith", "12 Harbour Road", "Portland, OR 97201"}));
    // The city line takes the empty second street line's place.
    const report::PageItem *name = find(named, "Ann Smith");
    const report::PageItem *city = find(named, "Portland, OR 97201");
    const report::PageItem *road = find(named, "12 Harbour Road");
    // The list of texts cannot show a gap, as blank texts are left out of it, so the heights are
    // compared. With the name at 10 and the road at 20, the city must be at 30; a line kept free
    // for address_2 would put it lower.
    EXPECT_NEAR(city->rect.top() - road->rect.top(), road->rect.top() - name->rect.top(), 0.01);

    // Without a return-address name the club's lines start at the top.
    const QList<report::PageItem> unnamed = printed(layout, {statementRow(" ")}, params);
    const report::PageItem *box = find(unnamed, "PO Box 5");
    ASSERT_NE(box, nullptr);
    // The name here is a single blank, which must count as no name: the box line takes the height
    // the club's name had in the first rendering.
    EXPECT_NEAR(box->rect.top(), find(named, "Harbour Swim Club")->rect.top(), 0.01);
}

TEST(OnlineRegistrationReport, PrintsAPhoneCaptionOnlyBesideItsNumber)
{
    const report::Layout layout = shipped(QStringLiteral("ZTAthOnlineRegistration"));
    // With both numbers, one text holds both captions, so a single line is expected rather than
    // two.
    const struct
    {
        const char *home, *office;
        QStringList lines;
    } cases[] = {
        {"555-0101", "", {"Home 555-0101"}},
        {"", "555-0102", {"Office 555-0102"}},
        {"555-0101", "555-0102", {"Home 555-0101  Office 555-0102"}},
        {"", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.home) + "/" + c.office);
        report::Record r;
        r.set("NAME", "Smith, Ann");
        r.set("DAYP1", QString::fromLatin1(c.home));
        r.set("EVEP1", QString::fromLatin1(c.office));
        QStringList phones;
        // A caption printed without its number also passes this filter, and then fails the
        // comparison.
        for (const QString &t : textsOf(printed(layout, {r})))
            if (t.startsWith("Home") || t.startsWith("Office"))
                phones << t;
        EXPECT_EQ(phones, c.lines);
    }
}

TEST(ReportWords, CheckbookReportsAndRostersHeadTheirColumnsInTheReportLanguage)
{
    // A report language whose every word and phrase is marked, so that an
    // English caption left in a layout shows among them.
    auto marked = [](const report::Record &english, const QStringList &names) {
        report::Record r;
        // "Amount" becomes "[Amount]". Names that are not in the vocabulary are not carried over.
        for (const QString &name : names)
            r.set(name, QStringLiteral("[%1]").arg(english.value(name).toString()));
        return r;
    };
    // These are matched against whole trimmed texts, so "Total" counts when it stands alone but
    // not within a longer text.
    const QStringList english{"Income",  "Expenses", "Category", "Amount", "Total",  "Date",   "Num",        "Note",
                              "Payment", "Deposit",  "Totals",   "Net",    "Actual", "Budget", "Difference", "ID"};
    const report::ValueFormats formats = reports::ProgramValueFormats();
    for (const char *name :
         {"ZTChkSummary", "ZTChkTransactions", "ZTChkBudget", "ZTAthRoster", "ZTAthRosterByAgeGroup"}) {
        SCOPED_TRACE(name);
        const report::Layout layout = shipped(QLatin1String(name));
        QStringList words, phrases;
        // The vocabulary's column names serve as the field names of the words row.
        for (const lang::VocabularyColumn &c : lang::vocabularyColumns(lang::Vocabulary::Words))
            words << QString::fromLatin1(c.name);
        for (const lang::VocabularyColumn &c : lang::vocabularyColumns(lang::Vocabulary::Phrases))
            phrases << QString::fromLatin1(c.name);
        QStringList left, translated;
        for (FilledReport &filled : filledReports(layout, formats)) {
            // The marked rows must be in place before rendering, since the captions are taken from
            // them; the report's own rows stay as they were filled.
            filled.data.words = marked(filled.data.words, words);
            filled.data.phrases = marked(filled.data.phrases, phrases);
            report::RenderOptions options;
            options.formats = formats;
            for (const report::Page &page : report::renderReport(layout, filled.data, options).pages)
                for (const QString &text : page.texts()) {
                    // A caption taken from the vocabulary prints as "[Date]" and does not match; a
                    // plain "Date" was written into the layout or came from elsewhere than the
                    // marked rows.
                    if (english.contains(text.trimmed()))
                        left << text.trimmed();
                    if (text.trimmed().startsWith(QLatin1Char('[')))
                        translated << text.trimmed();
                }
        }
        EXPECT_TRUE(left.isEmpty()) << "printed in English: " << left.join(", ").toStdString();
        // Guards the check above, which a report that printed nothing would also pass: at least
        // one marked text must have been printed.
        EXPECT_FALSE(translated.isEmpty());
    }
}

} // namespace zt::test
