// The registration report and the application forms: the flags, titles and
// layout choice, which athletes a print takes, the single form printed with
// the values on the registration form, and the layouts rendered from the
// rows (written as PDF to $ZT_REPORT_PDF_DIR when set).
#include "registration/registration_report.h"
#include "registration/ui/registration_report_window.h"
#include "registration_form_fixture.h"
#include "shell/code_lists.h"
#include "shell/ui/pick_lists.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

namespace zt::test {
namespace {

using namespace zt::registration;

// The flags text is eight characters wide in each case. It opens with Y or N for upper, then D and
// three blanks, and ends with the batch padded to three digits, so batch 7 gives "ND   007". Batch
// 0 leaves the last three places blank instead of printing 000.
TEST(RegistrationReportText, FlagsTitlesAndLayouts)
{
    struct Case
    {
        bool upper;
        int batch;
        const char *flags;
    };
    const Case flags[] = {{false, 7, "ND   007"},
                          {false, 0, "ND      "},
                          {true, 12, "YD   012"},
                          {true, 0, "YD      "},
                          {false, 999, "ND   999"}};
    for (const Case &c : flags)
        EXPECT_EQ(RegistrationReportFlags(c.upper, c.batch), QString::fromLatin1(c.flags)) << c.flags;
    EXPECT_EQ(RegistrationReportTitle(false, 2012, 3), "Registration Report Year: 2012   Batch: 3");
    // Batch 0 stands for registrations not yet exported, so the title says that in place of a
    // batch number.
    EXPECT_EQ(RegistrationReportTitle(false, 2013, 0),
              "Registration Report Year: 2013     Registrations Not Yet Exported");
    // With the first argument true the title is that of the application form, and batch 3 does not
    // appear in it.
    EXPECT_EQ(RegistrationReportTitle(true, 2011, 3), "2011 ATHLETE REGISTRATION APPLICATION");

    // Year and flag decide together: 2011 gets its own layout only with true, while 2011 with
    // false and 2012 with true both fall back to the 2004 one.
    EXPECT_EQ(ApplicationFormLayout(2011, true), "ZTAthRegistrationForm");
    EXPECT_EQ(ApplicationFormLayout(2011, false), "ZTAthRegistrationForm2004");
    EXPECT_EQ(ApplicationFormLayout(2012, true), "ZTAthRegistrationForm2004");

    // Each position stands for one letter in the order N, R, C, D, so the second and fourth give
    // "RD".
    EXPECT_EQ(StatusLetters({false, true, false, true}), "RD");
    EXPECT_EQ(StatusLetters({true, true, true, true}), "NRCD");
    EXPECT_EQ(StatusLetters({}), "");
}

// The seven athletes differ in status, batch and activity, so each test can tell from the names
// taken which condition let a row in or kept it out.
class RegistrationReport : public RegistrationFormFixture
{
protected:
    void SetUp() override
    {
        RegistrationFormFixture::SetUp();
        openSystemAndReports();
        // The fees are stored from cents: 6500 becomes the 65.00 that the window test looks for on
        // the application form, beside the payee and the address line built from city, state and
        // zip.
        club->execute("UPDATE \"OPTIONS\" SET LSCFee = ?, LSCSeasonalFee = ?, RegPayTo = 'Oregon Swimming', "
                      "RegMailTo = 'Registration Office', RegAddr = '1 Pool Lane', RegCity = 'Salem', "
                      "RegState = 'OR', RegZip = '97301'",
                      {QVariant::fromValue(Money::fromCents(6500)), QVariant::fromValue(Money::fromCents(3000))});
        // clang-format off
        ada   = addAthlete("Ada",   {{"NRCDX_status", "N"}, {"batch_no", 0}, {"ethnic_choice", 36}, {"citizen_of", "USA"}});
        // Ben is given no batch number, yet the tests below expect him among the athletes of batch
        // 0.
        ben   = addAthlete("Ben",   {{"NRCDX_status", "R"}});
        cleo  = addAthlete("Cleo",  {{"NRCDX_status", "D"}, {"batch_no", 12}});
        dan   = addAthlete("Dan",   {{"NRCDX_status", "R"}, {"is_inactive", true}});
        eve   = addAthlete("Eve",   {{"NRCDX_status", "X"}});
        fay   = addAthlete("Fay",   {{"NRCDX_status", ""}});
        gus   = addAthlete("Gus",   {{"NRCDX_status", "C"}, {"batch_no", 12}});
        // clang-format on
        work = reports::gRptDB.get();
    }
    // Sorting by rowid, not by name, shows the rows in the order in which the fill wrote them.
    QStringList firstNames()
    {
        QStringList names;
        for (const QVariantList &r : work->select("SELECT FIRST FROM RATHINFO ORDER BY rowid").rows)
            names << r.first().toString();
        return names;
    }
    qint32 ada = 0, ben = 0, cleo = 0, dan = 0, eve = 0, fay = 0, gus = 0;
    db::Database *work = nullptr;
};

TEST_F(RegistrationReport, APrintTakesActiveAthletesOfTheBatchWithTheChosenStatuses)
{
    // Batch 0: not yet exported; only Renewals and Deletes ticked.
    EXPECT_TRUE(FillRegistrationRows(*club, *work, {}, "RD"));
    // Cleo has status D but is in batch 12, and Dan has status R but is inactive, so only Ben is
    // left. The names arrive in the print rows in capitals.
    EXPECT_EQ(firstNames(), QStringList({"BEN"}));
    EXPECT_TRUE(FillRegistrationRows(*club, *work, {}, "NRCD"));
    // Ben appears once although the previous fill took him too: a fill replaces the earlier rows.
    EXPECT_EQ(firstNames(), QStringList({"ADA", "BEN"})); // no inactive, no X, no blank status
    reports::ReportFilter batch12;
    batch12.batch = 12;
    EXPECT_TRUE(FillRegistrationRows(*club, *work, batch12, "NRCD"));
    EXPECT_EQ(firstNames(), QStringList({"CLEO", "GUS"}));
    // False means that nobody matched: batch 12 holds only a D and a C.
    EXPECT_FALSE(FillRegistrationRows(*club, *work, batch12, "N"));

    // One athlete is taken whatever its status, batch or activity.
    for (qint32 ath : {dan, eve, fay, cleo}) {
        EXPECT_TRUE(FillSingleAthleteRow(*club, *work, ath));
        EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM RATHINFO").toInt(), 1);
    }
    EXPECT_FALSE(FillSingleAthleteRow(*club, *work, 99999));
}

TEST_F(RegistrationReport, TheSingleFormPrintsTheValuesOnTheForm)
{
    // The row is first filled from the database. OverwriteFormRow then changes that same row, so
    // it has to exist by then.
    ASSERT_TRUE(FillSingleAthleteRow(*club, *work, ada));
    EXPECT_EQ(work->scalar("SELECT Ethnic FROM RATHINFO").toString(), "UR");
    RegistrationEntries e = EntriesOfRow(*ReadRegistrationRow(*club, ada), {QDate(2024, 2, 1), {}});
    // Clears the choices read from the stored row. Without this the letters of "UR" would be mixed
    // with those of the two flags set next.
    e.ethnic = {};
    e.ethnic[2] = e.ethnic[8] = true;
    // Index 4 lies past the four letters N, R, C and D and comes out as "X".
    e.status = 4;
    e.finaFed = true;
    e.finaCountry = "GBR";
    e.finaCompeted = true;
    // With the newsletter off, the RegEMail column is expected to be empty even though regEmail
    // holds an address.
    e.newsletter = false;
    e.regEmail = "not-printed@example.org";
    // A graduation year of "0" counts as none and is expected as an empty text.
    e.gradYear = "0";
    e.season = 2;
    OverwriteFormRow(*work, e);
    const db::ResultSet row = work->select("SELECT Ethnic, NRCD, FinaFed, FinaFedCntry, FINACompeted, RegEMail, "
                                           "HSGrad_Year, Seasonal, RegDate FROM RATHINFO");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.value(0, "Ethnic").toString(), "WQ");
    EXPECT_EQ(row.value(0, "NRCD").toString(), "X");
    EXPECT_EQ(row.value(0, "FinaFed").toInt(), 1);
    EXPECT_EQ(row.value(0, "FinaFedCntry").toString(), "GBR");
    EXPECT_EQ(row.value(0, "FINACompeted").toInt(), 1);
    EXPECT_EQ(row.value(0, "RegEMail").toString(), "");
    EXPECT_EQ(row.value(0, "HSGrad_Year").toString(), "");
    EXPECT_EQ(row.value(0, "Seasonal").toString(), "2");
    // The date is the one handed to EntriesOfRow above. The column holds text, so it is converted
    // back before comparing.
    EXPECT_EQ(db::dateFromText(row.value(0, "RegDate").toString()), QDate(2024, 2, 1));
    // Nothing of this reached the athlete row.
    EXPECT_EQ(field(ada, "NRCDX_status").toString(), "N");
}

TEST_F(RegistrationReport, TheWindowPrintsTheReportAndTheApplicationForms)
{
    LoadCodeLists(*club);
    joinTheOnlyFacility();
    frmRptRegistration window;
    // A fixed date keeps the 2024 in the titles below independent of the day the test runs.
    window.FormLoad(QDate(2024, 3, 10));
    auto *ok = window.findChild<QPushButton *>("SSCPrint_0");
    ASSERT_TRUE(ok);

    // No status ticked.
    for (int i = 0; i < 4; ++i)
        window.findChild<QCheckBox *>(ControlElementName("SSChkReg", i))->setChecked(false);
    // The answer is queued before the click, because the message is shown and answered while the
    // click is being handled.
    prompts.press(ui::Button::Ok);
    ok->click();
    EXPECT_EQ(prompts.shown().last().text, "You must select at least one Print Option.");
    for (int i = 0; i < 4; ++i)
        window.findChild<QCheckBox *>(ControlElementName("SSChkReg", i))->setChecked(true);

    // A batch nobody is in.
    window.findChild<QSpinBox *>("CSSpinBatch")->setValue(5);
    prompts.press(ui::Button::Ok);
    ok->click();
    EXPECT_EQ(prompts.shown().last().text, "No Athletes to Report.");

    // The report of batch 12.
    window.findChild<QSpinBox *>("CSSpinBatch")->setValue(12);
    ok->click();
    // A count of one also proves that neither refused click above opened a report.
    ASSERT_EQ(shown.size(), 1);
    QStringList t = texts(shown.last());
    EXPECT_TRUE(t.contains("Registration Report Year: 2024   Batch: 12")) << t.join('|').toStdString();
    // The list is searched for a whole text in capitals, the joined string for a part in mixed
    // case, so either way of printing the name passes.
    EXPECT_TRUE(t.contains("OKAFOR, CLEO") || t.join('|').contains("Okafor, Cleo")) << t.join('|').toStdString();
    // SortBy carries the flags text of the run: no capitals, batch 12.
    EXPECT_EQ(reports::gRptDB->scalar("SELECT SortBy FROM RPTWINSX").toString(), "ND   012");

    // Application forms of the registrations not yet exported: one page each.
    window.findChild<QSpinBox *>("CSSpinBatch")->setValue(0);
    // The same button now prints forms instead of the report, and the four status boxes are still
    // ticked from before.
    window.findChild<QCheckBox *>("SSChkRegApp")->setChecked(true);
    ok->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last().pages.size(), 2); // Ada and Ben
    t = texts(shown.last());
    EXPECT_TRUE(t.contains("2024 ATHLETE REGISTRATION APPLICATION")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("Oregon Swimming")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("65.00")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("Salem  OR  97301")) << t.join('|').toStdString();
    EXPECT_EQ(reports::gRptDB->scalar("SELECT SortBy FROM RPTWINSX").toString(), "ND      ");
}

// The application forms print in the order of the report of the same run,
// last name, first name and initial, whatever order the athletes were added in.
TEST_F(RegistrationReport, ApplicationFormsPrintInNameOrder)
{
    LoadCodeLists(*club);
    // X is none of the four statuses a print can choose. This must run before the new athletes are
    // added, since it changes every row in the table.
    club->execute("UPDATE athletezt SET NRCDX_status = 'X'"); // the fixture's athletes stay out
    const auto add = [&](const char *last, const char *first, const char *initial) {
        insert("athletezt",
               {{"family_no", familyNo},
                {"last_name", last},
                {"first_name", first},
                {"initial", initial},
                {"ath_sex", "M"},
                {"birth_date", QDate(2010, 1, 2)},
                {"NRCDX_status", "N"},
                {"batch_no", 0}});
    };
    // The order of adding differs from the name order on purpose. The two named Jack Evans differ
    // only in their initial and are added C before A, so the initial has to decide.
    add("Thomas", "Jack", "A");
    add("Evans", "James", "B");
    add("Evans", "Jack", "C");
    add("Evans", "Jack", "A");
    joinTheOnlyFacility();
    frmRptRegistration window;
    window.FormLoad(QDate(2024, 3, 10));
    window.findChild<QSpinBox *>("CSSpinBatch")->setValue(0);
    // Clicks print and returns one string per page of the newest output, its texts joined with a
    // bar that the pattern below relies on.
    const auto printed = [&] {
        window.findChild<QPushButton *>("SSCPrint_0")->click();
        QStringList order;
        for (const report::Page &page : shown.last().pages) {
            order << page.texts().join('|');
        }
        return order;
    };
    const QStringList report = printed();
    window.findChild<QCheckBox *>("SSChkRegApp")->setChecked(true);
    const QStringList forms = printed();
    QStringList names;
    // Each value is the text between the bar after its label and the next bar, and it may be
    // empty.
    static const QRegularExpression name("Last Name:\\|([^|]*)\\|First Name:\\|([^|]*)\\|MI:\\|([^|]*)\\|");
    for (const QString &form : forms) {
        const QRegularExpressionMatch m = name.match(form);
        // A page that does not match adds an empty name, so it fails the comparison instead of
        // being passed over.
        names << (m.hasMatch() ? m.captured(1) + ' ' + m.captured(2) + ' ' + m.captured(3) : QString());
    }
    EXPECT_EQ(names, (QStringList{"EVANS JACK A", "EVANS JACK C", "EVANS JAMES B", "THOMAS JACK A"}));
    ASSERT_EQ(report.size(), 1);
    const QString list = report.first();
    // "Evans, Jack" fits both athletes of that name, so the order of their initials is checked on
    // the forms alone.
    EXPECT_LT(list.indexOf("Evans, Jack"), list.indexOf("Evans, James")) << list.toStdString();
    EXPECT_LT(list.indexOf("Evans, James"), list.indexOf("Thomas, Jack")) << list.toStdString();
}

} // namespace
} // namespace zt::test
