// The layout check: every layout of resources/reports, filled with the
// widest value each field can carry, under the C locale (the program's own
// date form, "15 Nov 2024") and under en_US. It fails where a date, an
// amount, a code or a heading is cut, or any text prints below the smallest
// readable size, unless the layout lists the item as cut on purpose. Each
// layout is also rendered with such rows to a PDF and a picture of each page
// in the folder ZT_LAYOUT_SHOTS names (build/layout-check/<locale>/).
#include "layouts/layout_rules.h"
#include "reports/engine/report_runner.h"
#include "schema/resources_path.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>

namespace zt::test {

namespace {

// Items a layout cuts or shrinks on purpose, by layout and item text, with the reason.
const QHash<QString, QHash<QString, QString>> &cutOnPurpose()
{
    static const QHash<QString, QHash<QString, QString>> list = {};
    return list;
}

QStringList shippedLayouts()
{
    return QDir(ResourcesPath() + QStringLiteral("/reports"))
        .entryList({QStringLiteral("*.ztr")}, QDir::Files, QDir::Name);
}

// The layout rendered from `rows`, with the widest parameter, words and phrases rows.
report::RenderedReport renderRows(const report::Layout &layout, const WidestValues &widest,
                                  const QList<report::Record> &rows, const report::ValueFormats &formats)
{
    report::ReportData data;
    data.rows = rows;
    data.params = widest.params();
    data.words = widest.words();
    data.phrases = widest.phrases();
    report::RenderOptions options;
    options.formats = formats;
    return report::renderReport(layout, data, options);
}

QString describe(const QList<LayoutProblem> &problems)
{
    QStringList lines;
    for (const LayoutProblem &p : problems)
        lines << QStringLiteral("%1 %2: %3").arg(p.band, p.text, p.what);
    return lines.join(QStringLiteral("\n  "));
}

} // namespace

TEST(LayoutRules, FindCutDatesAmountsAndHeadingsAndUnreadableTextsButLetNamesBeCut)
{
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    const report::Layout layout = report::parseLayout(R"({
      "name": "Narrow", "tables": [ { "name": "RATHINFO" } ], "main": "RATHINFO",
      "detail": { "height": 12, "items": [
        { "type": "text", "x": 0, "w": 36, "text": "{BIRTH:date}" },
        { "type": "text", "x": 50, "w": 45, "fit": "shrink", "text": "{bal_due:money}" },
        { "type": "text", "x": 100, "w": 30, "text": "{NAME}" },
        { "type": "text", "x": 140, "w": 60, "size": 5, "text": "{GROUPCODES}" },
        { "type": "text", "x": 210, "w": 20, "bold": true, "text": "{phrase.l_JoinDate}" },
        { "type": "text", "x": 240, "w": 80, "text": "{athbegin_date:date}" },
        { "type": "text", "x": 330, "w": 72, "text": "{ID_NO}" },
        { "type": "text", "x": 410, "w": 60, "text": ": {total.rows:number}" } ] }
    })");
    const report::ValueFormats formats = reports::ProgramValueFormats();
    QStringList found;
    for (const LayoutProblem &p : layoutProblems(layout, formats))
        found << p.text;
    QLocale::setDefault(saved);
    // A 36-point column cuts "28 May 2024" even at the smallest readable
    // size; an amount of seven places does
    // not fit 45 points even at the smallest readable size; names may be
    // cut, registration IDs not; 5 points cannot be read; a count needs
    // its word before the colon.
    EXPECT_EQ(found,
              (QStringList{"{BIRTH:date}", "{bal_due:money}", "{GROUPCODES}", "{phrase.l_JoinDate}", "{ID_NO}",
                           ": {total.rows:number}"}));
    EXPECT_EQ(layoutProblems(layout, formats, {{"{GROUPCODES}", "on purpose"}}).size(), 5);
}

TEST(LayoutRules, FindValuesOfALineThatTouchOrOverlapAsDrawn)
{
    struct Case
    {
        const char *name;
        qreal secondLeft; // where the second text's item starts
        qreal secondTop;  // and its line
        bool crowded;
    };
    // The first amount is drawn flush right in 0..60, the second flush left.
    const Case cases[] = {
        {"touching", 60, 0, true},
        {"overlapping", 50, 0, true},
        {"a gap of a space", 60 + MinimumGap, 0, false},
        {"on the next line", 50, 11, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        report::RenderedReport rendered;
        report::Page page;
        report::PageItem first;
        first.text = QStringLiteral("10,270,039.50");
        first.fontFamily = QStringLiteral("DejaVu Sans");
        first.pointSize = 8;
        first.alignment = Qt::AlignRight;
        first.rect = QRectF(0, 0, 60, 11);
        report::PageItem second = first;
        second.text = QStringLiteral("-137,902.00 ");
        second.alignment = Qt::AlignLeft;
        second.rect = QRectF(c.secondLeft, c.secondTop, 60, 11);
        page.items = {first, second};
        rendered.pages = {page};
        EXPECT_EQ(!crowdedTexts(rendered).isEmpty(), c.crowded) << crowdedTexts(rendered).join(' ').toStdString();
    }
}

TEST(LayoutRules, FindTextsThatRunIntoAFrameOrAnUprightRule)
{
    report::PageItem code;
    code.text = QStringLiteral("W9W9W9W9W9");
    code.fontFamily = QStringLiteral("DejaVu Sans");
    code.pointSize = 7;
    code.bold = true;
    code.alignment = Qt::AlignLeft;
    code.rect = QRectF(0, 0, 100, 11);
    // Where the postal code's last character ends.
    const qreal end = report::TextMeasure().width({code.fontFamily, true}, code.pointSize, code.text);

    struct Case
    {
        const char *name;
        report::PageItem::Kind kind;
        QRectF rule; // a box, or a line from its top left to its bottom right
        bool crowded;
    };
    const Case cases[] = {
        {"a frame whose side crosses the text", report::PageItem::Box, QRectF(-20, -5, 20 + end - 8, 30), true},
        {"a frame whose side touches the text's end", report::PageItem::Box, QRectF(-20, -5, 20 + end + 0.5, 30), true},
        {"a frame with room after the text", report::PageItem::Box, QRectF(-20, -5, 20 + end + 4, 30), false},
        {"an upright rule through the text", report::PageItem::Line, QRectF(QPointF(30, -5), QPointF(30, 20)), true},
        {"a rule under the text", report::PageItem::Line, QRectF(QPointF(0, 11), QPointF(end, 11)), false},
        {"an upright rule on another line", report::PageItem::Line, QRectF(QPointF(30, 20), QPointF(30, 40)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        report::PageItem rule;
        rule.kind = c.kind;
        rule.rect = c.rule;
        report::RenderedReport rendered;
        rendered.pages = {report::Page{{rule, code}}};
        EXPECT_EQ(!crowdedTexts(rendered).isEmpty(), c.crowded) << crowdedTexts(rendered).join(' ').toStdString();
    }
}

TEST(LayoutRules, FilledReportsDrawBandsAndItemsWhoseConditionsTheWidestRowMisses)
{
    const report::Layout layout = report::parseLayout(R"({
      "name": "Switches", "tables": [ { "name": "rChkSummary" } ], "main": "rChkSummary",
      "detail": { "height": 12, "items": [
        { "type": "text", "x": 0, "w": 100, "text": "always" },
        { "type": "text", "x": 110, "w": 100, "text": "phones",
          "visibleIf": { "ref": "param.Incl_phones", "op": "isTrue" } },
        { "type": "text", "x": 220, "w": 100, "text": "added line",
          "visibleIf": { "ref": "add_line", "op": "equals", "value": "1" } } ] }
    })");
    const report::ValueFormats formats = reports::ProgramValueFormats();
    QStringList drawn;
    for (const FilledReport &filled : filledReports(layout, formats)) {
        report::RenderOptions options;
        options.formats = formats;
        const report::RenderedReport rendered = report::renderReport(layout, filled.data, options);
        const QStringList texts = rendered.pages.value(0).texts();
        drawn << filled.suffix + QLatin1Char(':')
                + texts.filter(QRegularExpression(QStringLiteral("phones|added"))).join(QLatin1Char(','));
    }
    EXPECT_EQ(drawn, (QStringList{":added line", "-switches:phones,phones,phones,phones,added line"}));
}

class LayoutCheck : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        m_locale = QString::fromLatin1(GetParam());
        QLocale::setDefault(m_locale == QLatin1String("C") ? QLocale::c()
                                                           : QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

    QString m_locale;
    QLocale m_saved;
};

TEST_P(LayoutCheck, EveryShippedLayoutShowsWholeDatesAmountsCodesAndHeadings)
{
    const QStringList files = shippedLayouts();
    ASSERT_FALSE(files.isEmpty());
    const QString shots = shotsFolder(m_locale);
    const report::ValueFormats formats = reports::ProgramValueFormats();
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const report::Layout layout = report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + file);
        const QHash<QString, QString> onPurpose = cutOnPurpose().value(layout.name);
        const QList<LayoutProblem> problems = layoutProblems(layout, formats, onPurpose);
        EXPECT_TRUE(problems.isEmpty()) << layout.name.toStdString() << " under " << m_locale.toStdString() << ":\n  "
                                        << describe(problems).toStdString();

        // Drawn with every band and column on show: no two values of a line touch.
        for (const FilledReport &filled : filledReports(layout, formats)) {
            report::RenderOptions options;
            options.formats = formats;
            options.title = filled.data.params.value(QStringLiteral("Title")).toString();
            const report::RenderedReport rendered = report::renderReport(layout, filled.data, options);
            const QStringList crowded = crowdedTexts(rendered);
            EXPECT_TRUE(crowded.isEmpty())
                << layout.name.toStdString() << filled.suffix.toStdString() << " under " << m_locale.toStdString()
                << ":\n  " << crowded.join(QStringLiteral("\n  ")).toStdString();
            writeShots(rendered, shots, layout.name + filled.suffix);
        }
    }
}

TEST_P(LayoutCheck, PlainReportsPrintTheirLongestLinesWholeAndReadable)
{
    // The plain report keeps 140 characters of a line; a bold line of them
    // with a date and amounts in it is the widest a caller sends.
    const report::ValueFormats formats = reports::ProgramValueFormats();
    const QString date = formats.date(QDate(2024, 5, 28));
    const QString amount = formats.money(WidestValues::widestAmount(), report::MoneyStyle::Minus);
    QString longest = date + QStringLiteral("  Maximiliane Worthington-Hawkesworth  ") + amount + QLatin1String("  ");
    longest = (longest + QString(140, QLatin1Char('W'))).left(140 - amount.size()) + amount;
    report::TextMeasure measure;
    for (const char *name : {"ZTSimple", "ZTSimpleLand"}) {
        SCOPED_TRACE(name);
        const report::Layout layout =
            report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + QLatin1String(name) + ".ztr");
        const WidestValues widest(layout, formats);
        QList<report::Record> lines;
        for (int i = 0; i < 4; ++i) {
            report::Record line;
            line.set(QStringLiteral("text_line"), i == 2 ? date + QStringLiteral("  a short line") : longest);
            line.set(QStringLiteral("is_bold"), i != 2);
            line.set(QStringLiteral("look_ahead"), 0);
            lines << line;
        }
        const report::RenderedReport rendered = renderRows(layout, widest, lines, formats);
        ASSERT_FALSE(rendered.pages.isEmpty());
        const qreal right = rendered.pageLayout.paintRect(QPageLayout::Point).right();
        for (const report::PageItem &it : rendered.pages.first().items) {
            if (!it.monospace || it.kind != report::PageItem::Text)
                continue;
            EXPECT_GE(it.pointSize, report::SmallestReadableSize) << it.text.toStdString();
            const qreal width = measure.width({it.fontFamily, it.bold}, it.pointSize, it.text);
            EXPECT_LE(it.rect.left() + width, right + 0.01) << it.text.toStdString();
        }
        writeShots(rendered, shotsFolder(m_locale), QLatin1String(name) + QStringLiteral("-lines"));
    }
}

TEST_P(LayoutCheck, MedicalNotesPrintWholeOrEndWithTheCutMark)
{
    // A medical condition or medication of its full 120 characters, of the
    // widest letter and as a sentence, prints in its column whole or with
    // its last printed line ending in the mark that says text is missing.
    const QString sentence =
        QStringLiteral("Severe peanut and tree nut allergy; carries two epinephrine pens and an inhaler for asthma at "
                       "all meets and practices.")
            .left(120);
    const report::ValueFormats formats = reports::ProgramValueFormats();
    const report::Layout layout = report::readLayout(ResourcesPath() + QStringLiteral("/reports/ZTAthMedical.ztr"));
    const WidestValues widest(layout, formats);
    const qreal left = layout.page.paintRect(QPageLayout::Point).left();
    report::TextMeasure measure;
    for (const auto &[condition, medication] :
         {std::pair(QString(120, QLatin1Char('W')), sentence), std::pair(sentence, QString(120, QLatin1Char('W')))}) {
        report::Record row = widest.row(false);
        row.set(QStringLiteral("MEDCONDITION"), condition);
        row.set(QStringLiteral("MEDICATION"), medication);
        const report::RenderedReport rendered = renderRows(layout, widest, {row}, formats);
        ASSERT_FALSE(rendered.pages.isEmpty());
        for (const auto &[x, value] : {std::pair(145.0, condition), std::pair(295.0, medication)}) {
            QStringList lines;
            for (const report::PageItem &it : rendered.pages.first().items) {
                // The detail's lines, not the column's heading above them.
                if (it.kind != report::PageItem::Text || it.bold || qAbs(it.rect.left() - left - x) > 0.5)
                    continue;
                lines << it.text;
                EXPECT_LE(measure.width({it.fontFamily, it.bold}, it.pointSize, it.text), it.rect.width() + 0.01)
                    << it.text.toStdString();
            }
            ASSERT_FALSE(lines.isEmpty());
            QString printed = lines.join(QString());
            printed.remove(QLatin1Char(' '));
            const bool whole = printed == QString(value).remove(QLatin1Char(' '));
            EXPECT_TRUE(whole || lines.last().endsWith(QChar(0x2026)))
                << value.left(20).toStdString() << "... printed as: " << lines.join(QLatin1Char('|')).toStdString();
        }
        writeShots(rendered, shotsFolder(m_locale),
                   condition.startsWith(QLatin1Char('W')) ? QStringLiteral("ZTAthMedical-notes-1")
                                                          : QStringLiteral("ZTAthMedical-notes-2"),
                   1);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LayoutCheck, ::testing::Values("C", "en_US"),
                         [](const ::testing::TestParamInfo<const char *> &locale) {
                             return std::string(locale.param);
                         });

} // namespace zt::test
