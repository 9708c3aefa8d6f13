// The log-in dialog driven by its controls: preselection from the marks,
// the password test, the single-user refusals and the closing paths.
#include "shell/ui/login_dialog.h"

#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/prompt/scripted_prompter.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt;
using ui::Button;

namespace {

// Drives the log-in dialog through its buttons, boxes and keys and reads the outcome from its
// public fields. A test edits the array of password and mark lines first and then calls open(),
// because the dialog loads the array when it is first shown. Refusals appear as messages in the
// scripted prompter, whose answers are queued before OK is pressed. Global state is reset before
// and after each test, since the dialog depends on the computer name and can clear the database
// path.
class LogInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        // A mark is an X followed by a computer name, so this name decides whether a marked slot
        // counts as ours or as in use elsewhere.
        gComputerName = QStringLiteral("DESK1");
        gDBPath = QStringLiteral("/data/MyTeam.zdb");
        lines = DefaultPasswordArray();
    }
    void TearDown() override { resetGlobals(); }

    // Shows the dialog over `lines` (loading runs on the first show).
    void open()
    {
        // Both fields have to be set before show(), which loads them into the controls.
        dlg.CurrentDatabase = QStringLiteral("/data/MyTeam.zdb");
        dlg.PassWordArray = lines;
        dlg.show();
    }
    template <class T> T *child(const QString &name)
    {
        T *w = dlg.findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QRadioButton *slot(int i) { return child<QRadioButton>(QStringLiteral("OptUserName_%1").arg(i)); }
    QRadioButton *method(int m) { return child<QRadioButton>(QStringLiteral("optOpenDatabaseMethod_%1").arg(m)); }
    PasswordBox *box(int i) { return child<PasswordBox>(QStringLiteral("txtPassword_%1").arg(i)); }
    QString label(const char *name, int i) { return child<QLabel>(QStringLiteral("%1_%2").arg(name).arg(i))->text(); }
    void ok() { QTest::mouseClick(child<QPushButton>(QStringLiteral("cmdOk")), Qt::LeftButton); }
    // Empty when nothing was shown, so a missing message fails the comparison instead of reading
    // from an empty list.
    QString lastMessage() { return prompts.shown().isEmpty() ? QString() : prompts.shown().last().text; }

    PasswordArray lines;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    // Declared last and so destroyed first, while the prompter is still in place.
    frmLogIn dlg;
};

TEST_F(LogInTest, FreeDatabaseOpensSingleUserAsAdminOnEnter)
{
    open();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Log-In to:  /data/MyTeam.zdb"));
    EXPECT_TRUE(method(0)->isChecked());
    EXPECT_TRUE(slot(0)->isChecked());
    // No password is set in the default array, so Enter in the empty box is accepted as OK.
    QTest::keyClick(box(0), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.OPenDataBaseMethod, 0);
    EXPECT_EQ(dlg.UserRow, 0);
    EXPECT_EQ(dlg.UserName, QStringLiteral("Admin"));
    // -1 means that no old mark of this computer was found.
    EXPECT_EQ(dlg.BadUser, -1);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(LogInTest, SlotInUseElsewhereIsShownAndCannotBeChosen)
{
    // OFFICE2 is not this computer, so the slot counts as taken and its name is shown without the
    // leading X.
    lines[markLine(3)] = QStringLiteral("XOFFICE2");
    open();
    EXPECT_EQ(label("lblLoggedOn", 3), QStringLiteral("X"));
    EXPECT_EQ(label("lblComputerName", 3).trimmed(), QStringLiteral("OFFICE2"));
    EXPECT_EQ(label("lblLoggedOn", 4), QString());
    EXPECT_FALSE(slot(3)->isEnabled());
    // A user elsewhere rules out single-user mode, so multi-user is preselected and the choice of
    // slot is left open.
    EXPECT_TRUE(method(1)->isChecked());
    for (int i = 0; i < kUserSlots; ++i)
        EXPECT_FALSE(slot(i)->isChecked()) << i;

    prompts.press(Button::Ok);
    ok();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("Please select a User Name by clicking a radio button next to an available User Name."));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(LogInTest, RightPasswordInAnyCaseOpensMultiUser)
{
    // Scrambling takes the slot number as well, so it must be the same slot as the line the
    // password is stored in.
    lines[passwordLine(4)] = ScramblePassword(QStringLiteral("AB12"), 4);
    open();
    slot(4)->click();
    EXPECT_TRUE(slot(4)->isChecked());
    EXPECT_TRUE(method(1)->isChecked()); // a staff slot means multi-user
    // The box stores letters in upper case, which is why ab12 matches AB12.
    QTest::keyClicks(box(4), QStringLiteral("ab12"));
    EXPECT_EQ(box(4)->typed(), QStringLiteral("AB12"));
    EXPECT_FALSE(box(4)->text().contains(QStringLiteral("AB12"), Qt::CaseInsensitive));
    ok();
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.OPenDataBaseMethod, 1);
    EXPECT_EQ(dlg.UserRow, 4);
    EXPECT_EQ(dlg.UserName, QStringLiteral("Staff 4"));
}

TEST_F(LogInTest, BoxShowsNeitherThePasswordNorItsLength)
{
    open();
    QTest::keyClicks(box(0), QStringLiteral("ab"));
    const QString shortMask = box(0)->text();
    // Clears the box, so the second mask stands for ten letters alone and can be compared with the
    // one for two.
    box(0)->wipe();
    QTest::keyClicks(box(0), QStringLiteral("abcdefghij"));
    EXPECT_FALSE(shortMask.isEmpty());
    EXPECT_EQ(box(0)->text(), shortMask);
    // None of these four characters is accepted. Had the trailing space been stored, Backspace
    // would have removed it and left the J; instead it removes the J.
    QTest::keyClicks(box(0), QStringLiteral("-!? "));
    QTest::keyClick(box(0), Qt::Key_Backspace);
    EXPECT_EQ(box(0)->typed(), QStringLiteral("ABCDEFGHI"));
}

TEST_F(LogInTest, KeysInAnUnselectedSlotsBoxChangeNothing)
{
    open();
    // Slot 0 is preselected, so box 2 belongs to a slot that is not chosen and must ignore typing.
    QTest::keyClicks(box(2), QStringLiteral("abc"));
    EXPECT_EQ(box(2)->typed(), QString());
    EXPECT_EQ(box(2)->text(), QString());
}

TEST_F(LogInTest, WrongPasswordIsWipedAndNotAdopted)
{
    lines[passwordLine(0)] = ScramblePassword(QStringLiteral("BOSS"), 0);
    open();
    // BOSS1 differs from BOSS by one trailing character, so a comparison of the beginning alone
    // would wrongly accept it.
    QTest::keyClicks(box(0), QStringLiteral("boss1"));
    prompts.press(Button::Ok);
    ok();
    EXPECT_EQ(lastMessage(), QStringLiteral("Invalid password, please re-enter."));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(box(0)->typed(), QString());
    EXPECT_EQ(box(0)->text(), QString());

    // Giving up: the dialog closes without a database, still naming the failed slot.
    method(2)->click();
    ok();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.OPenDataBaseMethod, 2);
    EXPECT_EQ(dlg.UserRow, 0);
    // The name tells this ending from closing the window at once, where UserRow is also 0 but
    // UserName stays empty.
    EXPECT_EQ(dlg.UserName, QStringLiteral("Admin"));
    EXPECT_EQ(gDBPath, QString());
}

TEST_F(LogInTest, OnlyAdminMayOpenSingleUser)
{
    open();
    slot(5)->click();
    EXPECT_TRUE(method(1)->isChecked());
    // Choosing slot 5 switched to multi-user, so single-user has to be picked again to provoke the
    // refusal.
    method(0)->click();
    prompts.press(Button::Ok);
    ok();
    EXPECT_EQ(lastMessage(), QStringLiteral("Only Admin can open in Single-User mode."));
    EXPECT_TRUE(method(1)->isChecked());
    EXPECT_TRUE(dlg.isVisible());
    // The refusal has already switched the method back, so a second OK goes through with no
    // further answer queued.
    ok();
    EXPECT_EQ(dlg.OPenDataBaseMethod, 1);
    EXPECT_EQ(dlg.UserRow, 5);
}

TEST_F(LogInTest, SingleUserRefusedWhileAnotherSlotIsMarked)
{
    lines[markLine(7)] = QStringLiteral("XOFFICE2");
    open();
    // Admin is chosen so that the refusal can come only from the mark on slot 7 and not from the
    // rule about Admin.
    slot(0)->click();
    method(0)->click();
    prompts.press(Button::Ok);
    ok();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("There is already another user logged on to /data/MyTeam.zdb.\n"
                             "Single-User mode is not possible at this time."));
    EXPECT_TRUE(method(1)->isChecked());
    EXPECT_TRUE(dlg.isVisible());
    // Multi-user is now selected, and another user's mark does not prevent that.
    ok();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.OPenDataBaseMethod, 1);
    EXPECT_EQ(dlg.UserRow, 0);
}

TEST_F(LogInTest, OldMarksOfThisComputerAreReportedAsBadUser)
{
    struct Case
    {
        QList<int> marked;
        int chosen;
        int badUser;
    };
    // A leftover mark is reported unless its slot is the one chosen: slot 2 marked and Admin
    // chosen gives 2, while choosing slot 2 itself gives -1. With slots 1 and 4 both marked, the
    // later one, 4, is reported.
    const Case cases[] = {
        {{2}, 0, 2},
        {{2}, 2, -1},
        {{1, 4}, 0, 4},
    };
    for (const Case &c : cases) {
        // Loading happens on the first show, so each case needs a dialog of its own.
        frmLogIn d;
        PasswordArray a = DefaultPasswordArray();
        for (int m : c.marked)
            a[markLine(m)] = QStringLiteral("XDESK1");
        d.PassWordArray = a;
        d.show();
        for (int m : c.marked) {
            // The mark carries this computer's name, so the slot stays available and is not shown
            // as logged on.
            EXPECT_TRUE(d.findChild<QRadioButton *>(QStringLiteral("OptUserName_%1").arg(m))->isEnabled());
            EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("lblLoggedOn_%1").arg(m))->text(), QString());
        }
        EXPECT_TRUE(d.findChild<QRadioButton *>(QStringLiteral("optOpenDatabaseMethod_0"))->isChecked());
        d.findChild<QRadioButton *>(QStringLiteral("OptUserName_%1").arg(c.chosen))->click();
        d.cmdOk_Click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.BadUser, c.badUser) << "chosen " << c.chosen;
    }
}

TEST_F(LogInTest, ClosingTheWindowMeansDoNotOpen)
{
    open();
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    // Closing gives the same method as choosing not to open, and the database path is cleared with
    // it.
    EXPECT_EQ(dlg.OPenDataBaseMethod, 2);
    EXPECT_EQ(dlg.UserName, QString());
    EXPECT_EQ(dlg.UserRow, 0);
    EXPECT_EQ(gDBPath, QString());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(LogInTest, EscInThePasswordBoxClosesAsTheCloseButtonDoes)
{
    open();
    // The key goes to the password box first, which must let Esc through to the dialog.
    box(0)->setFocus();
    QTest::keyClick(box(0), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.OPenDataBaseMethod, 2);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(LogInTest, ChoiceSetsTheMainWindowsModeSwitch)
{
    // Declared before the dialog that takes it as parent, so it outlives the dialog.
    frmMDI mdi;
    frmLogIn d(&mdi);
    d.PassWordArray = lines;
    d.show();
    d.findChild<QRadioButton *>(QStringLiteral("OptUserName_1"))->click();
    d.cmdOk_Click();
    ASSERT_EQ(d.OPenDataBaseMethod, 1);
    // The menu offers the opposite of the current mode, so opening multi-user makes it name
    // single-user.
    EXPECT_EQ(mdi.actionFor(CommandId::SwitchUserMode)->text(), QStringLiteral("Open in &Single-User Mode"));
}

} // namespace
