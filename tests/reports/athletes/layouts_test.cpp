// Every administrative report and label layout renders from RATHINFO rows
// made by the builders: the captions come from the language rows, labels
// land on their stock's grid and attendance sheets have their boxes.
#include "athletes_fixture.h"
#include "core/code_list_state.h"
#include "languages/vocabulary.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/athletes/account_rows.h"
#include "reports/athletes/report_choice.h"

#include <QDir>
#include <QFileInfo>

namespace zt::test {
namespace {

using namespace zt::reports;

// Takes the layout from the resources folder the program itself keeps, not from a copy among the
// fixtures, so an edited layout is tested as it stands.
QString layoutPath(const QString &name)
{
    return QDir(fixturePath("../../resources/reports")).filePath(name + ".ztr");
}

// Builds one language row straight from the vocabulary's column list, each column name paired with
// its English text. The captions can then be rendered without a language database.
report::Record englishRow(lang::Vocabulary v)
{
    report::Record r;
    for (const lang::VocabularyColumn &c : lang::vocabularyColumns(v))
        r.set(QString::fromLatin1(c.name), QString::fromLatin1(c.english));
    return r;
}

// Adds twelve accounts with three athletes each, 36 in all, to the base fixture, and turns
// whatever a builder left in RATHINFO into a rendered report. A test runs a builder first, adjusts
// params if it needs to and then calls render, which reads the table afresh each time.
class Layouts : public AthletesFixture
{
protected:
    void SetUp() override
    {
        AthletesFixture::SetUp();
        // The list ends with an empty entry, and the athletes below use both of its codes, so
        // group captions can be looked up.
        gGroupArray = {{"SR", "Senior", 1, 0}, {"JR", "Junior", 2, 0}, {}};
        // The account index also gives the birth month, 1 + a, so twelve is the largest count that
        // still yields valid dates. Accounts 0, 3, 6 and 9 get a second address line and the
        // others NULL, so labels of both heights occur.
        for (int a = 0; a < 12; ++a) {
            const qint32 acct = addAccount(200 + a, QStringLiteral("Family%1").arg(a), "Pat",
                                           {{"primary_address1", QStringLiteral("%1 Main St").arg(a + 1)},
                                            {"primary_address2", a % 3 == 0 ? QVariant("Apt 2") : QVariant()},
                                            {"primary_city", "Springfield"},
                                            {"primary_state", "IL"},
                                            {"primary_zip", "62704"},
                                            {"primary_homephone", "555-0100"},
                                            {"primary_cellphone", "555-0199"},
                                            {"primary_email", QStringLiteral("f%1@example.org").arg(a)}});
            // Kid1 goes to SR, while Kid0 and Kid2 go to JR. Filling the medical and custom
            // columns gives those layouts something to print.
            for (int k = 0; k < 3; ++k)
                addAthlete(acct, QStringLiteral("Family%1").arg(a), QStringLiteral("Kid%1").arg(k),
                           QDate(2010 + k, 1 + a, 1),
                           {{"group_abbr", k % 2 ? "SR" : "JR"},
                            {"MedCondition", "None known"},
                            {"CusPrompt1", "Shirt"},
                            {"CusValue1", "M"},
                            {"reg_id", "0101AB"}});
        }
        params.set("header1", "Riverside Swim Club");
        params.set("Title", "Test Report");
        params.set("SortBy", "NSA");
    }
    report::ReportData data()
    {
        report::ReportData d;
        const db::ResultSet set = work->select("SELECT * FROM RATHINFO ORDER BY rowid");
        // One column map is shared by all the records. Its keys are lower-cased, so a field is
        // found through its lower-case name however the table spells it.
        auto columns = std::make_shared<report::Record::Columns>();
        for (int i = 0; i < set.columns.size(); ++i)
            columns->insert(set.columns.at(i).toLower(), i);
        for (const QVariantList &r : set.rows)
            d.rows.append(report::Record(columns, r));
        // Copied at each call, so a change to params affects the next render and not a report
        // already made.
        d.params = params;
        d.words = englishRow(lang::Vocabulary::Words);
        d.phrases = englishRow(lang::Vocabulary::Phrases);
        return d;
    }
    report::RenderedReport render(const QString &name)
    {
        const report::Layout l = report::readLayout(layoutPath(name));
        report::RenderedReport r = report::renderReport(l, data());
        // With this variable set, each rendered layout is also written as a PDF named after it,
        // for looking at by eye. A layout rendered twice in one run overwrites its earlier file.
        const QString out = qEnvironmentVariable("ZT_REPORT_PDF_DIR");
        if (!out.isEmpty())
            report::writePdf(r, QDir(out).filePath(name + ".pdf"));
        return r;
    }
    static QStringList texts(const report::RenderedReport &r)
    {
        QStringList t;
        for (const report::Page &p : r.pages)
            t += p.texts();
        return t;
    }
    // The report-wide values, such as titles and the sort code. They persist from one render to
    // the next within a test, so a switch that was set stays on until it is set back.
    report::Record params;
};

// Collects the layout names that the choice function can give, then renders each one from real
// rows. A layout that is chosen but missing, or one that prints no rows, shows up here under its
// name.
TEST_F(Layouts, EveryChosenLayoutRendersItsRows)
{
    // Only the layout name is used below, so the title words may be empty.
    const ReportWord none = [](const QString &) { return QString(); };
    QSet<QString> layouts;
    for (int tab = 0; tab < 6; ++tab)
        for (int option = 0; option < 5; ++option)
            for (int flags = 0; flags < 4; ++flags) {
                // Bit 0 drives five switches together and bit 1 drives excludeEmail alone. With
                // flags = 2, for example, e-mail is excluded while the other switches are off.
                const bool flag = flags & 1;
                AdminReportChoice c;
                c.tab = AdminTab(tab);
                c.list = c.labelType = option;
                // Attendance has three forms, so options 3 and 4 wrap round to 0 and 1.
                c.attendance = option % 3;
                c.standardRoster = c.forAccount = c.includePhones = c.custom = flag;
                c.excludeEmail = flags & 2;
                c.month = QDate(2024, 2, 1);
                layouts.insert(GetReportTitle(c, none, none).layout);
            }
    // The 6 x 5 x 4 = 120 choices fall together into 26 names in the set. A layout added to or
    // dropped from the choice function changes this number.
    ASSERT_EQ(layouts.size(), 26);

    // The request asks for account, medical and custom data at once, so that a single build serves
    // every athlete layout in the loop.
    AthleteReportRequest athletes;
    athletes.includeAccount = true;
    athletes.orderBy = gAthleteSortOrder({});
    athletes.groupBy = 1;
    athletes.forCustom = true;
    athletes.forMedical = true;
    ASSERT_TRUE(GetAthletesForReports(*club, *work, {}, athletes));
    // These layouts must be rendered before the account builder runs below, because render takes
    // whatever rows RATHINFO holds at that moment.
    for (const QString &name : layouts) {
        if (name.startsWith("ZTAccount"))
            continue;
        const report::RenderedReport r = render(name);
        ASSERT_FALSE(r.pages.isEmpty()) << name.toStdString();
        EXPECT_TRUE(texts(r).join('|').contains("Family3")) << name.toStdString();
    }
    AccountReportRequest accounts;
    accounts.withAthletes = true;
    ASSERT_TRUE(GetAccountsForReports(*club, *work, {}, accounts));
    for (const QString &name : layouts) {
        if (!name.startsWith("ZTAccount"))
            continue;
        const report::RenderedReport r = render(name);
        ASSERT_FALSE(r.pages.isEmpty()) << name.toStdString();
        EXPECT_TRUE(texts(r).join('|').contains("Family3")) << name.toStdString();
    }
}

TEST_F(Layouts, ThreeAcrossSheetHoldsThirtyLabelsOnTheGrid)
{
    AccountReportRequest r;
    r.forMailingLabels = true;
    ASSERT_TRUE(GetAccountsForReports(*club, *work, {}, r));
    // 12 accounts, repeated to 31 labels: one full sheet and one label on the next.
    const report::ReportData base = data();
    // Rows are taken from base, which does not grow, so the index keeps cycling through the
    // original accounts. With 12 of them, the last row added, at size 30, repeats row 30 % 12 = 6.
    report::ReportData d = base;
    while (d.rows.size() < 31)
        d.rows.append(base.rows.at(d.rows.size() % base.rows.size()));
    const report::Layout l = report::readLayout(layoutPath("ZTAthMailing3Across"));
    const report::RenderedReport out = report::renderReport(l, d);
    ASSERT_EQ(out.pages.size(), 2);
    QList<QRectF> names;
    // Each label prints its account name once, so the name's rectangle stands for the position of
    // the whole label.
    for (const report::PageItem &it : out.pages[0].items)
        if (it.text.startsWith("Pat Family"))
            names.append(it.rect);
    ASSERT_EQ(names.size(), 30);
    // Columns 2 5/8" apart plus the 1/8" gap, rows an inch apart, from the stock's margins.
    for (int i = 0; i < 30; ++i) {
        // Units are points: 2 3/4 inches from column to column is 198, and the name is inset 6
        // from the label's edge. Label 4 is in column 1 and row 1, so its left is 13.5 + 198 + 6 =
        // 217.5 and its height must stay between 108 and 180.
        EXPECT_NEAR(names[i].left(), 13.5 + (i % 3) * 198 + 6, 0.01) << i;
        EXPECT_GE(names[i].top(), 36 + (i / 3) * 72.0) << i;
        EXPECT_LT(names[i].bottom(), 36 + (i / 3 + 1) * 72.0) << i;
    }
}

TEST_F(Layouts, AttendanceSheetHasBoxesForEveryDayOfTheMonth)
{
    AthleteReportRequest r;
    r.includeAccount = true; // "Include Primary Phones"
    r.orderBy = gAthleteSortOrder({});
    ASSERT_TRUE(GetAthletesForReports(*club, *work, {}, r));
    // Counts the boxes level with the first one on page one, allowing 0.1 point for rounding. That
    // gives the boxes of a single athlete's row. A page without boxes gives 0 and fails the
    // comparison.
    const auto boxesOnFirstRow = [](const report::RenderedReport &out) {
        QList<QRectF> boxes;
        for (const report::PageItem &it : out.pages[0].items)
            if (it.kind == report::PageItem::Box)
                boxes.append(it.rect);
        const qreal top = boxes.isEmpty() ? 0 : boxes.first().top();
        return std::count_if(boxes.begin(), boxes.end(), [&](const QRectF &b) { return qAbs(b.top() - top) < 0.1; });
    };
    // February 2024 begins on a Thursday (5) and has 29 days.
    params.set("SortBy", "NS529");
    // The digits after NS are the first weekday, counted from Sunday as 1, and then the number of
    // days: 5 and 29 here, 1 and 31 in the next case.
    EXPECT_EQ(boxesOnFirstRow(render("ZTAttendanceMonth")), 29);
    params.set("SortBy", "NS131");
    EXPECT_EQ(boxesOnFirstRow(render("ZTAttendanceMonth")), 31);
    // With the primary phones: the same boxes, each row's phones beside the
    // name, and everything within the page's printable width.
    params.set("SortBy", "NS529");
    params.set("Incl_phones", true);
    const report::RenderedReport phones = render("ZTAttendanceMonthwithPhones");
    EXPECT_EQ(boxesOnFirstRow(phones), 29);
    QStringList texts = phones.pages[0].texts();
    EXPECT_TRUE(texts.contains("555-0100")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Phone")) << texts.join('|').toStdString();
    // A landscape letter page is 792 points wide and the right margin is 36, so nothing may reach
    // beyond 756.
    for (const report::PageItem &it : phones.pages[0].items)
        EXPECT_LE(it.rect.right(), 792 - 36 + 0.01) << it.text.toStdString();
    // Switched off again because params carries over, and the next layouts are the ones without
    // phones.
    params.set("Incl_phones", false);
    // No month digits this time: these two sheets have a fixed number of boxes, 7 in portrait and
    // 14 in landscape.
    params.set("SortBy", "NS");
    EXPECT_EQ(boxesOnFirstRow(render("ZTAttendancePort")), 7);
    params.set("Double_space", true);
    EXPECT_EQ(boxesOnFirstRow(render("ZTAttendanceLand")), 14);
}

} // namespace
} // namespace zt::test
