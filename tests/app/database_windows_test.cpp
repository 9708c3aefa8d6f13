// The account browser and the group code list are open while the club
// database is closed by each road that closes it: File > Open / New, a
// recent database, the mode switch, Repair/Compact and a cancelled log-in.
// Neither may outlive the connection it reads through (the sanitizer build
// runs these tests to catch a read of freed memory on the next repaint).
#include "core/connections.h"
#include "core/session_state.h"
#include "treasurer_fixture.h"

#include "accounts/ui/account_browser.h"
#include "accounts/ui/browser_grids.h"
#include "platform/db/database.h"
#include "shell/ui/connection.h"
#include "shell/ui/database_windows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace zt::test {
namespace {

using ui::Button;

class DatabaseWindowsOnClose : public TreasurerTest
{
protected:
    // A club database made through File > Open / New, logged in as Admin,
    // its system preferences saved.
    void newClub(const QString &name)
    {
        prompts.choose(dataFolder() + QLatin1Char('/') + name);
        logInAs(0);
        saveSystemPreferences();
        trigger("mnuFile_0");
    }

    // The browser with an account in it, and the group code list beside it.
    void openDatabaseWindows()
    {
        // In the facility the browser shows first.
        gDataDB->execute(
            QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, facility_abbr) "
                           "VALUES (1, ?, ?, (SELECT pool_abbr FROM PoolCodes ORDER BY pool_abbr LIMIT 1))"),
            {QStringLiteral("Marsh"), QStringLiteral("Ada")});
        trigger("mnuFamily");
        ASSERT_NE(frmFamily::instance(), nullptr);
        frmFamily::instance()->GetFamilies(false);
        ASSERT_GE(frmFamily::instance()->familyModel().rowCount(), 1);
        trigger("mnuCodes");
        ASSERT_EQ(OpenDatabaseWindowCount(), 2);
        QApplication::processEvents();
    }

    static bool groupListOpen()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmCodes") && w->isVisible())
                return true;
        return false;
    }

    // Nothing of the old connection is left on screen, and the frame repaints.
    void expectDatabaseWindowsClosed()
    {
        EXPECT_EQ(frmFamily::instance(), nullptr);
        EXPECT_FALSE(groupListOpen());
        EXPECT_EQ(OpenDatabaseWindowCount(), 0);
        EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty()
                    || !window->mdiArea()->subWindowList().first()->widget());
        window->repaint();
        QApplication::processEvents();
    }
};

TEST_F(DatabaseWindowsOnClose, OpenNewAnotherClubClosesThemAndTheNextBrowserShowsTheNewClub)
{
    startWithNewClub();
    openDatabaseWindows();
    newClub(QStringLiteral("Second Club"));
    ASSERT_TRUE(gDBOpen);
    EXPECT_TRUE(gDBPath.endsWith(QStringLiteral("Second Club.zdb")));
    expectDatabaseWindowsClosed();

    trigger("mnuFamily");
    ASSERT_NE(frmFamily::instance(), nullptr);
    frmFamily::instance()->GetFamilies(false);
    EXPECT_EQ(frmFamily::instance()->familyModel().rowCount(), 0) << "the first club's account is not shown";
}

TEST_F(DatabaseWindowsOnClose, RecentDatabaseClosesThem)
{
    const QString first = startWithNewClub();
    newClub(QStringLiteral("Second Club"));
    openDatabaseWindows();
    ASSERT_EQ(window->RecentDatabase(1), first);
    logInAs(0);
    trigger("mnuLastFile_1");
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, first);
    expectDatabaseWindowsClosed();
}

TEST_F(DatabaseWindowsOnClose, ModeSwitchClosesThem)
{
    startWithNewClub();
    openDatabaseWindows();
    prompts.press(Button::Yes); // "Open current database in shared Multi-User mode ?"
    trigger("mnuFile_17");
    ASSERT_TRUE(gDBOpen);
    EXPECT_FALSE(gSingleUser);
    expectDatabaseWindowsClosed();
}

TEST_F(DatabaseWindowsOnClose, RepairCompactClosesThem)
{
    startWithNewClub();
    openDatabaseWindows();
    prompts.press(Button::Yes); // "You should do a backup ..."
    prompts.press(Button::Ok);  // "Database Optimization Completed."
    trigger("mnuFile_6");
    ASSERT_TRUE(gDBOpen);
    expectDatabaseWindowsClosed();
}

TEST_F(DatabaseWindowsOnClose, CancelledLogInClosesThem)
{
    const QString first = startWithNewClub();
    newClub(QStringLiteral("Second Club"));
    openDatabaseWindows();
    prompts.choose(first);
    modals.on(QStringLiteral("frmLogIn"), [](QWidget &d) { static_cast<QDialog &>(d).reject(); });
    trigger("mnuFile_0");
    EXPECT_FALSE(gDBOpen);
    EXPECT_EQ(gDataDB, nullptr);
    expectDatabaseWindowsClosed();
}

} // namespace
} // namespace zt::test
