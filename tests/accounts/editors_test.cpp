/*
 * Drives the account editor and the athlete editor as whole windows against the fixture's
 * database. A test stores its starting rows, sets the shared state the editors read (gCurAccount,
 * gCurAthlete, gRegBody), configures an editor through its setters, calls Form_Load() and then
 * shows it. Controls are found by object name, then filled and clicked, and the outcome is read
 * back from the boxes, from the recorded prompts and from the tables by SQL. Answers to message
 * boxes are queued before the action that raises them. Two tests also lock the database from
 * outside, once after a save and once while an editor loads.
 */
#include "accounts/ui/account_editor.h"
#include "accounts/ui/athlete_editor.h"
#include "accounts_fixture.h"
#include "core/connections.h"
#include "core/date_text.h"
#include "core/session_state.h"
#include "platform/ui/date_box.h"
#include "platform/ui/multi_column_combo.h"
#include "support/letter_case_names.h"
#include "support/other_workstation.h"
#include "support/user_typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace zt::test {
namespace {

// Form-filling shortcuts on top of the accounts fixture, which supplies the database, the prompts
// and the row helpers used below.
class EditorsTest : public AccountsTest
{
protected:
    // setText() replaces the whole text without key presses or a change of focus, so checks tied
    // to leaving a box do not run by themselves. Tests that need them call the matching
    // _LostFocus() method afterwards.
    static void type(QWidget &form, const char *name, const QString &text) { control(form, name)->setText(text); }
    // QPushButton::click() does nothing on a disabled button and does not move the focus, so the
    // box filled last is not left by it.
    static void click(QWidget &form, const char *name) { control<QPushButton>(form, name)->click(); }
};

// Uses real key events where the other tests mostly set texts directly, because the tab order
// itself is under test: a wrong order would put a name into another parent's box.
TEST_F(EditorsTest, KeyboardAloneTypesEachParentsNamesIntoTheirOwnBoxes)
{
    frmFamAddEdit add;
    add.setForEdit(false);
    add.setTitleForForm(QStringLiteral(" "));
    ASSERT_TRUE(add.Form_Load());
    add.show();
    // Key events go to QApplication::focusWidget(), which is null while no window of the program
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&add));
    // Tab from wherever the window puts the focus to the first box.
    for (int presses = 0; presses < 5 && !qobject_cast<QLineEdit *>(QApplication::focusWidget()); ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The rows stand in the expected tab order: father's last and first name, then mother's last
    // and first name.
    const struct
    {
        const char *box;
        const char *typed;
    } names[] = {{"txtLastNameMr_0", "Garcia"},
                 {"txtFirstNameMr_0", "Luis"},
                 {"txtLastNameMrs_0", "Lopez"},
                 {"txtFirstNameMrs_0", "Maria"}};
    // The typing follows the focus and never looks at n.box, so a box out of order receives the
    // wrong name.
    for (const auto &n : names) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(n.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Compared after all the typing is done, so that a later name landing in an earlier box is
    // noticed too.
    for (const auto &n : names)
        EXPECT_EQ(control(add, n.box)->text(), QString::fromLatin1(n.typed)) << n.box;

    // OK saves the account with each name in its own field.
    QTest::mouseClick(add.findChild<QPushButton *>(QStringLiteral("cmdSave_0")), Qt::LeftButton);
    // The query below has no WHERE clause and relies on there being exactly one account.
    ASSERT_EQ(count(QStringLiteral("Family")), 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT primary_lastname || '/' || primary_firstname1 || '/' || primary_lastname2 "
                                  "|| '/' || primary_firstname2 FROM \"Family\""))
                  .toString(),
              QStringLiteral("Garcia/Luis/Lopez/Maria"));
}

// One window adds an account, refuses two others and is cancelled; a second window then edits the
// account that was added. The steps build on each other, so the numbers 40, 41 and 42 run through
// the whole test.
TEST_F(EditorsTest, AddTwoAccountsThenEditOne)
{
    // The club's defaults must be in place before Form_Load(), which puts them into the boxes of a
    // new account.
    gDataDB->execute(QStringLiteral("DELETE FROM \"OPTIONS\""));
    gDataDB->execute(QStringLiteral("INSERT INTO \"OPTIONS\" (default_city, default_State) VALUES ('Salem', 'OR')"));
    // With 40 as the highest number in use, the editor proposes 41.
    addAccount(40, QStringLiteral("Lee"));
    frmFamAddEdit add;
    add.setForEdit(false);
    add.setTitleForForm(QStringLiteral(" "));
    ASSERT_TRUE(add.Form_Load());
    add.show();
    EXPECT_EQ(add.windowTitle(), QStringLiteral("Add New Account"));
    EXPECT_EQ(control(add, "txtAcctNo")->text(), QStringLiteral("41"));
    EXPECT_EQ(control(add, "txtCity_0")->text(), QStringLiteral("Salem"));
    // The default state is also put into the second address, not just the first.
    EXPECT_EQ(control<ui::MultiColumnCombo>(add, "CSCboState_1")->value(), QStringLiteral("OR"));
    EXPECT_EQ(control<ui::MultiColumnCombo>(add, "cboFacility_0")->value(), QStringLiteral("MAI")); // the only facility
    EXPECT_EQ(control(add, "txtEscrow")->text(), QStringLiteral("0.00"));

    // Refused: no father's last name; nothing written and the entries stay.
    type(add, "txtFirstNameMr_0", QStringLiteral("Luis"));
    // The answer is queued before the click, since the box is raised and answered while click() is
    // still running.
    prompts.press(ui::Button::Ok);
    click(add, "cmdSave_0");
    EXPECT_EQ(count(QStringLiteral("Family")), 1);
    EXPECT_EQ(control(add, "txtFirstNameMr_0")->text(), QStringLiteral("Luis"));

    // Typed in lower case on purpose: the name must be stored as typed, without being capitalised.
    type(add, "txtLastNameMr_0", QStringLiteral("garcia"));
    type(add, "txtEscrow", QStringLiteral("7.5"));
    control<QRadioButton>(add, "optPrimaryEmail_1")->setChecked(true);
    click(add, "cmdSave_0");
    // The save leaves the new family number in gCurAccount, and the queries below use it to find
    // the row.
    ASSERT_EQ(count(QStringLiteral("Family")), 2);
    EXPECT_EQ(
        cell(QStringLiteral("SELECT primary_lastname FROM \"Family\" WHERE family_no = ?"), {gCurAccount}).toString(),
        QStringLiteral("garcia"));
    // Money is stored as a whole number of ten-thousandths: 7.5 * 10000 = 75000.
    EXPECT_EQ(
        cell(QStringLiteral("SELECT entryfee_escrow FROM \"Family\" WHERE family_no = ?"), {gCurAccount}).toLongLong(),
        75000);
    EXPECT_EQ(cell(QStringLiteral("SELECT primary_city FROM \"Family\" WHERE family_no = ?"), {gCurAccount}).toString(),
              QStringLiteral("Salem"));
    // Choosing the button with index 1 is stored as the mother's e-mail being the one in use.
    EXPECT_EQ(cell(QStringLiteral("SELECT useprimarymother_email FROM \"Family\" WHERE family_no = ?"), {gCurAccount})
                  .toLongLong(),
              1);
    // Cleared for the next one: next number, empty city, the lists as they were.
    EXPECT_TRUE(add.isVisible());
    EXPECT_EQ(control(add, "txtAcctNo")->text(), QStringLiteral("42"));
    EXPECT_TRUE(control(add, "txtLastNameMr_0")->text().isEmpty());
    // The default city is filled in at loading and not again after a save, so Salem is gone here,
    // while the state list keeps OR.
    EXPECT_TRUE(control(add, "txtCity_0")->text().isEmpty());
    EXPECT_EQ(control<ui::MultiColumnCombo>(add, "CSCboState_0")->value(), QStringLiteral("OR"));

    // A number another account took is refused by the save itself.
    type(add, "txtLastNameMr_0", QStringLiteral("Kim"));
    // Number 40 belongs to Lee. The box is not left before the click, so the check made on leaving
    // it plays no part here.
    type(add, "txtAcctNo", QStringLiteral("40"));
    prompts.press(ui::Button::Ok);
    click(add, "cmdSave_0");
    // The message carries the next free number: 40 and 41 are taken, so it offers 42.
    EXPECT_EQ(shownTexts().last(), AccountNumberTakenMessage(42));
    EXPECT_EQ(count(QStringLiteral("Family")), 2);
    click(add, "cmdSave_1");
    EXPECT_FALSE(add.isVisible());

    // Edit the account just added: its values load, the swap moves the names, OK closes.
    const qint32 garcia =
        qint32(cell(QStringLiteral("SELECT family_no FROM \"Family\" WHERE acct_no = 41")).toLongLong());
    // In edit mode Form_Load() takes the account to load from gCurAccount, so this has to be set
    // first.
    gCurAccount = garcia;
    frmFamAddEdit edit;
    edit.setForEdit(true);
    edit.setTitleForForm(QStringLiteral("For Luis & Ana Garcia"));
    ASSERT_TRUE(edit.Form_Load());
    edit.show();
    // The ampersand of the title passed in is shown as the word "and".
    EXPECT_EQ(control<QLabel>(edit, "lblTitle")->text(), QStringLiteral("For Luis and Ana Garcia"));
    // The stored 75000 comes back as 7.50, with two decimals.
    EXPECT_EQ(control(edit, "txtEscrow")->text(), QStringLiteral("7.50"));
    EXPECT_EQ(control<QLabel>(edit, "lblParent_0")->text(), QStringLiteral("Father - Luis"));
    EXPECT_TRUE(control<QLabel>(edit, "lblStartDate")->text().startsWith(QStringLiteral("Account Start Date : ")));
    // The mother gets a last name and no first name, so the swap has an empty value to move as
    // well. Before it the pairs are garcia/Luis and Ruiz/empty; after it the father is Ruiz with
    // no first name and the mother is garcia/Luis.
    type(edit, "txtLastNameMrs_0", QStringLiteral("Ruiz"));
    click(edit, "cmdSwap");
    // The captions follow the first names, so the father's caption ends right after the dash once
    // his first name is empty.
    EXPECT_EQ(control<QLabel>(edit, "lblParent_2")->text(), QStringLiteral("Mother - Luis"));
    EXPECT_EQ(control<QLabel>(edit, "lblParent_0")->text(), QStringLiteral("Father - "));
    click(edit, "cmdSave_0");
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(cell(QStringLiteral("SELECT primary_lastname FROM \"Family\" WHERE family_no = ?"), {garcia}).toString(),
              QStringLiteral("Ruiz"));
    EXPECT_EQ(
        cell(QStringLiteral("SELECT primary_firstname2 FROM \"Family\" WHERE family_no = ?"), {garcia}).toString(),
        QStringLiteral("Luis"));
    // Still two rows: editing updates the account and adds none.
    EXPECT_EQ(count(QStringLiteral("Family")), 2);
}

// Another workstation takes the club right after an added account has
// landed, so the read of the next number is kept out. The account is there
// once, the one box says it was saved and under which number, and the
// window is cleared for the next account: Retry reads the number again and
// proposes it; Ignore and Abort leave the number box empty, and the number
// just saved typed into it is refused with a free number proposed.
TEST_F(EditorsTest, AnAddedAccountWhoseNextNumberIsKeptOutIsToldAsSaved)
{
    addAccount(40, QStringLiteral("Lee"));
    // The path is copied out first because reset() destroys the database object that it is read
    // from.
    const QString path = gDataDB->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    // A short wait makes the read that is kept out fail soon instead of holding up the test.
    gDataDB->setBusyTimeout(100);
    const struct
    {
        ui::Button answer;
        bool proposes; // the number box proposes the next number afterwards
    } cases[] = {{ui::Button::Retry, true}, {ui::Button::Ignore, false}, {ui::Button::Abort, false}};
    // Counts the accounts on file, Lee included, so 40 + saved is the next free number. In the
    // first pass 41 is typed; after the increment saved is 2, one Garcia is expected, the box must
    // name 41, and Retry must propose 42.
    int saved = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        frmFamAddEdit add;
        add.setForEdit(false);
        add.setTitleForForm(QStringLiteral(" "));
        ASSERT_TRUE(add.Form_Load());
        add.show();
        type(add, "txtLastNameMr_0", QStringLiteral("Garcia"));
        type(add, "txtAcctNo", QString::number(40 + saved));
        // Set up after Form_Load(), so the opening reads are not disturbed and the save's commit
        // is the first one it sees.
        std::optional<TakenAfterFirstCommit> other(std::in_place, *gDataDB);
        // The other workstation lets go as soon as the box comes up, whatever the answer, so a
        // Retry finds the club free.
        const PrompterWithHook hooked(prompts, [&] { other->letGo(); });
        prompts.press(c.answer);
        const qsizetype before = prompts.shown().size();
        click(add, "cmdSave_0");
        other.reset();
        ++saved;
        // Exactly one more Garcia per pass: a Retry must repeat the read of the number and not the
        // save.
        EXPECT_EQ(count(QStringLiteral("Family"), QStringLiteral("primary_lastname = 'Garcia'")), saved - 1);
        ASSERT_EQ(prompts.shown().size(), before + 1);
        const QString box = prompts.shown().last().text;
        // The source named is the clearing of the form, which shows that the failure came after
        // the account was written.
        EXPECT_TRUE(box.contains(QStringLiteral("Error Source: frmFamAddEdit.ClearForm\n"))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("The account was saved as account # %1;").arg(40 + saved - 1)))
            << box.toStdString();
        EXPECT_TRUE(add.isVisible());
        EXPECT_TRUE(control(add, "txtLastNameMr_0")->text().isEmpty()) << "the saved family is still in the boxes";
        EXPECT_EQ(control(add, "txtAcctNo")->text(), c.proposes ? QString::number(40 + saved) : QString());
        if (!c.proposes) {
            prompts.press(ui::Button::Ok);
            // The number just saved is now taken, so leaving the box must refuse it and offer the
            // one after it. In the second pass 42 is refused and 43 offered.
            type(add, "txtAcctNo", QString::number(40 + saved - 1));
            add.txtAcctNo_LostFocus();
            EXPECT_EQ(prompts.shown().last().text, AccountNumberTakenMessage(40 + saved));
        }
    }
}

// The editors read what they show before they are shown. With another
// workstation keeping every reader out as an editor opens: one box; after
// Ignore or Abort the opening says it did not land (the opener shows
// nothing); Retry, the other workstation gone, reads and fills the editor.
TEST_F(EditorsTest, AnEditorWhoseOpeningReadIsKeptOutAsksOnceAndOpensOnlyOnRetry)
{
    const qint32 fam = addAccount(40, QStringLiteral("Lee"));
    const qint32 ath =
        addAthlete(fam, QStringLiteral("Lee"), QStringLiteral("Amy"), QStringLiteral("K"), QStringLiteral("F"));
    const QString path = gDataDB->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    gDataDB->setBusyTimeout(100);
    gCurAccount = fam;
    gCurAthlete = ath;
    // Returns an opener for the given mode. The caller's pointer takes the editor before
    // Form_Load() runs, so the window still exists for the checks when loading fails.
    const auto account = [](bool forEdit) {
        return [forEdit](std::unique_ptr<QDialog> &shown) {
            auto *editor = new frmFamAddEdit;
            shown.reset(editor);
            editor->setForEdit(forEdit);
            editor->setTitleForForm(QStringLiteral(" "));
            return editor->Form_Load();
        };
    };
    // The same for athletes. The family number is captured by value and passed to the editor
    // together with the last name that a new athlete starts with.
    const auto athlete = [fam](bool forEdit) {
        return [forEdit, fam](std::unique_ptr<QDialog> &shown) {
            auto *editor = new frmFamAddEditAth;
            shown.reset(editor);
            editor->setForEdit(forEdit);
            editor->setFamilyNo(fam);
            editor->setFamilyLastName(QStringLiteral("Lee"));
            return editor->Form_Load();
        };
    };
    // One box per editor proves that the reading took place: 41 follows account 40, a new athlete
    // starts with the family's name Lee, and the edited rows show Lee and Amy as stored.
    const struct
    {
        const char *editor;
        std::function<bool(std::unique_ptr<QDialog> &)> open;
        const char *box;
        const char *shows; // what the box shows once read
    } editors[] = {
        {"account added", account(false), "txtAcctNo", "41"},
        {"account edited", account(true), "txtLastNameMr_0", "Lee"},
        {"athlete added", athlete(false), "txtLast", "Lee"},
        {"athlete edited", athlete(true), "txtFirst", "Amy"},
    };
    for (const auto &e : editors)
        for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
            SCOPED_TRACE(std::string(e.editor) + " answered " + std::to_string(int(answer)));
            std::unique_ptr<QDialog> editor;
            // Locked before the opener runs, so Form_Load() meets the lock. A fresh lock is made
            // for each answer.
            std::optional<OtherWorkstation> other(std::in_place, path, OtherWorkstation::KeepingReadersOut,
                                                  std::chrono::seconds(20));
            // The lock goes away for Retry alone; with Ignore and Abort it is still there after
            // the answer.
            const PrompterWithHook hooked(prompts, [&] {
                if (answer == ui::Button::Retry)
                    other->gone();
            });
            prompts.press(answer);
            const qsizetype before = prompts.shown().size();
            const bool opened = e.open(editor);
            other.reset();
            // The count must rise by exactly one, so a failed opening may not go on to further
            // reads that ask again.
            ASSERT_EQ(prompts.shown().size(), before + 1) << "one box for the opening";
            EXPECT_TRUE(prompts.shown().last().text.contains(QStringLiteral("Error Number: 3218")));
            EXPECT_EQ(opened, answer == ui::Button::Retry);
            // Form_Load() never shows the window, not even when it succeeds; that is left to the
            // caller.
            EXPECT_FALSE(editor->isVisible());
            if (opened) {
                EXPECT_EQ(control(*editor, e.box)->text(), QString::fromLatin1(e.shows));
            }
        }
}

// Calls the handlers for leaving a box directly, as setText() moves no focus. Account 5 is on
// file, so 5 is refused and 6 is offered.
TEST_F(EditorsTest, AccountNumberBoxChecksWhenLeft)
{
    addAccount(5, QStringLiteral("Lee"));
    frmFamAddEdit add;
    // setForEdit() is not called: an editor starts out in adding mode.
    ASSERT_TRUE(add.Form_Load());
    add.show();
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    // An empty box counts as number zero and gets the message for zero.
    type(add, "txtAcctNo", QString());
    add.txtAcctNo_LostFocus();
    type(add, "txtAcctNo", QStringLiteral("5"));
    add.txtAcctNo_LostFocus();
    EXPECT_EQ(shownTexts(), (QStringList{AccountNumberZeroMessage(), AccountNumberTakenMessage(6)}));
    // A third decimal of 5 does not round up here: 12.345 becomes 12.34.
    type(add, "txtEscrow", QStringLiteral("12.345"));
    add.txtEscrow_LostFocus();
    EXPECT_EQ(control(add, "txtEscrow")->text(), QStringLiteral("12.34"));
}

// Build ID upper-cases the typed names by the program's one rule, so that
// it gives an athlete the identifier the online import gives: Weiß ends in
// WEI*, as ß is no letter A-Z and does not become SS.
TEST_F(EditorsTest, BuildIdGivesTheIdentifierOfTheOnlineImport)
{
    // The registration body selects the layout of the identifier, here the one that begins with
    // month, day and year.
    gRegBody = QStringLiteral("USS");
    const qint32 fam = addAccount(1, QStringLiteral("Ross"));
    frmFamAddEditAth add;
    add.setForEdit(false);
    add.setFamilyNo(fam);
    add.setFamilyLastName(QStringLiteral("Ross"));
    add.setTitleForForm(QStringLiteral(" "));
    ASSERT_TRUE(add.Form_Load());
    add.show();
    TypeAsUser(*control(add, "txtFirst"), QStringLiteral("Amy"));
    // The expected identifiers in kCaseNames contain this birth date, so the two belong together.
    control<ui::DateBox>(add, "SSDBirth")->setDate(kCaseNameBirth);
    add.SSDBirth_LostFocus();
    // One window serves all the names, so each build must replace the identifier left by the name
    // before it.
    for (const CaseName &n : kCaseNames) {
        TypeAsUser(*control(add, "txtLast"), QString::fromUtf8(n.name));
        QTest::mouseClick(control<QPushButton>(add, "cmdBuildID"), Qt::LeftButton);
        EXPECT_EQ(control(add, "txtID")->text(), QString::fromUtf8(n.uss)) << n.name;
    }
    add.reject();
}

// Follows an athlete from a refused save through adding, clearing and a refused duplicate to an
// edit in a second window.
TEST_F(EditorsTest, AddAthletesThenEditOne)
{
    gRegBody = QStringLiteral("USS");
    const qint32 fam = addAccount(1, QStringLiteral("Ross"));
    frmFamAddEditAth add;
    add.setForEdit(false);
    add.setFamilyNo(fam);
    add.setFamilyLastName(QStringLiteral("Ross"));
    add.setTitleForForm(QStringLiteral("For Al & Bo Ross"));
    ASSERT_TRUE(add.Form_Load());
    add.show();
    EXPECT_EQ(add.windowTitle(), QStringLiteral("Add New Athlete"));
    EXPECT_EQ(control(add, "txtLast")->text(), QStringLiteral("Ross"));
    EXPECT_EQ(control<QLabel>(add, "lblTitle")->text(), QStringLiteral("For Al and Bo Ross"));
    EXPECT_TRUE(control<QPushButton>(add, "cmdBuildID")->isVisibleTo(&add));
    // The button depends on registrationForm() having been set;
    // RegistrationWhileAddingSavesOnceThenUpdates sets it and finds the button enabled.
    EXPECT_FALSE(control<QPushButton>(add, "cmdRegistration")->isEnabled()); // no registration form yet

    type(add, "txtFirst", QStringLiteral("Amy"));
    // A whole middle name is typed; the identifier and the initial column take its first letter,
    // and the edit further down must still show Kate.
    type(add, "txtInit", QStringLiteral("Kate"));
    control<ui::DateBox>(add, "SSDBirth")->setDate(QDate(2011, 3, 7));
    add.SSDBirth_LostFocus();
    // The expected age is worked out from today's date, so the test does not go stale with the
    // years.
    EXPECT_EQ(control(add, "txtAge")->text(), QString::number(AgeOnDate(QDate(2011, 3, 7), QDate::currentDate())));
    click(add, "cmdBuildID");
    // Made up of 030711 for 7 March 2011, AMY, the initial K and the first four letters of the
    // last name, ROSS.
    EXPECT_EQ(control(add, "txtID")->text(), QStringLiteral("030711AMYKROSS"));
    prompts.press(ui::Button::Ok);
    click(add, "cmdSave_0"); // no sex chosen
    EXPECT_EQ(shownTexts().last(), QStringLiteral("You must select the gender of the athlete."));
    control<QRadioButton>(add, "optSex_1")->setChecked(true);
    type(add, "txtAthPhone", QStringLiteral("555-1234"));
    click(add, "cmdSave_0");
    ASSERT_EQ(count(QStringLiteral("AthleteZT")), 1);
    // The save leaves the new athlete's number in gCurAthlete. It is kept in a local for the
    // queries and for the edit below.
    const qint32 amy = gCurAthlete;
    EXPECT_EQ(cell(QStringLiteral("SELECT reg_id FROM \"AthleteZT\" WHERE ath_no = ?"), {amy}).toString(),
              QStringLiteral("030711AMYKROSS"));
    EXPECT_EQ(cell(QStringLiteral("SELECT initial FROM \"AthleteZT\" WHERE ath_no = ?"), {amy}).toString(),
              QStringLiteral("K"));
    EXPECT_EQ(cell(QStringLiteral("SELECT family_no FROM \"AthleteZT\" WHERE ath_no = ?"), {amy}).toLongLong(), fam);

    // Cleared for the next athlete; sex and phone carry over.
    EXPECT_TRUE(add.isVisible());
    EXPECT_EQ(control(add, "txtLast")->text(), QStringLiteral("Ross"));
    EXPECT_TRUE(control(add, "txtFirst")->text().isEmpty());
    EXPECT_TRUE(control(add, "txtID")->text().isEmpty());
    EXPECT_TRUE(control<QRadioButton>(add, "optSex_1")->isChecked());
    EXPECT_EQ(control(add, "txtAthPhone")->text(), QStringLiteral("555-1234"));
    EXPECT_EQ(control<ui::DateBox>(add, "SSDateStartDate")->date(), QDate::currentDate());

    // The same athlete again is a duplicate name.
    type(add, "txtFirst", QStringLiteral("Amy"));
    // The initial alone is enough for a duplicate: K is refused although Kate was typed the first
    // time.
    type(add, "txtInit", QStringLiteral("K"));
    prompts.press(ui::Button::Ok);
    click(add, "cmdSave_0");
    EXPECT_EQ(shownTexts().last(),
              QStringLiteral("An Athlete with the same name is on file.  \rCannot add dupicate Athlete names."));
    EXPECT_EQ(count(QStringLiteral("AthleteZT")), 1);
    click(add, "cmdSave_1");

    // Edit: the middle name loads, a change is stored and OK closes.
    gDataDB->execute(QStringLiteral("UPDATE \"AthleteZT\" SET CusPrompt2 = '', CusValue2 = 'hidden' WHERE ath_no = ?"),
                     {amy});
    gCurAthlete = amy;
    frmFamAddEditAth edit;
    edit.setForEdit(true);
    edit.setFamilyNo(fam);
    ASSERT_TRUE(edit.Form_Load());
    edit.show();
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit Athlete Information"));
    EXPECT_EQ(control(edit, "txtInit")->text(), QStringLiteral("Kate"));
    EXPECT_EQ(control<ui::DateBox>(edit, "SSDBirth")->date(), QDate(2011, 3, 7));
    // The control names count from 0, so lblCustom_1 belongs to CusPrompt2, whose caption was just
    // emptied. Its value stays out of sight and its box is disabled.
    EXPECT_EQ(control<QLabel>(edit, "lblCustom_1")->text(), QStringLiteral("(field 2 not named)"));
    EXPECT_FALSE(control(edit, "txtCustom_1")->isEnabled());
    EXPECT_TRUE(control(edit, "txtCustom_1")->text().isEmpty());
    type(edit, "txtSchoolName", QStringLiteral("Lincoln"));
    click(edit, "cmdSave_0");
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(cell(QStringLiteral("SELECT school_name FROM \"AthleteZT\" WHERE ath_no = ?"), {amy}).toString(),
              QStringLiteral("Lincoln"));
    EXPECT_EQ(count(QStringLiteral("AthleteZT")), 1);
}

// The club names none of the three custom fields while the athlete's row still holds captions and
// values. Saving must leave these as they are, since the user can neither see nor change them.
TEST_F(EditorsTest, CustomValuesOfFieldsTheClubHasNotNamedSurviveTwoPlainSaves)
{
    const qint32 fam = addAccount(1, QStringLiteral("Ross"));
    const qint32 amy =
        addAthlete(fam, QStringLiteral("Ross"), QStringLiteral("Amy"), QStringLiteral("K"), QStringLiteral("F"));
    gDataDB->execute(QStringLiteral("DELETE FROM \"OPTIONS\""));
    gDataDB->execute(
        QStringLiteral("INSERT INTO \"OPTIONS\" (CusPrompt1, CusPrompt2, CusPrompt3) VALUES ('', '', '')"));
    // Covers captions that the club no longer has, and in the third field a value without a
    // caption.
    gDataDB->execute(QStringLiteral("UPDATE \"AthleteZT\" SET CusPrompt1 = 'Shirt', CusValue1 = 'M', "
                                    "CusPrompt2 = 'Parent Job', CusValue2 = 'Snacks', CusPrompt3 = '', "
                                    "CusValue3 = 'kept' WHERE ath_no = ?"),
                     {amy});
    // Joins the six columns into one text for a single comparison. In SQL a NULL in a joined text
    // makes the whole result NULL, so a save that turned an empty caption into NULL would be
    // noticed too.
    const QString sixFields = QStringLiteral(
        "SELECT CusPrompt1 || '|' || CusValue1 || '|' || CusPrompt2 || '|' || CusValue2 || '|' || CusPrompt3 || '|' "
        "|| CusValue3 FROM \"AthleteZT\" WHERE ath_no = ?");
    // OK, reopen, OK: nothing the user could neither see nor change is lost.
    for (int pass = 1; pass <= 2; ++pass) {
        // The second pass starts from what the first one wrote, which catches a loss that shows
        // only after reopening.
        gCurAthlete = amy;
        frmFamAddEditAth edit;
        edit.setForEdit(true);
        edit.setFamilyNo(fam);
        ASSERT_TRUE(edit.Form_Load());
        edit.show();
        click(edit, "cmdSave_0");
        EXPECT_FALSE(edit.isVisible());
        EXPECT_EQ(cell(sixFields, {amy}).toString(), QStringLiteral("Shirt|M|Parent Job|Snacks||kept")) << pass;
    }

    // A field the club names takes the club's name and the value as typed.
    gDataDB->execute(QStringLiteral("UPDATE \"OPTIONS\" SET CusPrompt1 = 'Size'"));
    gCurAthlete = amy;
    frmFamAddEditAth edit;
    edit.setForEdit(true);
    edit.setFamilyNo(fam);
    ASSERT_TRUE(edit.Form_Load());
    edit.show();
    ASSERT_TRUE(control(edit, "txtCustom_0")->isEnabled());
    type(edit, "txtCustom_0", QStringLiteral("L"));
    click(edit, "cmdSave_0");
    // Just the first field changes: Shirt|M becomes Size|L, and the two fields still without a
    // club name keep their stored contents.
    EXPECT_EQ(cell(sixFields, {amy}).toString(), QStringLiteral("Size|L|Parent Job|Snacks||kept"));
}

// Opening the registration form in the middle of adding needs a stored athlete, so the editor
// saves first. The OK that follows must update that row and not add a second one.
TEST_F(EditorsTest, RegistrationWhileAddingSavesOnceThenUpdates)
{
    gRegBody = QStringLiteral("USS");
    const qint32 fam = addAccount(1, QStringLiteral("Ross"));
    gDataDB->execute(
        QStringLiteral("UPDATE \"Family\" SET primary_address1 = '1 Main', primary_city = 'Salem', "
                       "primary_state = 'OR', primary_zip = '97301', primary_homephone = '555' WHERE family_no = ?"),
        {fam});
    int shownForms = 0;
    // A counter takes the place of the real form. It is set before the editor loads, because the
    // button is enabled only when there is a form to open.
    frmFamAddEditAth::registrationForm() = [&](QWidget *) { ++shownForms; };
    frmFamAddEditAth add;
    add.setFamilyNo(fam);
    add.setFamilyLastName(QStringLiteral("Ross"));
    ASSERT_TRUE(add.Form_Load());
    add.show();
    ASSERT_TRUE(control<QPushButton>(add, "cmdRegistration")->isEnabled());
    type(add, "txtFirst", QStringLiteral("Bo"));
    control<QRadioButton>(add, "optSex_0")->setChecked(true);
    click(add, "cmdRegistration");
    EXPECT_EQ(shownForms, 1);
    // After that save the window edits the stored row, yet it remembers that it is adding. This is
    // why the next OK clears the window for another athlete and does not close it, as it would in
    // a plain edit.
    EXPECT_TRUE(add.ForEdit());
    EXPECT_TRUE(add.AddingSession());
    type(add, "txtPref", QStringLiteral("Bobby"));
    click(add, "cmdSave_0"); // updates the same athlete and clears for the next one
    // The function is static and refers to the local shownForms, so it is taken back once the
    // clicks are done.
    frmFamAddEditAth::registrationForm() = nullptr;
    // One row that carries the preferred name typed after the first save: the second save was an
    // update.
    EXPECT_EQ(count(QStringLiteral("AthleteZT")), 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT pref_name FROM \"AthleteZT\"")).toString(), QStringLiteral("Bobby"));
    EXPECT_TRUE(add.isVisible());
    // Back in adding mode, so the next OK stores a new athlete and leaves Bo's row alone.
    EXPECT_FALSE(add.ForEdit());
}

} // namespace
} // namespace zt::test
