// The System Preferences dialog: the default row of a new club database,
// the entry rules, the state and LSC list switches, saving and reloading,
// the captions copied to every athlete, the Cancel fix-ups and the menus
// that follow the saved sport.
#include "core/club_options.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "settings/system_prefs.h"
#include "settings/ui/system_prefs_dialog.h"
#include "settings_test_support.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zt::test {
namespace {

// Checks the entry rules twice over: first as a plain function on a SystemPrefs value, with no
// window or database, then through frmSystem with its boxes, focus and stored row. The dialog
// tests choose codes in the combos, press save or cancel, and compare the OPTIONS row, the globals
// and the workstation's code lists. Choosing a country or registration raises a box at once, so an
// answer is queued on prompter before such a choice. A refused or failed save must leave the
// dialog open with its entries.
TEST(SystemFieldsRules, FirstFailingRuleNamesItsControl)
{
    struct Case
    {
        int sport;
        const char *base, *reg, *lsc, *abbr, *name;
        const char *message; // empty when the entries pass
        const char *control;
    };
    // The rules run in a fixed order: base country, then registration, then the three USS fields,
    // whose gaps are joined in one message. In the third row the LSC and the name are blank but
    // BAY is given, so the text names two gaps and the control is the first of them, CSCboLSC.
    // Entries made only of blanks count as missing.
    const Case cases[] = {
        {0, " ", "USS", "PC", "BAY", "Bay", "You must select a Base Country.", "cboBaseCountry"},
        {0, "USA", "  ", "", "", "", "You must select a Team Registration.", "CSCboReg"},
        {0, "USA", "USS", " ", "BAY", " ",
         "For USS, you must select a Default LSC and enter a Default Team Abbreviation and enter a Default Team Name.",
         "CSCboLSC"},
        {0, "USA", "USS", "", "BAY", "Bay", "For USS, you must select a Default LSC.", "CSCboLSC"},
        {0, "USA", "USS", "PC", "  ", "Bay", "For USS, you must enter a Default Team Abbreviation.", "txtTeamAbbr"},
        {0, "USA", "USS", "PC", "BAY", " ", "For USS, you must enter a Default Team Name.", "txtTeamName"},
        {0, "USA", "UK", "", "", "", "", ""},
        {1, "USA", "USS", "", "", "", "", ""}, // diving: no registration rule
        {3, "CAN", "", "", "", "", "", ""},
    };
    for (const Case &c : cases) {
        settings::SystemPrefs p;
        p.sport = c.sport;
        p.baseCountry = c.base;
        p.regType = c.reg;
        p.lsc = c.lsc;
        p.teamAbbr = c.abbr;
        p.teamName = c.name;
        const auto problem = settings::SystemFieldsProblem(p);
        // Names the failing row by its expected message; for the rows that pass, the trace text is
        // empty.
        SCOPED_TRACE(c.message);
        if (*c.message) {
            // Must stop the test here, because the next lines dereference the optional.
            ASSERT_TRUE(problem.has_value());
            EXPECT_EQ(problem->message, QString::fromLatin1(c.message));
            EXPECT_EQ(problem->control, QString::fromLatin1(c.control));
        } else {
            EXPECT_FALSE(problem.has_value());
        }
    }
}

class SystemPreferences : public SettingsFixture
{
protected:
    // Replaces the previous dialog, so a second call in a test shows what a new window loads from
    // the database.
    void open()
    {
        dialog = std::make_unique<frmSystem>();
        showActive(dialog.get());
    }
    // A wrong name is reported but still returns null, which the callers dereference without a
    // check.
    template <class T> T *ctl(const QString &name)
    {
        T *w = dialog->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QComboBox *combo(const char *name) { return ctl<QComboBox>(QString::fromLatin1(name)); }
    QLineEdit *edit(const char *name) { return ctl<QLineEdit>(QString::fromLatin1(name)); }
    // Selects by stored code, not by caption, and triggers the dialog's reaction as a user's
    // choice would. Choosing the code already selected changes nothing and raises no box; a code
    // not in the list clears the selection.
    void choose(const char *comboName, const QString &code)
    {
        QComboBox *c = combo(comboName);
        c->setCurrentIndex(c->findData(code));
    }
    // Button 0 saves and button 1 cancels.
    void press(int button) { ctl<QPushButton>(QStringLiteral("SSComSave_%1").arg(button))->click(); }
    QString option(const char *field) { return cell(QStringLiteral("SELECT \"%1\" FROM OPTIONS").arg(field)); }
    // Reads the code lists from the workstation's database, which the dialog switches as soon as a
    // country or body is chosen, not on save.
    QStringList sysCodes(const char *table)
    {
        QStringList codes;
        for (const QVariantList &row : gSysDB->select(QStringLiteral("SELECT Code FROM %1").arg(table)).rows)
            codes << row.first().toString();
        return codes;
    }

    std::unique_ptr<frmSystem> dialog;
};

TEST_F(SystemPreferences, ANewDatabaseGainsTheDefaultRowAndNeedsABaseCountry)
{
    ASSERT_EQ(cell("SELECT COUNT(*) FROM OPTIONS"), "0");
    open();
    EXPECT_EQ(cell("SELECT COUNT(*) FROM OPTIONS"), "1");
    EXPECT_EQ(option("Language"), "English");
    EXPECT_EQ(option("ShowMI"), "1");
    EXPECT_EQ(option("FavSex"), "1");
    EXPECT_TRUE(ctl<QRadioButton>("optSport_0")->isChecked());
    // The new row's abbreviation shows as a single blank, not as empty text.
    EXPECT_EQ(edit("txtTeamAbbr")->text(), " ");
    EXPECT_EQ(combo("cboBaseCountry")->currentIndex(), -1);

    prompter.press(ui::Button::Ok);
    press(0);
    EXPECT_EQ(boxTexts(), QStringList{"You must select a Base Country."});
    EXPECT_TRUE(dialog->isVisible());
    // The focus lands on the control that the failed rule names.
    EXPECT_TRUE(combo("cboBaseCountry")->hasFocus());
}

TEST_F(SystemPreferences, ChoosingACountryOrBodySwitchesTheWorkstationLists)
{
    open();
    prompter.press(ui::Button::Ok);
    choose("cboBaseCountry", "CAN");
    EXPECT_EQ(boxTexts().last(), "State Codes set to CAN");
    EXPECT_TRUE(sysCodes("States").contains("ON"));
    EXPECT_TRUE(combo("CSCboState")->findData("ON") >= 0);

    prompter.press(ui::Button::Ok);
    choose("cboBaseCountry", "OTH");
    EXPECT_EQ(boxTexts().last(), "State Codes not available for OTH");
    // A country without a state list disables the combo but does not empty the States table.
    EXPECT_FALSE(combo("CSCboState")->isEnabled());

    prompter.press(ui::Button::Ok);
    choose("CSCboReg", "USS");
    EXPECT_EQ(boxTexts().last(),
              "LSC Codes set to USS.\rYou are required to choose a default LSC and enter a team "
              "abbreviation and team name.");
    prompter.press(ui::Button::Ok);
    choose("CSCboReg", "NZSF");
    EXPECT_EQ(boxTexts().last(), "LSC Codes set to NZSF");
    prompter.press(ui::Button::Ok);
    choose("CSCboReg", "UK");
    EXPECT_EQ(boxTexts().last(), "LSC Codes not available for UK");
    EXPECT_FALSE(combo("CSCboLSC")->isEnabled());
    prompter.press(ui::Button::Ok);
    // The blank registration is a real entry with an empty code, so the message ends right after
    // its last blank.
    choose("CSCboReg", "");
    EXPECT_EQ(boxTexts().last(), "LSC Codes not available for ");

    // Esc closes storing nothing; the switched lists stay switched.
    QTest::keyClick(combo("CSCboReg"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(option("base_country"), "<null>");
    // ON came with CAN and is still there: the later choice of OTH did not replace the list, and
    // Esc does not undo the switch.
    EXPECT_TRUE(sysCodes("States").contains("ON"));
}

TEST_F(SystemPreferences, SavedSettingsReachTheRowTheAthletesAndMemory)
{
    gDataDB->execute("INSERT INTO Family (acct_no) VALUES (1)");
    // Two athletes without captions, so the save has to copy the captions to more than one row.
    gDataDB->execute("INSERT INTO athletezt (family_no, last_name) VALUES (1, 'Ng'), (1, 'Ode')");
    open();
    prompter.press(ui::Button::Ok).press(ui::Button::Ok);
    choose("cboBaseCountry", "USA");
    choose("CSCboReg", "USS");
    // Takes the code from the freshly switched list instead of naming one; the assertion below
    // guards against having picked a blank entry.
    choose("CSCboLSC", combo("CSCboLSC")->itemData(1).toString());
    const QString lsc = combo("CSCboLSC")->currentData().toString();
    ASSERT_FALSE(lsc.isEmpty());
    edit("txtTeamAbbr")->setText("BAY");
    edit("txtTeamName")->setText("Bay Swim Club");
    // The trailing blank is deliberate: the city is stored with it, while the caption two lines
    // below loses the blanks on both sides.
    edit("txtDefaultCity")->setText("Bayside ");
    edit("txtCusPrompt_1")->setText("  Parent's Job ");
    edit("txtCusPrompt_2")->setText("   ");
    edit("txtCusPrompt_3")->setText("Shirt");
    press(0);
    EXPECT_FALSE(dialog->isVisible());

    EXPECT_EQ(option("base_country"), "USA");
    EXPECT_EQ(option("default_RegType"), "USS");
    EXPECT_EQ(option("default_LSC"), lsc);
    EXPECT_EQ(option("default_city"), "Bayside ");
    EXPECT_EQ(option("CusPrompt1"), "Parent's Job");
    // Blanks where the box showed nothing are no edit: the empty caption stays as stored.
    EXPECT_EQ(option("CusPrompt2"), "<null>");
    // Both athletes must match on three captions at once, including the untouched second one,
    // which has to stay Null and not become empty text. The doubled quote is SQL's way of writing
    // the apostrophe.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt WHERE CusPrompt1 = 'Parent''s Job' AND CusPrompt2 IS NULL "
                   "AND CusPrompt3 = 'Shirt'"),
              "2");
    EXPECT_EQ(gRegBody, "USS");
    EXPECT_EQ(gTeamAbbr, "BAY");
    EXPECT_EQ(gTeamName, "Bay Swim Club");
    EXPECT_EQ(gDefaultLSC, lsc);

    open();
    EXPECT_EQ(combo("cboBaseCountry")->currentData().toString(), "USA");
    EXPECT_EQ(combo("CSCboReg")->currentData().toString(), "USS");
    EXPECT_EQ(combo("CSCboLSC")->currentData().toString(), lsc);
    EXPECT_EQ(edit("txtCusPrompt_1")->text(), "Parent's Job");
    EXPECT_EQ(edit("txtDefaultCity")->text(), "Bayside ");
    EXPECT_EQ(edit("txtTeamAbbr")->text(), "BAY");
    EXPECT_EQ(edit("txtTeamName")->text(), "Bay Swim Club");
}

TEST_F(SystemPreferences, CancelStoresTheBaseCountryAndOtherRegistration)
{
    // Starts without a registration, the state in which Cancel falls back to OTH.
    gRegBody = "";
    open();
    prompter.press(ui::Button::Ok);
    choose("cboBaseCountry", "AUS");
    prompter.press(ui::Button::Ok);
    press(1);
    EXPECT_EQ(boxTexts().last(), "Warning: Cancel selected so default Registration set to OTHER.");
    EXPECT_FALSE(dialog->isVisible());
    // Cancel still stores the chosen country and the fallback registration in the row, but
    // gRegBody stays empty: only the row is changed here, not the copy in memory.
    EXPECT_EQ(option("base_country"), "AUS");
    EXPECT_EQ(option("default_RegType"), "OTH");
    EXPECT_EQ(gRegBody, "");
}

TEST_F(SystemPreferences, ASaveGonePastKeepsTheDialogAndItsEntriesAndAbandonCloses)
{
    // The country and registration satisfy the entry rules, so pressing save gets as far as the
    // UPDATE that the trigger then refuses.
    gDataDB->execute("INSERT INTO OPTIONS (base_country, default_RegType, Language, team_name) "
                     "VALUES ('USA', 'OTH', 'English', 'Old Name')");
    gDataDB->execute("CREATE TRIGGER refuse BEFORE UPDATE ON OPTIONS BEGIN SELECT RAISE(ABORT, 'locked'); END");
    open();
    edit("txtTeamName")->setText("New Name");
    prompter.press(ui::Button::Ignore);
    press(0);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog was not accepted. Rejected is also 0 in Qt, so it is the visibility check that
    // tells an open dialog from an abandoned one.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(edit("txtTeamName")->text(), "New Name");
    EXPECT_TRUE(ctl<QPushButton>("SSComSave_0")->isVisible());
    EXPECT_EQ(option("team_name"), "Old Name");

    // Once the table takes it again, the same entries are saved.
    gDataDB->execute("DROP TRIGGER refuse");
    // No answer is queued, because this save is expected to raise no box.
    press(0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(option("team_name"), "New Name");

    gDataDB->execute("CREATE TRIGGER refuse BEFORE UPDATE ON OPTIONS BEGIN SELECT RAISE(ABORT, 'locked'); END");
    open();
    edit("txtTeamName")->setText("Newer Name");
    // Ignore kept the dialog open with its entries; Abort on the same failure closes it as
    // rejected.
    prompter.press(ui::Button::Abort);
    press(0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// The LSC combo is first switched off by the body and then by the sport. Returning to swimming
// enables it again even though UK, the body still selected, has no LSC list.
TEST_F(SystemPreferences, ChoosingSwimmingAgainEnablesTheRegistrationAndLscCombos)
{
    open();
    prompter.press(ui::Button::Ok);
    choose("CSCboReg", "UK"); // a body without LSC list: the LSC combo goes off
    ASSERT_FALSE(combo("CSCboLSC")->isEnabled());
    ctl<QRadioButton>("optSport_1")->click();
    EXPECT_FALSE(combo("CSCboReg")->isEnabled());
    EXPECT_FALSE(combo("CSCboLSC")->isEnabled());
    ctl<QRadioButton>("optSport_0")->click();
    EXPECT_TRUE(ctl<QGroupBox>("fraSwimmingOnly")->isEnabled());
    EXPECT_TRUE(combo("CSCboReg")->isEnabled());
    EXPECT_TRUE(combo("CSCboLSC")->isEnabled());
}

TEST_F(SystemPreferences, TheAbbreviationIsUpperCaseAndShorterForOtherSports)
{
    open();
    // Sport 3 disables both the swimming and the team group; sport 2 brings the team group back.
    ctl<QRadioButton>("optSport_3")->click();
    EXPECT_FALSE(ctl<QGroupBox>("fraSwimmingOnly")->isEnabled());
    EXPECT_FALSE(ctl<QGroupBox>("fraTeam")->isEnabled());
    ctl<QRadioButton>("optSport_2")->click();
    EXPECT_TRUE(ctl<QGroupBox>("fraTeam")->isEnabled());
    QLineEdit *abbr = edit("txtTeamAbbr");
    abbr->setFocus();
    // The box starts with one blank, which would use up one of the permitted characters if it were
    // not overwritten.
    abbr->selectAll();
    QTest::keyClicks(abbr, "abcde");
    // Sport 2 allows four characters, so the fifth key is dropped and the rest are raised to upper
    // case.
    EXPECT_EQ(abbr->text(), "ABCD");
    // Sport 1 allows five: the text survives the switch, and one more key completes ABCDE.
    ctl<QRadioButton>("optSport_1")->click();
    QTest::keyClicks(abbr, "e");
    EXPECT_EQ(abbr->text(), "ABCDE");
}

TEST_F(SystemPreferences, EnterInAComboMovesOnAndSavesNothing)
{
    open();
    for (const char *name : {"cboBaseCountry", "CSCboReg"}) {
        QComboBox *c = combo(name);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << name;
        EXPECT_FALSE(c->hasFocus()) << name;
    }
    // Moving on must neither run the entry rules nor count as a choice, as either would have shown
    // a box.
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(option("base_country"), "<null>");
}

TEST_F(SystemPreferences, TheMenusFollowTheSavedSport)
{
    frmMDI window;
    // The dialog reaches the menus through this global pointer. The window is local to the test,
    // so the pointer is reset below before the window is destroyed.
    setMainWindow(&window);
    const CommandId commands[] = {CommandId::TeamRegistrationOnline, CommandId::ImportEntryFees};
    // Handlers that do nothing give both actions a command behind them; they are removed at the
    // end because the registry outlives the test.
    for (CommandId c : commands)
        commandRegistry().setHandler(c, [](const CommandContext &) {});
    gDataDB->execute("INSERT INTO OPTIONS (base_country, default_RegType, Language) VALUES ('USA', 'OTH', 'English')");

    open();
    ctl<QRadioButton>("optSport_1")->click();
    press(0);
    EXPECT_EQ(gSport, 1);
    EXPECT_FALSE(window.actionFor(CommandId::TeamRegistrationOnline)->isEnabled());
    EXPECT_FALSE(window.actionFor(CommandId::ImportEntryFees)->isEnabled());

    // This dialog loads the sport 1 just saved, so clicking optSport_0 is a real change and the
    // menus have to be enabled again by the second save.
    open();
    ctl<QRadioButton>("optSport_0")->click();
    press(0);
    EXPECT_EQ(option("default_sport"), "0");
    EXPECT_TRUE(window.actionFor(CommandId::TeamRegistrationOnline)->isEnabled());
    EXPECT_TRUE(window.actionFor(CommandId::ImportEntryFees)->isEnabled());

    setMainWindow(nullptr);
    for (CommandId c : commands)
        commandRegistry().clearHandler(c);
}

} // namespace
} // namespace zt::test
