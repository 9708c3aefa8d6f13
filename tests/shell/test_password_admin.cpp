// Password administration and the user summary, driven by their controls
// over a password file in a temporary folder.
#include "shell/ui/password_admin.h"

#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/prompt/scripted_prompter.h"
#include "shell/ui/login_dialog.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt;
using ui::Button;

namespace {

// Runs the two password windows offscreen of any real user: each test prepares the password file,
// queues answers for the prompter, builds a window and works its boxes. Results are then read from
// three places: the labels and boxes, the messages the prompter recorded, and the file itself.
// Marks and globals must be set before the window is constructed, and answers queued before the
// step that raises a message. Slots run from 0, so slot 3 is "Staff 3" and slot 7 is "Report 2".
class PasswordAdminTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come first, as the lines below fill in the globals that a reset would clear.
        resetGlobals();
        gDBPath = dir.file(QStringLiteral("MyTeam.zdb"));
        gComputerName = QStringLiteral("DESK1");
        gUserRow = 0;
        gUserLevel = 1;
        // PasswordFilePath swaps the last three characters, so MyTeam.zdb gives MyTeam.pxx in the
        // same folder.
        pxx = PasswordFilePath(gDBPath);
        ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    }
    void TearDown() override { resetGlobals(); }

    template <class T> static T *child(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value;
        // the message names the control that was not found.
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    PasswordBox *box(QWidget &w, const char *name, int i)
    {
        return child<PasswordBox>(w, QStringLiteral("%1_%2").arg(name).arg(i));
    }
    // Chooses slot i, types both texts and leaves the confirmation box.
    void enter(frmLogInAdminPassWords &w, int i, const QString &pw, const QString &confirm)
    {
        child<QRadioButton>(w, QStringLiteral("OptUserName_%1").arg(i))->click();
        QTest::keyClicks(box(w, "txtPassword", i), pw);
        box(w, "txtConfirm", i)->setFocus();
        QTest::keyClicks(box(w, "txtConfirm", i), confirm);
        // Taking the focus off the confirmation box is what starts the comparison and its message;
        // cmdOk is only a place for the focus to go and is not clicked.
        child<QPushButton>(w, QStringLiteral("cmdOk"))->setFocus(Qt::TabFocusReason);
    }
    // Shows the window and makes it the active one, so that focus moves
    // between its boxes as they do for a user.
    static void showActive(QWidget &w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Reads the file anew on each call, so a test sees what is stored now and not what a window
    // holds.
    QString line(int slot) { return ReadPasswordFile(pxx)[passwordLine(slot)]; }

    test::TempDir dir;
    QString pxx;
    ui::ScriptedPrompter prompts;
    // Declared after prompts, so it is destroyed first and does not outlive the prompter it refers
    // to.
    ui::ScopedPrompter scoped{prompts};
};

TEST_F(PasswordAdminTest, SlotsInUseElsewhereAreLockedAndOwnRowIsRed)
{
    // Slot 0 carries this computer's own name and must stay usable; slot 2 carries another's and
    // must be locked.
    ASSERT_TRUE(MarkLoggedOn(pxx, 0, QStringLiteral("DESK1")));
    ASSERT_TRUE(MarkLoggedOn(pxx, 2, QStringLiteral("OFFICE2")));
    frmLogInAdminPassWords w;
    showActive(w);
    EXPECT_EQ(child<QLabel>(w, "lblLoggedOn_2")->text(), QStringLiteral("X"));
    // MarkComputerName pads to 15 characters, OFFICE2 with eight blanks, hence the trimming here.
    EXPECT_EQ(child<QLabel>(w, "lblComputerName_2")->text().trimmed(), QStringLiteral("OFFICE2"));
    EXPECT_FALSE(child<QRadioButton>(w, "OptUserName_2")->isEnabled());
    EXPECT_FALSE(box(w, "txtPassword", 2)->isEnabled());
    EXPECT_FALSE(box(w, "txtConfirm", 2)->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(w, "OptUserName_0")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(w, "OptUserName_0")->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(child<QLabel>(w, "lblComputerName_0")->text().trimmed(), QStringLiteral("DESK1"));
}

TEST_F(PasswordAdminTest, ConfirmedPasswordIsStoredWithoutRegardToCase)
{
    ASSERT_TRUE(MarkLoggedOn(pxx, 6, QStringLiteral("OFFICE2")));
    frmLogInAdminPassWords w;
    showActive(w);
    prompts.press(Button::Ok);
    enter(w, 3, QStringLiteral("swim"), QStringLiteral("SWIM"));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("User:  Staff 3\n\nNew password confirmed."));
    // A stored line has a fresh salt each time, so it can't be compared with an expected text;
    // PasswordMatches needs the slot as well, since the line is bound to it.
    EXPECT_TRUE(PasswordMatches(QStringLiteral("SWIM"), 3, line(3)));
    // The file was re-read before the write: the other workstation's mark stays.
    EXPECT_EQ(ReadPasswordFile(pxx)[markLine(6)], QStringLiteral("XOFFICE2"));
    EXPECT_EQ(box(w, "txtPassword", 3)->typed(), QString());
    EXPECT_EQ(box(w, "txtConfirm", 3)->typed(), QString());
}

TEST_F(PasswordAdminTest, DifferentTextsAreNeverStored)
{
    // An earlier password makes an unwanted write visible: the line would no longer match OLD.
    ASSERT_TRUE(StorePasswordLine(pxx, 1, ScramblePassword(QStringLiteral("OLD"), 1)));
    frmLogInAdminPassWords w;
    showActive(w);
    prompts.press(Button::Ok);
    enter(w, 1, QStringLiteral("abc1"), QStringLiteral("abc2"));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text,
              QStringLiteral("User:  Staff 1\n\nNew password NOT confirmed. Please re-enter."));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("OLD"), 1, line(1)));
    EXPECT_EQ(box(w, "txtPassword", 1)->typed(), QString());
}

TEST_F(PasswordAdminTest, BackspaceInTheConfirmationShortensOnlyIt)
{
    frmLogInAdminPassWords w;
    showActive(w);
    prompts.press(Button::Ok);
    // Done step by step instead of through enter(), because the Backspace has to arrive before the
    // focus leaves the confirmation box.
    child<QRadioButton>(w, "OptUserName_4")->click();
    QTest::keyClicks(box(w, "txtPassword", 4), QStringLiteral("ab"));
    box(w, "txtConfirm", 4)->setFocus();
    QTest::keyClicks(box(w, "txtConfirm", 4), QStringLiteral("abc"));
    // Takes "abc" back to "ab", which then agrees with the first box.
    QTest::keyClick(box(w, "txtConfirm", 4), Qt::Key_Backspace);
    EXPECT_EQ(box(w, "txtPassword", 4)->typed(), QStringLiteral("AB"));
    child<QPushButton>(w, "cmdOk")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("User:  Staff 4\n\nNew password confirmed."));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("AB"), 4, line(4)));
}

TEST_F(PasswordAdminTest, BlankPasswordOnlyAfterYes)
{
    ASSERT_TRUE(StorePasswordLine(pxx, 7, ScramblePassword(QStringLiteral("OLD"), 7)));
    frmLogInAdminPassWords w;
    showActive(w);
    // Answers are used in order: No for the first enter() below, Yes for the second.
    prompts.press(Button::No).press(Button::Yes);
    enter(w, 7, {}, {});
    EXPECT_EQ(prompts.shown()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(prompts.shown()[0].text,
              QStringLiteral("User:  Report 2\n\nNo Password has been entered.\n"
                             "Remove previous password and make new password blank ?"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("OLD"), 7, line(7)));
    enter(w, 7, {}, {});
    // A blank password is kept as an empty line, not as a scrambled one.
    EXPECT_EQ(line(7), QString());
    EXPECT_EQ(prompts.shown().size(), 2);
}

TEST_F(PasswordAdminTest, LeavingAnUnchosenSlotsBoxAsksNothing)
{
    frmLogInAdminPassWords w;
    showActive(w);
    // Slot 5's button is not clicked first, and no answer is queued because no message may appear.
    box(w, "txtConfirm", 5)->setFocus();
    child<QPushButton>(w, "cmdOk")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(PasswordAdminTest, MissingFileClosesEitherWindow)
{
    ASSERT_TRUE(QFile::remove(pxx));
    // One answer for each window, as both report the missing file.
    prompts.press(Button::Ok).press(Button::Ok);
    frmLogInAdminPassWords admin;
    admin.show();
    frmLogInPasswords summary;
    summary.show();
    // Lets pending events run, so that a close still waiting in the queue has happened before
    // visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(admin.isVisible());
    EXPECT_FALSE(summary.isVisible());
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[1].text, QStringLiteral("User File not accessable !"));
    // Unlike LoadPasswordFile, which creates a missing file, these windows must not leave a new
    // one behind.
    EXPECT_FALSE(QFile::exists(pxx));
}

TEST_F(PasswordAdminTest, SummaryShowsMarksCaptionsAndOwnRowInRed)
{
    ASSERT_TRUE(MarkLoggedOn(pxx, 4, QStringLiteral("OFFICE2")));
    ASSERT_TRUE(MarkLoggedOn(pxx, 7, QStringLiteral("DESK1")));
    // Replaces the slot 0 user from SetUp; level 3 is the one that belongs to slot 7.
    gUserRow = 7;
    gUserLevel = 3;
    frmLogInPasswords w;
    w.show();
    EXPECT_EQ(child<QLabel>(w, "lblComputerName_4")->text().trimmed(), QStringLiteral("OFFICE2"));
    EXPECT_EQ(child<QLabel>(w, "lblLoggedOn_3")->text(), QString());
    EXPECT_EQ(child<QLabel>(w, "lblUserName_4")->text(), QStringLiteral("Coach 4"));
    EXPECT_EQ(child<QLabel>(w, "lblRestrictions_7")->text(), QStringLiteral("Reports and Labels Only"));
    EXPECT_TRUE(child<QLabel>(w, "lblUserName_7")->styleSheet().contains(QStringLiteral("red")));
    // Slot 4 is marked too, but by another user: a mark alone does not turn a row red.
    EXPECT_FALSE(child<QLabel>(w, "lblUserName_4")->styleSheet().contains(QStringLiteral("red")));
}

} // namespace
