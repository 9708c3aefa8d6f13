// The club database connection: opening, recognising, refusing, the
// repair question, closing, and the switch between single-user and
// multi-user mode.
#include "connection_fixture.h"
#include "core/club_options.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "support/queued_input.h"

#include "shell/password_file.h"
#include "shell/ui/main_window.h"

#include <QAction>

namespace zt::test {
namespace {

using ui::Button;

// Opens, refuses, closes and re-modes club databases on real files, with the answers to message
// boxes queued beforehand. A test puts a path in gDBPath and, where it matters, a mode in
// gSingleUser, queues its button presses, then calls OpenLocalDB or SwitchUserMode. The outcome is
// read from the shared globals, the window caption, the recorded prompts and whether the file can
// still be locked. Presses have to be queued before the call that shows the box, in the order the
// boxes appear. The mode switch tests build on the same fixture and add the password file that
// lists who is logged on.
class OpenLocalDBTest : public ConnectionTest
{
protected:
    void SetUp() override
    {
        ConnectionTest::SetUp();
        // The window has to exist and be registered before a test opens anything, because the
        // tests read the captions that opening and closing put on it.
        window = std::make_unique<frmMDI>();
        setMainWindow(window.get());
    }
    void TearDown() override
    {
        // The base fixture is torn down while the window still exists; setMainWindow was given a
        // bare pointer, so the window goes last.
        ConnectionTest::TearDown();
        window.reset();
    }
    std::unique_ptr<frmMDI> window;
};

TEST_F(OpenLocalDBTest, OpensAClubDatabaseAndShowsItsPath)
{
    gDBPath = makeClub(QStringLiteral("Sharks.zdb"));
    ASSERT_TRUE(OpenLocalDB());
    EXPECT_TRUE(gDBOpen);
    // Stops the test here on a null connection, since the cache check below dereferences it.
    ASSERT_TRUE(gDataDB);
    EXPECT_EQ(gDBShortName, "Sharks");
    EXPECT_EQ(gDBFolder, dir.path());
    EXPECT_EQ(window->windowTitle(), "Zentally - Database:" + gDBPath);
    // Single-user mode holds the file exclusively.
    EXPECT_FALSE(freeForExclusiveUse(gDBPath));
    // The club connection's page cache holds a big posting; a scratch
    // database beside it keeps SQLite's small default, so that streaming a
    // long report does not fill memory.
    EXPECT_EQ(gDataDB->scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -db::ClubPageCacheKiB);
    db::Database scratch = db::Database::create(dir.file(QStringLiteral("scratch.db")), db::OpenMode::Exclusive);
    // SQLite takes a negative cache_size as KiB, so a number nearer zero is a smaller cache: its
    // usual default of -2000 is greater than the club's larger negative figure.
    EXPECT_GT(scratch.scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -db::ClubPageCacheKiB);
}

TEST_F(OpenLocalDBTest, EmptyPathFailsSilently)
{
    // The caption is saved first, so the test shows that a refusal for want of a path leaves it
    // alone. No button press is queued, because no box is expected.
    const QString before = window->windowTitle();
    EXPECT_FALSE(OpenLocalDB());
    EXPECT_FALSE(gDBOpen);
    EXPECT_EQ(window->windowTitle(), before);
}

TEST_F(OpenLocalDBTest, ClubMarkIsComparedWithoutLetterCase)
{
    struct Case
    {
        const char *table;
        const char *field;
        bool club;
    };
    // Letter case is ignored but both names must match in full: "FAMILY" with "Zt2003" is a club,
    // while the right table with zt2004, or the right field in "Families", is not.
    const Case cases[] = {
        {"family", "zt2003", true},
        {"FAMILY", "Zt2003", true},
        {"Family", "zt2004", false},
        {"Families", "zt2003", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets a file of its own, other0.zdb to other3.zdb, so a table made for one case
        // cannot decide the next.
        const QString path = makeOther(QStringLiteral("other%1.zdb").arg(n++), c.table, c.field);
        db::Database d(path, db::OpenMode::Shared);
        EXPECT_EQ(IsZTDatabase(d), c.club) << c.table << "." << c.field;
    }
}

TEST_F(OpenLocalDBTest, AFileThatIsNotAClubDatabaseIsRefusedAndThePreviousOneClosed)
{
    // Kept in a local because gDBPath is overwritten below and then emptied by the refusal, while
    // the last check still needs the old path.
    const QString club = makeClub();
    gDBPath = club;
    ASSERT_TRUE(OpenLocalDB());

    gDBPath = makeOther(QStringLiteral("Other.zdb"), QStringLiteral("Family"), QStringLiteral("name"));
    prompts.press(Button::Ok);
    EXPECT_FALSE(OpenLocalDB());

    EXPECT_EQ(shownTexts(), QStringList{"Not a valid Zentally Database."});
    EXPECT_FALSE(gDBOpen);
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_TRUE(gDBShortName.isEmpty());
    EXPECT_EQ(window->windowTitle(), "Zentally - Database: No Database Open");
    // No connection is left behind holding the previous database.
    EXPECT_FALSE(gDataDB);
    EXPECT_TRUE(freeForExclusiveUse(club));
}

TEST_F(OpenLocalDBTest, OpeningAnotherClubDatabaseClosesThePreviousOne)
{
    const QString first = makeClub(QStringLiteral("A.zdb"));
    const QString second = makeClub(QStringLiteral("B.zdb"));
    gDBPath = first;
    ASSERT_TRUE(OpenLocalDB());
    // These values belong to the first club. Account 12 of A.zdb would mean nothing in B.zdb, so
    // opening another file has to reset both.
    gCurAccount = 12;
    gFavorite = QStringLiteral("Seniors");
    gDBPath = second;
    ASSERT_TRUE(OpenLocalDB());
    EXPECT_EQ(gDataDB->path(), second);
    EXPECT_EQ(gDBShortName, "B");
    EXPECT_EQ(gCurAccount, 0);
    EXPECT_TRUE(gFavorite.isEmpty());
    EXPECT_TRUE(freeForExclusiveUse(first));
}

TEST_F(OpenLocalDBTest, ReopeningTheOpenFileInTheSameModeWorks)
{
    gDBPath = makeClub();
    ASSERT_TRUE(OpenLocalDB());
    // The file is still held by the first open, so this one depends on the old connection being
    // let go before the new one asks for its lock.
    ASSERT_TRUE(OpenLocalDB());
    EXPECT_TRUE(gDBOpen);
}

TEST_F(OpenLocalDBTest, ADamagedFileDeclinedForRepairKeepsThePathAndOpensNothing)
{
    gDBPath = dir.file(QStringLiteral("Broken.zdb"));
    QFile f(gDBPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and has a plausible size, but lacks the header every SQLite file starts
    // with, so opening fails as damaged and not as missing.
    f.write(QByteArray(8192, 'z'));
    f.close();

    prompts.press(Button::No);
    EXPECT_FALSE(OpenLocalDB());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].text.endsWith("\n\nAttempt to Repair it?"));
    EXPECT_EQ(prompts.shown()[0].buttons, ui::Buttons::YesNo);
    EXPECT_FALSE(gDBOpen);
    EXPECT_FALSE(gDataDB);
    // Declining the repair keeps the path and shows it in the caption, unlike the refusals for a
    // file that is no club database or is held by another user, which empty it.
    EXPECT_EQ(gDBPath, dir.file(QStringLiteral("Broken.zdb")));
    EXPECT_EQ(window->windowTitle(), "Zentally - Database:" + gDBPath);
}

TEST_F(OpenLocalDBTest, ARepairThatCannotReadTheFileSaysSoAndLeavesTheFileInPlace)
{
    const QString path = dir.file(QStringLiteral("Broken.zdb"));
    gDBPath = path;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray rubbish(8192, 'z');
    f.write(rubbish);
    f.close();

    // Yes answers the repair question and Ok the message that follows when the repair cannot read
    // the file; the presses are used in this order.
    prompts.press(Button::Yes).press(Button::Ok);
    EXPECT_FALSE(OpenLocalDB());
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_TRUE(prompts.shown()[0].text.endsWith("Attempt to Repair it?"));
    EXPECT_FALSE(gDBOpen);
    EXPECT_EQ(gDBPath, path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are compared with those written, so a failed repair that emptied or replaced the
    // file would show.
    EXPECT_EQ(f.readAll(), rubbish);
}

TEST_F(OpenLocalDBTest, AFileHeldByAnotherUserIsRefusedInEitherMode)
{
    struct Case
    {
        db::OpenMode other;
        bool singleUser;
    };
    // Single-user mode needs the file to itself, so even a shared holder blocks it; an exclusive
    // holder blocks both modes. Shared against shared is left out because those two can be open
    // together.
    for (const Case c : {Case{db::OpenMode::Shared, true}, Case{db::OpenMode::Exclusive, false},
                         Case{db::OpenMode::Exclusive, true}}) {
        const QString path = makeClub(QStringLiteral("Held%1%2.zdb").arg(int(c.other)).arg(c.singleUser));
        db::Database other(path, c.other);
        gDBPath = path;
        gSingleUser = c.singleUser;
        prompts.press(Button::Ok);
        EXPECT_FALSE(OpenLocalDB());
        // Prompts add up over the loop, so only the last one belongs to this case.
        EXPECT_EQ(prompts.shown().last().text, path + " Database already opened exclusively by another user.");
        EXPECT_FALSE(gDBOpen);
        EXPECT_TRUE(gDBPath.isEmpty());
        EXPECT_EQ(window->windowTitle(), "Zentally - Database:");
    }
}

TEST_F(OpenLocalDBTest, AMissingFileGoesToTheErrorReporterAndAbandonEmptiesThePath)
{
    gDBPath = dir.file(QStringLiteral("Gone.zdb"));
    // A missing file is reported through the error box, not the refusal box, so the press queued
    // is Abort; it ends the attempt and empties the path.
    prompts.press(Button::Abort);
    EXPECT_FALSE(OpenLocalDB());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].title, "Program Error");
    EXPECT_TRUE(prompts.shown()[0].text.contains("Error Number: 53"));
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_FALSE(gDBOpen);
}

TEST_F(OpenLocalDBTest, CloseCurrentDBResetsTheStateButKeepsThePath)
{
    gDBPath = makeClub();
    ASSERT_TRUE(OpenLocalDB());
    gCurAthlete = 4;
    CloseCurrentDB();
    EXPECT_FALSE(gDataDB);
    EXPECT_FALSE(gDBOpen);
    EXPECT_EQ(gCurAthlete, 0);
    // Closing resets the selection but keeps the path, so a caller can open the same file again.
    EXPECT_FALSE(gDBPath.isEmpty());
    EXPECT_EQ(window->windowTitle(), "Zentally");
}

// Letting the connection go runs nothing that was queued: a command would
// find no connection.
TEST_F(OpenLocalDBTest, QueuedClicksWaitWhileTheConnectionIsLetGo)
{
    gDBPath = makeClub();
    ASSERT_TRUE(OpenLocalDB());
    QueuedInput queued;
    CloseDataDatabase();
    // Zero straight after the close shows that it ran no event loop; the input is still waiting
    // and arrives with the processEvents call below.
    EXPECT_EQ(queued.delivered, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(queued.delivered, QueuedInput::kQueued);
}

// A bare CloseDataDatabase (as a backup does) lets the connection go while
// gDBOpen still says open; the next open used to beep and refuse silently.
TEST_F(OpenLocalDBTest, AnOpenAfterABareConnectionCloseSucceeds)
{
    gDBPath = makeClub();
    ASSERT_TRUE(OpenLocalDB());
    gFavorite = QStringLiteral("Seniors");
    CloseDataDatabase();
    EXPECT_TRUE(freeForExclusiveUse(gDBPath));

    ASSERT_TRUE(OpenLocalDB());
    EXPECT_TRUE(gDBOpen);
    ASSERT_TRUE(gDataDB);
    EXPECT_EQ(gDBShortName, "MyTeam");
    // The favourite is emptied although the connection was already gone, so the reopen still
    // resets the state of the earlier session.
    EXPECT_TRUE(gFavorite.isEmpty());
    EXPECT_EQ(window->windowTitle(), "Zentally - Database:" + gDBPath);

    // Closing with nothing open changes nothing and shows nothing.
    CloseCurrentDB();
    // Puts a different caption in place first. If the second close did any work, it would set
    // "Zentally" again and the last check would fail.
    window->ShowNoDatabaseCaption();
    CloseCurrentDB();
    EXPECT_FALSE(gDBOpen);
    EXPECT_EQ(window->windowTitle(), "No Database Open");
}

TEST(DatabaseNames, ShortNameAndFolder)
{
    const struct
    {
        const char *path;
        const char *shortName;
        const char *folder;
    } cases[] = {
        {"/home/club/ZentallyData/MyTeam.zdb", "MyTeam", "/home/club/ZentallyData"},
        {"/x/a.b.zdb", "a.b", "/x"},
        {"MyTeam.zdb", "", "MyTeam.zdb"},
        {"/x/MyTeam", "", "/x"},
    };
    for (const auto &c : cases) {
        gDBPath = QString::fromUtf8(c.path);
        EXPECT_EQ(GetDatabaseShortName(), QString::fromUtf8(c.shortName)) << c.path;
        EXPECT_EQ(GetFolderName(gDBPath), QString::fromUtf8(c.folder)) << c.path;
    }
    // This test has no fixture to reset the globals, so it empties the path itself for the tests
    // that run after it.
    gDBPath.clear();
}

// --- the mode switch --------------------------------------------------------------

class SwitchUserModeTest : public OpenLocalDBTest
{
protected:
    void openClub(bool singleUser)
    {
        gDBPath = makeClub();
        // The mode is set before the open, which chooses shared or exclusive access by it.
        gSingleUser = singleUser;
        ASSERT_TRUE(OpenLocalDB());
        // Worked out while the path is known; a refused reopen empties gDBPath.
        pxx = PasswordFilePath(gDBPath);
    }
    // The caption names the mode the command leads to, so it reads "Open in &Single-User Mode"
    // while the club is shared.
    QString modeSwitchCaption() const { return window->actionFor(CommandId::SwitchUserMode)->text(); }
    QString pxx;
};

TEST_F(SwitchUserModeTest, SingleUserGoesSharedAfterTheQuestion)
{
    openClub(true);
    prompts.press(Button::Yes);
    ASSERT_TRUE(SwitchUserMode());
    EXPECT_EQ(prompts.shown()[0].text, "Open current database in shared Multi-User mode ?");
    EXPECT_FALSE(gSingleUser);
    EXPECT_TRUE(gDBOpen);
    EXPECT_EQ(modeSwitchCaption(), "Open in &Single-User Mode");
    // Another workstation may now open it too.
    EXPECT_NO_THROW(db::Database(gDBPath, db::OpenMode::Shared));
}

TEST_F(SwitchUserModeTest, NoKeepsTheMode)
{
    openClub(true);
    prompts.press(Button::No);
    EXPECT_FALSE(SwitchUserMode());
    EXPECT_TRUE(gSingleUser);
    EXPECT_TRUE(gDBOpen);
}

TEST_F(SwitchUserModeTest, OnlyTheUsersOwnMarkAllowsSingleUserMode)
{
    openClub(false);
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    // Slot 0 carries this computer's own name and is not counted as another user, so the question
    // appears and not the refusal.
    ASSERT_TRUE(MarkLoggedOn(pxx, 0, gComputerName));
    prompts.press(Button::Yes);
    ASSERT_TRUE(SwitchUserMode());
    EXPECT_EQ(prompts.shown()[0].text, "Open current database in Single-User mode ?");
    EXPECT_TRUE(gSingleUser);
    EXPECT_EQ(modeSwitchCaption(), "Open in &Multi-User Mode");
    EXPECT_FALSE(freeForExclusiveUse(gDBPath));
}

TEST_F(SwitchUserModeTest, AnotherMarkedSlotRefusesSingleUserMode)
{
    openClub(false);
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    ASSERT_TRUE(MarkLoggedOn(pxx, 0, gComputerName));
    // Two slots are marked but the message counts one, because the mark under this computer's name
    // is left out.
    ASSERT_TRUE(MarkLoggedOn(pxx, 4, QStringLiteral("FRONTDESK")));
    prompts.press(Button::Ok);
    EXPECT_FALSE(SwitchUserMode());
    EXPECT_EQ(shownTexts(), QStringList{"Cannot open in Single User mode because : 1 other user(s) logged on !"});
    EXPECT_FALSE(gSingleUser);
    EXPECT_TRUE(gDBOpen);
}

TEST_F(SwitchUserModeTest, AMissingPasswordFileIsCreatedAndCountsNobody)
{
    openClub(false);
    prompts.press(Button::Yes);
    ASSERT_TRUE(SwitchUserMode());
    EXPECT_TRUE(PasswordFileExists(pxx));
    EXPECT_TRUE(gSingleUser);
}

TEST_F(SwitchUserModeTest, AReopenRefusedByAnotherWorkstationLeavesNothingOpen)
{
    openClub(false);
    // This connection has no mark in the password file, so the count finds nobody and the question
    // is asked; only the exclusive reopen then meets it.
    db::Database other(gDBPath, db::OpenMode::Shared);
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    prompts.press(Button::Yes).press(Button::Ok);
    EXPECT_FALSE(SwitchUserMode());
    EXPECT_TRUE(prompts.shown().last().text.endsWith(" Database already opened exclusively by another user."));
    // By now the old connection is closed and the mode changed, so a failure this late leaves no
    // database open, whereas a refusal by the count keeps it open and shared.
    EXPECT_FALSE(gDBOpen);
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_TRUE(gSingleUser); // flipped
}

} // namespace
} // namespace zt::test
