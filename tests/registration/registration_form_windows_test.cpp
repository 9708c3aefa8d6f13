// The registration windows driven as a user drives them: the form opened
// from the athlete editor's Registration button with its e-mail choice,
// print and save; the form's refusals and ways out; the registration report
// from the Reports menu; and the registration preferences.
#include "accounts/ui/athlete_editor.h"
#include "core/session_state.h"
#include "platform/ui/date_box.h"
#include "registration/ui/registration_form_commands.h"
#include "registration/ui/registration_form_dialog.h"
#include "registration/ui/registration_prefs_dialog.h"
#include "registration_form_fixture.h"
#include "shell/code_lists.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "support/modal_script.h"
#include "support/screen_shot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace zt::test {
namespace {

template <class T = QWidget> T *control(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_TRUE(c) << name.toStdString();
    return c;
}
template <class T = QWidget> T *control(QWidget &w, const char *name, int index)
{
    return control<T>(w, ControlElementName(QString::fromLatin1(name), index));
}

class RegistrationFormWindows : public RegistrationFormFixture
{
protected:
    void SetUp() override
    {
        RegistrationFormFixture::SetUp();
        openSystemAndReports();
        gRegBody = "USS";
        gSport = 0;
        gUserLevel = 1;
        LoadCodeLists(*club);
        RegisterRegistrationFormCommands();
    }
    void TearDown() override
    {
        frmFamAddEditAth::registrationForm() = nullptr;
        RegistrationFormFixture::TearDown();
    }
    ModalScript modals;
};

TEST_F(RegistrationFormWindows, RegistersAnAthleteFromTheEditorAndPrintsTheReport)
{
    const qint32 ath = addAthlete("Ada", {{"batch_no", 4}, {"NRCDX_status", "N"}, {"citizen_of", "USA"}});
    bool sawForm = false;
    modals.then([&](QDialog &d) {
        ASSERT_EQ(d.objectName(), "frmRegis");
        sawForm = true;
        EXPECT_EQ(d.windowTitle(), "Athlete Registration");
        EXPECT_EQ(control<QLabel>(d, "lblAthlete")->text().trimmed(), "Okafor, Ada");
        EXPECT_EQ(control<QLabel>(d, "lblBatch")->text(), "4");
        EXPECT_EQ(control<QComboBox>(d, "CSCboCountry")->currentText().left(3), "USA");
        control<QRadioButton>(d, "SSOStatus", 1)->click(); // Renewal: a change
        control<QCheckBox>(d, "SSCEthnic", 6)->click();
        control<QCheckBox>(d, "SSCEthnic", 3)->click();
        // Ticking the newsletter box with no address offers the stored ones;
        // the change made before it no longer counts once the choice closes.
        modals.then([](QDialog &choice) {
            ASSERT_EQ(choice.objectName(), "frmUSSEmail");
            control<QRadioButton>(choice, "optEmail", 2)->click();
            control<QPushButton>(choice, "cmdSave", 0)->click();
        });
        control<QCheckBox>(d, "chkNewsletter")->click();
        EXPECT_EQ(control<QLineEdit>(d, "txtRegEmail")->text(), "mother@example.org");
        EXPECT_TRUE(control<QLineEdit>(d, "txtRegEmail")->isEnabled());
        control<QPushButton>(d, "cmdPrint")->click();
        prompts.press(ui::Button::Yes); // "Renew Registration batch to 0 ..."
        control<QPushButton>(d, "cmdSave", 0)->click();
        EXPECT_FALSE(d.isVisible());
    });

    // A member of the club's facility: the editor saves the athlete before
    // the form opens, and an athlete without a facility is refused there.
    joinTheOnlyFacility();
    gCurAthlete = ath;
    frmFamAddEditAth editor;
    editor.setForEdit(true);
    editor.setFamilyNo(familyNo);
    ASSERT_TRUE(editor.Form_Load());
    editor.show();
    auto *registration = control<QPushButton>(editor, "cmdRegistration");
    ASSERT_TRUE(registration->isEnabled());
    registration->click();
    ASSERT_TRUE(sawForm);
    EXPECT_EQ(modals.pending(), 0);

    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().last().text, "Renew Registration batch to 0 to be included on the next Export");
    EXPECT_EQ(field(ath, "NRCDX_status").toString(), "R");
    EXPECT_EQ(field(ath, "ethnic_choice").toInt(), 36);
    EXPECT_EQ(field(ath, "USSNewsLetter").toInt(), 1);
    EXPECT_EQ(field(ath, "RegEMail").toString(), "mother@example.org");
    EXPECT_EQ(field(ath, "batch_no").toInt(), 0);

    // The print showed the form's values before they were saved.
    ASSERT_EQ(shown.size(), 1);
    const QStringList form = texts(shown.first());
    EXPECT_TRUE(form.contains("mother@example.org")) << form.join('|').toStdString();
    EXPECT_TRUE(form.contains("OKAFOR")) << form.join('|').toStdString();

    // The registration report from the Reports menu lists her as a renewal.
    joinTheOnlyFacility();
    modals.then([](QDialog &d) {
        ASSERT_EQ(d.objectName(), "frmRptRegistration");
        control<QPushButton>(d, "SSCPrint", 0)->click();
        control<QPushButton>(d, "SSCPrint", 1)->click();
    });
    runCommand(CommandId::ReportAthleteRegistration);
    ASSERT_EQ(shown.size(), 2);
    const QStringList report = texts(shown.last());
    EXPECT_TRUE(report.filter("Registrations Not Yet Exported").size() == 1) << report.join('|').toStdString();
    EXPECT_TRUE(report.contains("R")) << report.join('|').toStdString();
    EXPECT_TRUE(report.contains("UR")) << report.join('|').toStdString();
}

TEST_F(RegistrationFormWindows, RefusalsAndWaysOutLeaveTheRowAsItWas)
{
    // A citizenship code the country list does not hold is kept as it is.
    const qint32 ath =
        addAthlete("Ben", {{"batch_no", 2}, {"NRCDX_status", "R"}, {"HSGrad_Year", 0}, {"citizen_of", "ZZZ"}});
    const auto status = [&] { return field(ath, "NRCDX_status").toString(); };

    // Three ethnicity boxes, then "Yes" for a federation without one, then Esc.
    modals.then([&](QDialog &d) {
        EXPECT_TRUE(control<QLineEdit>(d, "txtYear")->text().isEmpty());
        control<QRadioButton>(d, "SSOStatus", 3)->click();
        for (int box : {2, 4, 7})
            control<QCheckBox>(d, "SSCEthnic", box)->click();
        prompts.press(ui::Button::Ok);
        control<QPushButton>(d, "cmdSave", 0)->click();
        EXPECT_EQ(prompts.shown().last().text, "You are only allowed a maximum of 2 ethnicity codes.");
        control<QCheckBox>(d, "SSCEthnic", 7)->click();
        control<QRadioButton>(d, "SSOFina", 1)->click();
        prompts.press(ui::Button::Ok);
        control<QPushButton>(d, "cmdPrint")->click();
        EXPECT_TRUE(prompts.shown().last().text.startsWith("You have selected Yes for another Fina Federation."));
        prompts.press(ui::Button::Ok);
        control<QPushButton>(d, "cmdSave", 0)->click();
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    OpenRegistrationForm(nullptr, ath);
    EXPECT_EQ(status(), "R");
    EXPECT_TRUE(shown.isEmpty());

    // Alt+C closes; Alt+Shift+C does not.
    modals.then([&](QDialog &d) {
        control<QRadioButton>(d, "SSOStatus", 2)->click();
        QTest::keyClick(&d, Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_C, Qt::AltModifier);
        EXPECT_FALSE(d.isVisible());
    });
    // The account browser's Athlete Registration opens the form on its current athlete.
    CommandContext browser;
    browser.athlete = ath;
    runCommand(CommandId::AthleteRegistration, browser);
    EXPECT_EQ(gCurAthlete, ath);
    EXPECT_EQ(status(), "R");

    // Cancel in the e-mail choice takes no address; the newsletter check then refuses OK.
    modals.then([&](QDialog &d) {
        modals.then([](QDialog &choice) {
            control<QRadioButton>(choice, "optEmail", 2)->click();
            control<QPushButton>(choice, "cmdSave", 1)->click();
        });
        control<QCheckBox>(d, "chkNewsletter")->click();
        EXPECT_TRUE(control<QLineEdit>(d, "txtRegEmail")->text().isEmpty());
        prompts.press(ui::Button::Ok);
        control<QPushButton>(d, "cmdSave", 0)->click();
        EXPECT_EQ(prompts.shown().last().text,
                  "You must either supply an Email address for the USA Swimming "
                  "Newsletter or uncheck the Newsletter box.");
        // Clearing the box keeps what was typed, and OK saves it; an unchanged
        // form asks about the batch, and No leaves it.
        control<QLineEdit>(d, "txtRegEmail")->setText("typed@example.org");
        control<QCheckBox>(d, "chkNewsletter")->click();
        EXPECT_FALSE(control<QLineEdit>(d, "txtRegEmail")->isEnabled());
        prompts.press(ui::Button::No);
        control<QPushButton>(d, "cmdSave", 0)->click();
        EXPECT_FALSE(d.isVisible());
    });
    OpenRegistrationForm(nullptr, ath);
    EXPECT_EQ(field(ath, "RegEMail").toString(), "typed@example.org");
    EXPECT_EQ(field(ath, "USSNewsLetter").toInt(), 0);
    EXPECT_EQ(field(ath, "batch_no").toInt(), 2);
    EXPECT_EQ(field(ath, "citizen_of").toString(), "ZZZ");

    // A graduation year out of range is refused as the box is left.
    modals.then([&](QDialog &d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto *year = control<QLineEdit>(d, "txtYear");
        year->setFocus();
        QTest::keyClicks(year, "1979x");
        EXPECT_EQ(year->text(), "1979");
        prompts.press(ui::Button::Ok);
        control<QRadioButton>(d, "SSOSeason", 1)->setFocus();
        EXPECT_EQ(prompts.shown().last().text, "Year of high school graduation is not valid");
        d.reject();
    });
    OpenRegistrationForm(nullptr, ath);

    // An athlete that is not there: the message, and no form.
    prompts.press(ui::Button::Ok);
    OpenRegistrationForm(nullptr, 99999);
    EXPECT_EQ(prompts.shown().last().text, "Athlete not found");
    EXPECT_EQ(modals.pending(), 0);
}

TEST_F(RegistrationFormWindows, PreferencesShowAndStoreTheSettingsRow)
{
    club->execute("UPDATE \"OPTIONS\" SET RegState = NULL, default_State = 'FL', LSCFee = NULL, LSCSeasonalFee = NULL");
    modals.then([&](QDialog &d) {
        ASSERT_EQ(d.objectName(), "frmSysRegistration");
        EXPECT_EQ(control<QComboBox>(d, "CSCboState")->currentText().left(2), "FL");
        EXPECT_EQ(control<QLineEdit>(d, "MaskEdLSCFee")->text(), "0.00");
        EXPECT_TRUE(control<ui::DateBox>(d, "SSDRegistration")->text().isEmpty());
        EXPECT_EQ(control<QLineEdit>(d, "txtCity")->maxLength(), 20);
        EXPECT_EQ(control<QLineEdit>(d, "txtZIP")->maxLength(), 10);
        control<QLineEdit>(d, "MaskEdLSCFee")->setText("72.50");
        control<QLineEdit>(d, "txtPayTo")->setText("Oregon Swimming ");
        control<ui::DateBox>(d, "SSDRegistration")->setDate(QDate(2024, 9, 1));
        control<QPushButton>(d, "cmdSave", 0)->click();
        EXPECT_FALSE(d.isVisible());
    });
    runCommand(CommandId::RegistrationPreferences);
    EXPECT_EQ(option("RegState").toString(), "FL");
    EXPECT_EQ(Money::fromRaw(option("LSCFee").toLongLong()), Money::fromCents(7250));
    EXPECT_EQ(Money::fromRaw(option("LSCSeasonalFee").toLongLong()), Money());
    EXPECT_EQ(option("RegPayTo").toString(), "Oregon Swimming ");
    EXPECT_EQ(db::dateFromText(option("RegDate").toString()), QDate(2024, 9, 1));

    // Cancel stores nothing; a cleared date keeps the stored one.
    modals.then([&](QDialog &d) {
        EXPECT_EQ(control<QLineEdit>(d, "MaskEdLSCFee")->text(), "72.50");
        control<QLineEdit>(d, "txtCity")->setText("Salem");
        control<QPushButton>(d, "cmdSave", 1)->click();
    });
    runCommand(CommandId::RegistrationPreferences);
    EXPECT_TRUE(option("RegCity").toString().isEmpty());
    modals.then([&](QDialog &d) {
        control<ui::DateBox>(d, "SSDRegistration")->setDate(QDate());
        control<QPushButton>(d, "cmdSave", 0)->click();
    });
    runCommand(CommandId::RegistrationPreferences);
    EXPECT_EQ(db::dateFromText(option("RegDate").toString()), QDate(2024, 9, 1));

    // A report-only user is turned away.
    gUserLevel = 3;
    prompts.press(ui::Button::Ok);
    runCommand(CommandId::RegistrationPreferences);
    EXPECT_EQ(prompts.shown().last().text, "Access Denied to Report Only Users");

    // A table without its row gets one.
    gUserLevel = 1;
    club->execute("DELETE FROM \"OPTIONS\"");
    modals.then([&](QDialog &d) {
        EXPECT_EQ(control<QComboBox>(d, "CSCboState")->currentIndex() <= 0, true);
        control<QLineEdit>(d, "txtCity")->setText("Bend");
        control<QPushButton>(d, "cmdSave", 0)->click();
    });
    runCommand(CommandId::RegistrationPreferences);
    EXPECT_EQ(option("RegCity").toString(), "Bend");
}

// A date the box cannot read is refused by Enter in the box and by a click
// on OK or Save alike: the window stays open with the box's message and
// nothing is stored; a readable date typed and ended with Enter is taken,
// and OK saves it (Enter presses no button of these windows).
TEST_F(RegistrationFormWindows, UnreadableDatesAreRefusedOnEnterAndOnSave)
{
    club->execute("UPDATE \"OPTIONS\" SET RegDate = '2024-09-01'");
    const qint32 ath = addAthlete("Ben", {{"batch_no", 2}, {"NRCDX_status", "R"}, {"reg_date", QDate(2023, 9, 1)}});
    const auto enterDate = [&](QDialog &d, const char *text) {
        auto *box = d.findChild<ui::DateBox *>(); // the window's one date box
        ASSERT_TRUE(box);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const auto lastSaid = [&] { return prompts.shown().isEmpty() ? QString() : prompts.shown().last().text; };
    const auto refusesEveryWay = [&](QDialog &d, QPushButton *save) {
        for (const char *typed : {"14/05/2010", "02/30/2010"}) {
            SCOPED_TRACE(typed);
            prompts.press(ui::Button::Ok);
            enterDate(d, typed);
            ASSERT_TRUE(d.isVisible()) << "Enter closed the window";
            ShootScreen(d, d.objectName() + QStringLiteral("-refused-") + QString::fromLatin1(typed).replace('/', '-'));
            EXPECT_TRUE(lastSaid().contains("is not a valid date")) << lastSaid().toStdString();
            prompts.press(ui::Button::Ok);
            save->click();
            ASSERT_TRUE(d.isVisible()) << "a click on the button closed the window";
            EXPECT_TRUE(lastSaid().contains("is not a valid date")) << lastSaid().toStdString();
        }
    };

    modals.then([&](QDialog &d) {
        ASSERT_EQ(d.objectName(), "frmSysRegistration");
        refusesEveryWay(d, control<QPushButton>(d, "cmdSave", 0));
        enterDate(d, "05/14/2010");
        ASSERT_TRUE(d.isVisible()) << "Enter closed the window";
        QTest::mouseClick(control<QPushButton>(d, "cmdSave", 0), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    runCommand(CommandId::RegistrationPreferences);
    EXPECT_EQ(db::dateFromText(option("RegDate").toString()), QDate(2010, 5, 14));

    modals.then([&](QDialog &d) {
        ASSERT_EQ(d.objectName(), "frmRegis");
        refusesEveryWay(d, control<QPushButton>(d, "cmdSave", 0));
        prompts.press(ui::Button::Ok);
        control<QPushButton>(d, "cmdPrint")->click();
        EXPECT_TRUE(lastSaid().contains("is not a valid date"));
        EXPECT_TRUE(shown.isEmpty()) << "printed";
        EXPECT_EQ(field(ath, "reg_date").toDate(), QDate(2023, 9, 1));
        prompts.press(ui::Button::No); // "Renew Registration batch to 0 ...?"
        enterDate(d, "05/15/2010");
        ASSERT_TRUE(d.isVisible()) << "Enter closed the window";
        QTest::mouseClick(control<QPushButton>(d, "cmdSave", 0), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    OpenRegistrationForm(nullptr, ath);
    EXPECT_EQ(field(ath, "reg_date").toDate(), QDate(2010, 5, 15));
    EXPECT_EQ(modals.pending(), 0);
}

} // namespace
} // namespace zt::test
