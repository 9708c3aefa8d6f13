// The report of downloaded registrants: a RATHINFO row per registrant in
// the grid's order, "*" before those not on file, and its layout rendered.
#include "core/club_options.h"
#include "registration_fixture.h"

#include "languages/vocabulary.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "registration/online/registrant_import.h"
#include "registration/online/registration_report.h"

#include <QDir>

namespace zt::test {
namespace {

using namespace zt::online;

// Adds a reader for the report's work table to the registration fixture, so a test can compare the
// written rows as plain text.
class Report : public RegistrationTest
{
protected:
    // Returns the named columns of each row as strings, a null becoming an empty one. Ordering by
    // rowid gives the rows as they were inserted, which is what makes the grid's order testable.
    QList<QStringList> rows(const QStringList &columns)
    {
        QStringList quoted;
        for (const QString &c : columns)
            quoted.append(db::quoteIdent(c));
        const db::ResultSet set = work->select("SELECT " + quoted.join(',') + " FROM RATHINFO ORDER BY rowid");
        QList<QStringList> out;
        for (const QVariantList &r : set.rows) {
            QStringList texts;
            for (const QVariant &v : r)
                texts.append(v.toString());
            out.append(texts);
        }
        return out;
    }
};

// The three registrants come out as Brown, the long name and O'Hara, the order of the sort and not
// of the download. The mark comes from a look into the club by name and sex, without the initial
// that the check during the parse uses.
TEST_F(Report, EveryRegistrantIsWrittenInGridOrderMarkedWhenNotOnFile)
{
    // The club's age-up date decides the printed age: born on March 5, 2007, O'Hara is 17 on June
    // 1, 2024.
    club->execute("UPDATE OPTIONS SET SysAgeUp = '2024-06-01 00:00:00'");
    const qint32 fam = account(1, "O'Hara", "Pat");
    athlete(fam, "O'HARA", "kate", "F", "Z"); // the initial plays no part here
    ASSERT_TRUE(parse({registrant("O'Hara", "Kate", {{"MIDDLE", "Ann"}, {"MEDCONDITION", "Asthma"}}),
                       registrant("Brown", "Ben",
                                  {{"SEX", "M"},
                                   {"BIRTH", "not a date"},
                                   {"ADDR2", "9 Elm"},
                                   {"CITY2", "Lakeside"},
                                   {"STATE2", "NY"},
                                   {"ZIP2", "10001"}}),
                       registrant(QString(25, 'L'), "Long")}));
    run.RegGridArray.setValue(0, GridImport, false); // unticked rows are reported too
    SortRegistrants(run, GridLastName, false);
    FillOnlineRegistrationReport(*club, *work, run);
    const QList<QStringList> r =
        rows({"NAME", "LAST", "SEX", "BIRTH", "AGE", "CITYSTZIP", "CITYSTZIP2", "MEDCONDITION", "INITIAL"});
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][0], "*Brown, Ben");
    // A birth date that cannot be read leaves the field empty, and no age is worked out from it.
    EXPECT_EQ(r[0][3], "");
    EXPECT_EQ(r[0][4], "0"); // the field keeps its default
    EXPECT_EQ(r[0][6], "Lakeside, NY 10001");
    EXPECT_EQ(r[1][1], QString(20, 'L')); // cut to its field on purpose
    EXPECT_EQ(r[2][0], "O'Hara, Kate");   // the club shows no middle initials
    EXPECT_EQ(r[2][2], "F");
    EXPECT_EQ(r[2][3], "2007-03-05 00:00:00");
    EXPECT_EQ(r[2][4], "17");
    EXPECT_EQ(r[2][5], "Springfield, IL 62704");
    EXPECT_EQ(r[2][7], "Asthma");
    // The middle name "Ann" is reduced to its first letter here, although NAME leaves it out.
    EXPECT_EQ(r[2][8], "A");
    EXPECT_EQ(OnlineReportSortBy(), "NS");
    // The first letter of the sort code follows this global, N while it is off and Y once it is
    // on; the second letter stays.
    gAthPunct1 = true;
    EXPECT_EQ(OnlineReportSortBy(), "YS");
}

// The same run is reported twice with the import in between, so the change in the marks comes from
// the athletes now on file.
TEST_F(Report, AfterTheImportTheSameRegistrantsPrintWithoutTheMark)
{
    ASSERT_TRUE(parse({registrant("Adams", "Amy"), registrant("Baker", "Bo")}));
    FillOnlineRegistrationReport(*club, *work, run);
    EXPECT_EQ(rows({"NAME"}), (QList<QStringList>{{"*Adams, Amy"}, {"*Baker, Bo"}}));
    OnlineImportSummary summary;
    ASSERT_TRUE(ImportOnlineRegistrations(*club, run, "MAI", false, summary));
    FillOnlineRegistrationReport(*club, *work, run);
    // Two rows and not four: filling the report replaces what the earlier fill wrote.
    EXPECT_EQ(rows({"NAME"}), (QList<QStringList>{{"Adams, Amy"}, {"Baker, Bo"}}));
}

// Builds a record of a vocabulary's English texts under their column names, which gives the layout
// its words without a language table from a database.
report::Record englishRow(lang::Vocabulary v)
{
    report::Record r;
    for (const lang::VocabularyColumn &c : lang::vocabularyColumns(v))
        r.set(QString::fromLatin1(c.name), QString::fromLatin1(c.english));
    return r;
}

// The remainders of i switch optional fields on and off in different mixtures. Kid 0 has a second
// address, an apartment and a second day phone but no medical condition; Kid 1 has the condition
// and none of the others.
TEST_F(Report, LayoutPrintsTheRegistrantsOnLetterPages)
{
    QList<Fields> many;
    for (int i = 0; i < 14; ++i)
        many.append(registrant(QStringLiteral("Family%1").arg(i), QStringLiteral("Kid%1").arg(i),
                               {{"MEDCONDITION", i % 2 ? "Asthma, carries an inhaler at all times" : ""},
                                {"DOCTORNAME", "Dr Who"},
                                {"EMERCONTACT", "Grandma"},
                                {"EMERPHONE", "555-0111"},
                                {"EMAIL", "family@example.org"},
                                {"ADDR2", i % 3 ? "" : "22 Lake Rd"},
                                {"CITY2", "Lakeside"},
                                {"STATE2", "WI"},
                                {"ZIP2", "53001"},
                                {"SECADDR", i % 4 ? "" : "Apt 4"},
                                {"DAYP2", i % 3 ? "" : "555-0177"}}));
    ASSERT_TRUE(parse(many));
    // Puts one of the fourteen on file, so that the rendered pages show a name with the mark and
    // one without.
    const qint32 fam = account(1, "Family3", "Pat");
    athlete(fam, "Family3", "Kid3", "F");
    FillOnlineRegistrationReport(*club, *work, run);

    report::ReportData d;
    const db::ResultSet set = work->select("SELECT * FROM RATHINFO ORDER BY rowid");
    // The column index is built once and shared by all the records. Its keys are lower-cased field
    // names.
    auto columns = std::make_shared<report::Record::Columns>();
    for (int i = 0; i < set.columns.size(); ++i)
        columns->insert(set.columns.at(i).toLower(), i);
    for (const QVariantList &r : set.rows)
        d.rows.append(report::Record(columns, r));
    d.params.set("header1", "Riverside Swim Club");
    d.params.set("Title", kOnlineReportTitle);
    d.params.set("SortBy", OnlineReportSortBy());
    d.words = englishRow(lang::Vocabulary::Words);
    d.phrases = englishRow(lang::Vocabulary::Phrases);
    const report::Layout layout =
        report::readLayout(QDir(fixturePath("../../resources/reports")).filePath(kOnlineReportLayout + ".ztr"));
    const report::RenderedReport rendered = report::renderReport(layout, d);
    // When the variable names a directory the report is also written there as a PDF to look at;
    // the checks below do not depend on it.
    const QString out = qEnvironmentVariable("ZT_REPORT_PDF_DIR");
    if (!out.isEmpty())
        report::writePdf(rendered, QDir(out).filePath(kOnlineReportLayout + ".pdf"));
    ASSERT_GE(rendered.pages.size(), 2);
    QStringList texts;
    for (const report::Page &p : rendered.pages)
        texts += p.texts();
    EXPECT_TRUE(texts.contains("Online Team Registration Import"));
    EXPECT_TRUE(texts.contains("*Family0, Kid0"));
    EXPECT_TRUE(texts.contains("Family3, Kid3"));
    EXPECT_TRUE(texts.contains("Athletes: 14"));
}

} // namespace
} // namespace zt::test
