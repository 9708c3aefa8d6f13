// File > Open / New, the database name rules, the recent-database list and
// the File commands carried by the open module.
#include "connection_fixture.h"
#include "core/connections.h"
#include "core/session_state.h"

#include "core/error_reporter.h"
#include "platform/ui/modal.h"
#include "shell/password_file.h"
#include "shell/ui/main_window.h"
#include "shell/ui/open_database.h"
#include "support/special_files.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace zt::test {
namespace {

using ui::Button;

class RecentListTest : public ConnectionTest
{
protected:
    void SetUp() override
    {
        ConnectionTest::SetUp();
        window = std::make_unique<frmMDI>();
        setMainWindow(window.get());
        makeSystemDatabase();
    }
    void TearDown() override
    {
        ConnectionTest::TearDown();
        window.reset();
    }

    // Records `name` (an existing file) as the database just used.
    QString record(const QString &name)
    {
        const QString path = dir.file(name);
        QFile f(path);
        if (!f.exists()) {
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        gDBPath = path;
        gDBShortName = GetDatabaseShortName();
        EXPECT_TRUE(SaveLastDatabase());
        return path;
    }

    qlonglong rows() { return gSysDB->scalar(QStringLiteral("SELECT COUNT(*) FROM DBList")).toLongLong(); }

    std::unique_ptr<frmMDI> window;
};

TEST_F(RecentListTest, KeepsTheTenNewestWithTheNewestFirst)
{
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths << record(i == 5 ? QStringLiteral("O'Brien Swim.zdb") : QStringLiteral("Club%1.zdb").arg(i));
    EXPECT_EQ(rows(), 10);

    gDBPath.clear();
    LoadRecentDatabases();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(window->RecentDatabase(i), paths[10 - i]) << "item " << i;
    EXPECT_EQ(gDBPath, paths[10]);

    // Using an older one again moves it to the top without adding a row.
    record(QStringLiteral("O'Brien Swim.zdb"));
    EXPECT_EQ(rows(), 10);
    LoadRecentDatabases();
    EXPECT_EQ(window->RecentDatabase(0), paths[5]);
    EXPECT_EQ(window->RecentDatabase(1), paths[10]);
    EXPECT_EQ(gDBPath, paths[5]);
}

TEST_F(RecentListTest, ThePathIsMatchedWithoutLetterCaseAndTheShortNameIsCut)
{
    record(QStringLiteral("AVeryLongClubDatabaseNameIndeed.zdb"));
    gDBPath = gDBPath.toUpper();
    ASSERT_TRUE(SaveLastDatabase());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(gSysDB->scalar(QStringLiteral("SELECT ShortName FROM DBList")).toString(), "AVeryLongClubDatabas");
}

TEST_F(RecentListTest, MissingFilesLeaveTheListAtTheNextRefresh)
{
    const QString kept = record(QStringLiteral("Kept.zdb"));
    const QString gone = record(QStringLiteral("Gone.zdb"));
    QFile::remove(gone);
    LoadRecentDatabases();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(window->RecentDatabase(0), kept);
    EXPECT_EQ(gDBPath, kept);

    QFile::remove(kept);
    gDBOpen = true;
    LoadRecentDatabases();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_FALSE(gDBOpen);
}

TEST_F(RecentListTest, NothingIsRecordedWithoutAPath)
{
    gDBPath = QStringLiteral("   ");
    EXPECT_FALSE(SaveLastDatabase());
    EXPECT_EQ(rows(), 0);
}

TEST_F(RecentListTest, ARecentItemWhoseFileIsGoneSaysSo)
{
    const QString gone = record(QStringLiteral("Gone.zdb"));
    LoadRecentDatabases();
    QFile::remove(gone);
    prompts.press(Button::Ok);
    mnuLastFile_Click(0);
    EXPECT_EQ(shownTexts(), QStringList{"That file no longer exists."});
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_EQ(window->windowTitle(), "No Database Open");
}

TEST_F(ConnectionTest, DatabaseNameRules)
{
    const QString rule = QStringLiteral("The database name can not be longer than 50 characters\n"
                                        "and can not include quotes, apostrophes, slashes or colons.");
    const struct
    {
        QString name;
        bool ok;
        bool message;
    } cases[] = {
        {QString(50, 'a'), true, false},
        {QString(51, 'a'), false, true},
        {QStringLiteral("Swim|Team"), false, true},
        {QStringLiteral("O'Brien"), false, true},
        {QStringLiteral("a:b"), false, true},
        {QStringLiteral("   "), false, false},
    };
    for (const auto &c : cases) {
        if (c.message)
            prompts.press(Button::Ok);
        const qsizetype before = prompts.shown().size();
        EXPECT_EQ(CheckDatabaseName(c.name, 50), c.ok) << c.name.toStdString();
        EXPECT_EQ(prompts.shown().size() - before, c.message ? 1 : 0) << c.name.toStdString();
        if (c.message) {
            EXPECT_EQ(prompts.shown().last().text, rule);
        }
    }
}

TEST_F(ConnectionTest, FileDialogProposesMyTeamOnlyInAFolderWithoutDatabases)
{
    gDBFolder = dir.path();
    prompts.cancel();
    EXPECT_TRUE(GetSXFileName().isEmpty());
    EXPECT_EQ(prompts.shown()[0].defaultText, QDir(dir.path()).filePath("MyTeam"));
    EXPECT_EQ(prompts.shown()[0].title, "Open Existing or Create New Database");

    makeClub(QStringLiteral("Other.zdb"));
    prompts.cancel();
    GetSXFileName();
    EXPECT_EQ(prompts.shown()[1].defaultText, dir.path());
}

TEST_F(ConnectionTest, FileDialogRefusesNamesThatAreNotClubDatabases)
{
    gDBFolder = dir.path();
    prompts.choose(dir.file("notes.txt")).press(Button::Ok);
    EXPECT_TRUE(GetSXFileName().isEmpty());
    EXPECT_EQ(prompts.shown()[1].text, "Not a valid filename: " + dir.file("notes.txt"));

    // A bad name brings the dialog back; the next choice is taken.
    prompts.choose(dir.file("a:b.zdb")).press(Button::Ok).choose(dir.file("Good.zdb"));
    EXPECT_EQ(GetSXFileName(), dir.file("Good.zdb"));
}

// The proposed "MyTeam" and any name typed without an extension become a
// club database's name instead of being refused.
TEST_F(ConnectionTest, FileDialogGivesANameWithoutExtensionTheDatabaseExtension)
{
    gDBFolder = dir.path();
    const struct
    {
        QString chosen;
        QString result;
    } cases[] = {
        {dir.file("MyTeam"), dir.file("MyTeam.zdb")},
        {dir.file("Sharks Swim"), dir.file("Sharks Swim.zdb")},
        {dir.file("Upper.ZDB"), dir.file("Upper.ZDB")},
    };
    for (const auto &c : cases) {
        prompts.choose(c.chosen);
        EXPECT_EQ(GetSXFileName(), c.result);
    }
    EXPECT_EQ(shownTexts().size(), 3) << "no message box";
}

// --- File > Open / New ----------------------------------------------------------

TEST_F(RecentListTest, AFailingRecentItemEndsSilentlyWithNoDatabaseOpen)
{
    record(QStringLiteral("Club.zdb"));
    LoadRecentDatabases();
    startupDeps().logOffUser = [] { throw NumberedError(75, QStringLiteral("Path/File access error")); };
    mnuLastFile_Click(0); // any box shown here fails the test
    startupDeps().logOffUser = nullptr;
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_EQ(window->windowTitle(), "No Database Open");
}

class OpenNewTest : public RecentListTest
{
protected:
    void SetUp() override
    {
        RecentListTest::SetUp();
        QDir().mkpath(DefaultDatabaseFolder()); // not the first use
        gDBFolder = dir.path();
        StartupDeps &d = startupDeps();
        d.loadPasswordFile = [](const QString &dbPath) { return LoadPasswordFile(dbPath); };
        d.markLoggedOn = [](const QString &pxx, int slot, const QString &pc, int stale) {
            return MarkLoggedOn(pxx, slot, pc, stale);
        };
        d.setPermissionLevel = [](int slot) { SetPermissionLevel(slot); };
        d.logOffUser = [] { LogOffUser(); };
        d.openLocalDB = [] { return OpenLocalDB(); };
        d.loadDatabaseSettings = [this] { ++settingsLoads; };
        d.showSystemPreferences = [this] { ++preferencesShown; };
        d.logIn = [this](const QString &, const PasswordArray &) { return nextLogIn; };
    }

    LogInOutcome nextLogIn{1, QStringLiteral("Staff 2"), 2, -1};
    int settingsLoads = 0;
    int preferencesShown = 0;
};

TEST_F(OpenNewTest, ANewNameCreatesTheDatabaseLogsInAndShowsThePreferences)
{
    // The name the dialog proposes, accepted as it stands. Under the usual
    // umask the club, its user file and the lock files beside them (the
    // club's held while it is open) are still their owner's alone.
    const QString path = dir.file("MyTeam.zdb");
    prompts.choose(dir.file("MyTeam"));
    const mode_t umaskBefore = ::umask(022);
    OpenNewDatabase(false);
    ::umask(umaskBefore);
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_TRUE(QFileInfo::exists(path + ".lck"));
    QStringList files = {path, PasswordFilePath(path)};
    for (const QFileInfo &lock : QDir(dir.path()).entryInfoList({"MyTeam*.lck"}, QDir::Files))
        files << lock.absoluteFilePath();
    for (const QString &file : files) {
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }

    EXPECT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, path);
    EXPECT_FALSE(gSingleUser);
    EXPECT_EQ(gUserRow, 2);
    EXPECT_EQ(gUserLevel, 2);
    EXPECT_EQ(preferencesShown, 1);
    EXPECT_EQ(settingsLoads, 1);
    EXPECT_EQ(window->RecentDatabase(0), path);
    EXPECT_EQ(window->windowTitle(), "Zentally - Database:" + path);
    const PasswordArray lines = ReadPasswordFile(PasswordFilePath(path));
    EXPECT_EQ(lines[markLine(2)], "XOFFICE1");
}

// "Do Not Open Database" at the log-in of a new club: under the usual
// umask its files (the club, its user file and the user file's lock, made
// before the log-in was shown) are still their owner's alone.
TEST_F(OpenNewTest, ANewClubNotOpenedAtTheLogInIsPrivateUnderTheUsualUmask)
{
    const QString path = dir.file("MyTeam.zdb");
    prompts.choose(dir.file("MyTeam"));
    nextLogIn = LogInOutcome{2, QStringLiteral("Admin"), 0, -1};
    const mode_t umaskBefore = ::umask(022);
    OpenNewDatabase(false);
    ::umask(umaskBefore);
    EXPECT_FALSE(gDBOpen);
    const QString users = PasswordFilePath(path);
    ASSERT_TRUE(QFileInfo::exists(users + ".lck"));
    QStringList files = {path, users};
    for (const QFileInfo &lock : QDir(dir.path()).entryInfoList({"MyTeam*.lck"}, QDir::Files | QDir::Hidden))
        files << lock.absoluteFilePath();
    for (const QString &file : files) {
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }
}

TEST_F(OpenNewTest, ACancelledLogInClosesTheDatabaseThatWasOpenAndMarksNothing)
{
    const QString first = makeClub(QStringLiteral("First.zdb"));
    gDBPath = first;
    ASSERT_TRUE(OpenLocalDB());
    const QString second = makeClub(QStringLiteral("Second.zdb"));

    nextLogIn = LogInOutcome{2, QStringLiteral("Admin"), 0, -1};
    prompts.choose(second);
    OpenNewDatabase(false);

    EXPECT_FALSE(gDBOpen);
    EXPECT_FALSE(gDataDB);
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_TRUE(freeForExclusiveUse(first));
    const PasswordArray lines = ReadPasswordFile(PasswordFilePath(second));
    for (int slot = 0; slot < kUserSlots; ++slot)
        EXPECT_FALSE(IsLoggedOnMark(lines[markLine(slot)])) << slot;
}

TEST_F(OpenNewTest, ACancelledDialogReopensTheDatabaseThatWasOpen)
{
    const QString first = makeClub(QStringLiteral("First.zdb"));
    gDBPath = first;
    ASSERT_TRUE(OpenLocalDB());
    prompts.cancel();
    OpenNewDatabase(false);
    EXPECT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, first);
    EXPECT_EQ(settingsLoads, 1);
}

TEST_F(OpenNewTest, AFailedOpenAfterTheLogInWritesNoMark)
{
    const QString path = makeOther(QStringLiteral("Plain.zdb"), QStringLiteral("t"), QStringLiteral("f"));
    ASSERT_TRUE(CreateDefaultPassWordFile(PasswordFilePath(path)));
    prompts.choose(path).press(Button::Ok);
    OpenNewDatabase(false);
    EXPECT_EQ(shownTexts().last(), "Not a valid Zentally Database.") << shownTexts().join(" | ").toStdString();
    EXPECT_FALSE(gDBOpen);
    EXPECT_TRUE(gDBPath.isEmpty());
    const PasswordArray lines = ReadPasswordFile(PasswordFilePath(path));
    EXPECT_FALSE(IsLoggedOnMark(lines[markLine(2)]));
}

// A file that is no club is refused before the log-in: no user file, no
// lock file and nothing else is written beside it, and a read-only one stays
// read-only; only a club's read-only attribute is cleared.
TEST_F(OpenNewTest, AFileThatIsNoClubGetsNothingWrittenBesideIt)
{
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString plain = makeOther(QStringLiteral("Plain.zdb"), QStringLiteral("t"), QStringLiteral("f"));
    QFile::remove(plain + QStringLiteral(".lck")); // made by the builder's own open
    const QString notes = dir.file(QStringLiteral("Notes.zdb"));
    {
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Meeting notes, not a database at all.\r\n");
    }
    // Counted for the whole test: the hook stays installed after the loop.
    int logIns = 0;
    startupDeps().logIn = [&](const QString &, const PasswordArray &) {
        ++logIns;
        return nextLogIn;
    };
    for (const QString &path : {plain, notes}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFile::setPermissions(path, readOnly));
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        logIns = 0;
        const qsizetype boxes = prompts.shown().size();
        prompts.choose(path).press(Button::Ok);
        OpenNewDatabase(false);
        EXPECT_EQ(shownTexts().mid(boxes + 1), QStringList{"Not a valid Zentally Database."});
        EXPECT_EQ(logIns, 0);
        EXPECT_FALSE(gDBOpen);
        EXPECT_TRUE(gDBPath.isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        EXPECT_FALSE(QFile::permissions(path).testFlag(QFileDevice::WriteOwner));
    }
    const QString club = makeClub(QStringLiteral("Club.zdb"));
    ASSERT_TRUE(QFile::setPermissions(club, readOnly));
    prompts.choose(club);
    OpenNewDatabase(false);
    EXPECT_TRUE(gDBOpen);
    EXPECT_EQ(logIns, 1);
    EXPECT_TRUE(QFile::permissions(club).testFlag(QFileDevice::WriteOwner));
}

// A name that is no regular file (a named pipe, a folder, a link to a
// device) is no club: File > Open refuses it at once and asks for no log-in.
// A pipe used to hold the open for good in the look at the file.
TEST_F(OpenNewTest, ANameThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    int logIns = 0;
    startupDeps().logIn = [&](const QString &, const PasswordArray &) {
        ++logIns;
        return nextLogIn;
    };
    for (const Special kind : kSpecials) {
        SCOPED_TRACE(specialName(kind));
        const QString path = dir.file(QStringLiteral("Odd%1.zdb").arg(int(kind)));
        ASSERT_TRUE(makeSpecial(kind, path));
        std::optional<PipeRescue> rescue;
        if (kind == Special::Pipe)
            rescue.emplace(path);
        const qsizetype boxes = prompts.shown().size();
        prompts.choose(path).press(Button::Ok);
        OpenNewDatabase(false);
        if (rescue) {
            EXPECT_FALSE(rescue->fired()) << "the open waited on the pipe";
        }
        EXPECT_EQ(shownTexts().mid(boxes + 1), QStringList{"Not a valid Zentally Database."});
        EXPECT_EQ(logIns, 0);
        EXPECT_FALSE(gDBOpen);
        EXPECT_TRUE(gDBPath.isEmpty());
    }
    // The central open refuses such a name too, whichever road brings it.
    const QString pipe = dir.file(QStringLiteral("Odd0.zdb"));
    PipeRescue rescue(pipe);
    gDBPath = pipe;
    prompts.press(Button::Ok);
    EXPECT_FALSE(OpenLocalDB());
    EXPECT_FALSE(rescue.fired()) << "the open waited on the pipe";
    EXPECT_EQ(shownTexts().last(), "Not a valid Zentally Database.");
    EXPECT_FALSE(gDBOpen);
}

// What lies at a club's user file name and is no user file (a named pipe, a
// link to a device, a folder, a file far too large to be one) is refused
// with a message naming it: nobody logs on, nothing opens, and it is left
// as it was. A pipe used to be taken for a missing file and replaced by one
// without passwords, a folder gave a program error, and a huge file was
// read whole into memory.
TEST_F(OpenNewTest, AUserFileThatIsNoUserFileIsRefusedAndLeftInPlace)
{
    int logIns = 0;
    startupDeps().logIn = [&](const QString &, const PasswordArray &) {
        ++logIns;
        return nextLogIn;
    };
    struct Case
    {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *says;
    };
    const QList<Case> cases{
        {"named pipe", [](const QString &p) { return makeSpecial(Special::Pipe, p); }, "is not a file"},
        {"link to /dev/zero", [](const QString &p) { return makeSpecial(Special::LinkToZero, p); }, "is not a file"},
        {"folder", [](const QString &p) { return makeSpecial(Special::Folder, p); }, "is not a file"},
        // Sparse: 1.5 GB stated, nothing on the disk.
        {"1.5 GB file",
         [](const QString &p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.resize(qint64(1536) << 20);
         },
         "holds 1536 MB"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString club = makeClub(QStringLiteral("Club%1.zdb").arg(n++));
        const QString users = PasswordFilePath(club);
        ASSERT_TRUE(QFile::remove(users));
        ASSERT_TRUE(c.make(users));
        const QFileInfo before(users);
        const bool pipe = std::string(c.what) == "named pipe";
        std::optional<PipeRescue> rescue;
        if (pipe)
            rescue.emplace(users);
        const qsizetype boxes = prompts.shown().size();
        prompts.choose(club).press(Button::Ok);
        OpenNewDatabase(false);
        if (rescue) {
            EXPECT_FALSE(rescue->fired()) << "the open waited on the pipe";
        }
        const QStringList said = shownTexts().mid(boxes + 1);
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_TRUE(said[0].startsWith("User File not accessable !")) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QFileInfo(users).fileName())) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(c.says)) << said[0].toStdString();
        EXPECT_EQ(logIns, 0);
        EXPECT_FALSE(gDBOpen);
        const QFileInfo after(users);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.size(), before.size());
        struct stat st
        { };
        ASSERT_EQ(::lstat(QFile::encodeName(users).constData(), &st), 0);
        if (pipe) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
        }
        // Writing the user file (a password) leaves it in place too.
        prompts.press(Button::Ok); // the write error
        EXPECT_FALSE(StorePasswordLine(users, 0, ScramblePassword(QStringLiteral("secret1"), 0)));
        EXPECT_EQ(QFileInfo(users).isFile(), before.isFile());
        EXPECT_EQ(QFileInfo(users).size(), before.size());
    }
}

// A user file that is missing is made again with the default users and
// said so; other users of the machine may not read it, whatever the club's
// mode gives them (a club's group keeps the access it has).
TEST_F(OpenNewTest, AMissingUserFileIsMadeAgainPrivate)
{
    for (const mode_t clubMode : {mode_t(0600), mode_t(0664)}) {
        SCOPED_TRACE(clubMode);
        const QString club = makeClub(QStringLiteral("Mode%1.zdb").arg(clubMode, 0, 8));
        const QString users = PasswordFilePath(club);
        ASSERT_TRUE(QFile::remove(users));
        ASSERT_EQ(::chmod(QFile::encodeName(club).constData(), clubMode), 0);
        const qsizetype boxes = prompts.shown().size();
        prompts.choose(club).press(Button::Ok);
        OpenNewDatabase(false);
        const QStringList said = shownTexts().mid(boxes + 1);
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_TRUE(said[0].contains("was missing and has been created again")) << said[0].toStdString();
        EXPECT_TRUE(gDBOpen);
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(users).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, clubMode & 0660);
        EXPECT_EQ(ReadPasswordFile(users)[nameLine(0)], "Admin");
        CloseCurrentDB();
    }
}

// A recent item whose file is gone opens nothing, and the club that is open
// stays open and shown, with the user's logged-on mark.
TEST_F(OpenNewTest, ARecentItemWhoseFileIsGoneLeavesTheOpenClubShown)
{
    const QString gone = record(QStringLiteral("Gone.zdb"));
    const QString club = makeClub(QStringLiteral("Club.zdb"));
    prompts.choose(club);
    OpenNewDatabase(false);
    ASSERT_TRUE(gDBOpen);
    ASSERT_EQ(window->RecentDatabase(1), gone);
    QFile::remove(gone);

    prompts.press(Button::Ok);
    mnuLastFile_Click(1);
    EXPECT_EQ(shownTexts().last(), "That file no longer exists.");
    EXPECT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, club);
    EXPECT_EQ(window->windowTitle(), "Zentally - Database:" + club);
    EXPECT_EQ(ReadPasswordFile(PasswordFilePath(club))[markLine(2)], "XOFFICE1");
}

// A new database that cannot be made (a file size limit stands in for a full
// disk) is not logged in to or opened: its one message is shown, nothing is
// left at the path or beside it.
TEST_F(OpenNewTest, AFailedCreationOpensNothingAndLeavesNoFile)
{
    const QString path = dir.file(QStringLiteral("Full.zdb"));
    prompts.choose(path).press(Button::Ok);
    {
        FileSizeLimit full(1);
        OpenNewDatabase(false);
    }
    ASSERT_EQ(shownTexts().size(), 2) << shownTexts().join(" | ").toStdString();
    EXPECT_TRUE(shownTexts().last().startsWith("The club database could not be created: " + path));
    EXPECT_FALSE(gDBOpen);
    EXPECT_FALSE(gDataDB);
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_EQ(window->windowTitle(), "No Database Open");
    EXPECT_EQ(preferencesShown, 0);
    const QStringList left = QDir(dir.path()).entryList({"Full*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST_F(OpenNewTest, TheFileCommandsAreReachableFromTheMenu)
{
    RegisterFileCommands();
    window->ActivateMainMenu(true);
    window->EnableFileMenu(true);
    for (CommandId command : {CommandId::OpenNewDatabase, CommandId::RepairCompact, CommandId::SwitchUserMode})
        EXPECT_TRUE(frmMDI::isReachable(window->actionFor(command))) << commandName(command).toStdString();

    const QString path = dir.file("Menu.zdb");
    prompts.choose(path);
    EXPECT_EQ(runCommand(CommandId::OpenNewDatabase, {window.get(), -1}), CommandResult::Ran);
    EXPECT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, path);
}

// File > Network Administration from the menu: the administrator gets the
// password administration, a staff user the user summary, and a report-only
// user the refusal without any window.
TEST_F(OpenNewTest, NetworkAdministrationOpensTheWindowOfTheUsersLevel)
{
    const QString path = makeClub();
    RegisterFileCommands();
    window->ActivateMainMenu(true);
    window->EnableFileMenu(true);
    gDBPath = path;
    gDBOpen = true;
    gUserRow = 0;

    struct Case
    {
        int level;
        const char *shownClass; // nullptr: refused, nothing shown
        const char *title;
    } const cases[] = {
        {1, "zt::frmLogInAdminPassWords", "Password Administration"},
        {2, "zt::frmLogInPasswords", "User Summary"},
        {3, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        gUserLevel = c.level;
        QAction *item = window->actionFor(CommandId::NetworkAdministration);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(frmMDI::isReachable(item)) << "level " << c.level;

        QString shownClass;
        QString shownTitle;
        ui::ScopedModalDriver driver([&](QDialog &modal) {
            shownClass = QString::fromLatin1(modal.metaObject()->className());
            shownTitle = modal.windowTitle();
            return int(QDialog::Rejected);
        });
        if (!c.shownClass)
            prompts.press(Button::Ok);
        item->trigger();

        if (c.shownClass) {
            EXPECT_EQ(shownClass, c.shownClass) << "level " << c.level;
            EXPECT_EQ(shownTitle, c.title) << "level " << c.level;
        } else {
            EXPECT_EQ(shownTexts().last(), "Access Denied to Report Only Users");
            EXPECT_TRUE(shownClass.isEmpty());
        }
    }
}

} // namespace
} // namespace zt::test
