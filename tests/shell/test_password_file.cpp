// The password file beside a club database: its lines, the slots' levels,
// the logged-on marks, the salted password lines, and writers that keep
// what other workstations wrote in the meantime.
#include "shell/password_file.h"

#include "core/error_state.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/db_error.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/special_files.h"
#include "support/test_support.h"
#include "support/told_wait_input.h"

#include "platform/db/beside_files.h"
#include "platform/ui/input_during_waits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zt;
using ui::Button;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file of `count` CR LF lines "L0", "L1", ...
QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "  L" + QByteArray::number(i) + " \r\n";
    return bytes;
}

class PasswordFileTest : public ::testing::Test
{
protected:
    void SetUp() override { resetGlobals(); }
    void TearDown() override { resetGlobals(); }

    test::TempDir dir;
    QString db = dir.file(QStringLiteral("MyTeam.zdb"));
    QString pxx = dir.file(QStringLiteral("MyTeam.pxx"));
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
};

// A disk that fills up during the write leaves the old file whole (it used
// to be replaced by the part that fitted) and the write is reported.
TEST_F(PasswordFileTest, AWriteThatRunsOutOfRoomKeepsTheOldFile)
{
    writeBytes(pxx, numberedLines(27));
    prompts.press(Button::Ok);
    bool stored = true;
    {
        test::FileSizeLimit full(20);
        stored = StorePasswordLine(pxx, 0, QStringLiteral("P"));
    }
    EXPECT_FALSE(stored);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].text.startsWith(QStringLiteral("Error writing to password file at ") + pxx));
    EXPECT_EQ(fileBytes(pxx), numberedLines(27));
}

TEST_F(PasswordFileTest, PathReplacesTheLastThreeCharacters)
{
    EXPECT_EQ(PasswordFilePath(QStringLiteral("/d/MyTeam.zdb")), QStringLiteral("/d/MyTeam.pxx"));
    EXPECT_EQ(PasswordFilePath(QStringLiteral("/d/Club.mdb")), QStringLiteral("/d/Club.pxx"));
    EXPECT_EQ(PasswordFilePath(QStringLiteral("/d/Clubfile")), QStringLiteral("/d/Clubfpxx"));
}

TEST_F(PasswordFileTest, NewDatabaseGetsTheDefaultFileQuietly)
{
    const auto loaded = LoadPasswordFile(db);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->created);
    EXPECT_EQ(loaded->path, pxx);
    EXPECT_TRUE(prompts.shown().isEmpty());

    QByteArray expected;
    for (const char *name :
         {"Admin", "Staff1", "Staff2", "Staff3", "Staff4", "Staff5", "Report1", "Report2", "Report3"})
        expected += QByteArray(name) + "\r\n \r\n \r\n";
    EXPECT_EQ(fileBytes(pxx), expected);
    for (int k = 0; k < kUserSlots; ++k)
        EXPECT_TRUE(PasswordMatches(QString(), k, loaded->lines[passwordLine(k)])) << k;
    EXPECT_EQ(CountLoggedOn(loaded->lines), 0);
}

TEST_F(PasswordFileTest, RecreatedFileOfAnExistingDatabaseIsAnnounced)
{
    writeBytes(db, "club data");
    prompts.press(Button::Ok);
    const auto loaded = LoadPasswordFile(db);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->created);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].text.contains(QStringLiteral("No user of this database has a password now")));
}

TEST_F(PasswordFileTest, ExistingFileIsReadNotReplaced)
{
    writeBytes(pxx, numberedLines(27));
    const auto loaded = LoadPasswordFile(db);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->created);
    EXPECT_EQ(loaded->lines[26], QStringLiteral("L26"));
    EXPECT_EQ(fileBytes(pxx), numberedLines(27));
}

TEST_F(PasswordFileTest, ReadTrimsAndStopsAtTwentySevenLines)
{
    for (int count : {20, 27, 30}) {
        writeBytes(pxx, numberedLines(count));
        const PasswordArray lines = ReadPasswordFile(pxx);
        for (int i = 0; i < kPasswordLines; ++i)
            EXPECT_EQ(lines[i], i < count ? QStringLiteral("L%1").arg(i) : QString()) << count << " lines, entry " << i;
    }
}

TEST_F(PasswordFileTest, RewriteOfShortOrLongFileWritesTwentySevenLines)
{
    for (int count : {20, 30}) {
        writeBytes(pxx, numberedLines(count));
        ASSERT_TRUE(StorePasswordLine(pxx, 0, QStringLiteral("P")));
        const QList<QByteArray> written = fileBytes(pxx).split('\n');
        // 27 lines ended by CR LF leave one empty piece after the last LF.
        ASSERT_EQ(written.size(), 28) << count;
        EXPECT_EQ(written[1], "P\r");
        EXPECT_EQ(written[26], count > 26 ? QByteArray("L26\r") : QByteArray("\r"));
    }
}

TEST_F(PasswordFileTest, ReadingAMissingFileThrows)
{
    try {
        ReadPasswordFile(pxx);
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.number(), 53);
    }
}

TEST_F(PasswordFileTest, LevelsBySlot)
{
    const int expected[] = {1, 2, 2, 2, 2, 2, 3, 3, 3};
    for (int slot = 0; slot < kUserSlots; ++slot) {
        SetPermissionLevel(slot);
        EXPECT_EQ(gUserLevel, expected[slot]) << slot;
    }
    SetPermissionLevel(-1);
    EXPECT_EQ(gUserLevel, 3);
}

TEST_F(PasswordFileTest, MarksAndTheirComputerNames)
{
    struct Case
    {
        const char *mark;
        bool on;
        const char *name;
    };
    const Case cases[] = {
        {"XOFFICE2", true, "OFFICE2"}, {"X", true, ""},
        {"xOFFICE2", false, ""},       {"", false, ""},
        {"OFFICE2", false, ""},        {"XABCDEFGHIJKLMNOPQ", true, "ABCDEFGHIJKLMNO"},
    };
    for (const Case &c : cases) {
        const QString mark = QString::fromLatin1(c.mark);
        EXPECT_EQ(IsLoggedOnMark(mark), c.on) << c.mark;
        if (c.on) {
            EXPECT_EQ(MarkComputerName(mark), QString::fromLatin1(c.name).leftJustified(15)) << c.mark;
        }
    }
    EXPECT_LE(GetLocalComputerName().size(), 15);
}

TEST_F(PasswordFileTest, PasswordLinesAreSaltedAndBoundToTheSlot)
{
    const QString line = ScramblePassword(QStringLiteral("SECRET1"), 2);
    EXPECT_FALSE(line.contains(QStringLiteral("SECRET1"), Qt::CaseInsensitive));
    EXPECT_NE(line, ScramblePassword(QStringLiteral("SECRET1"), 2)); // fresh salt each time
    EXPECT_EQ(line, line.trimmed());

    EXPECT_TRUE(PasswordMatches(QStringLiteral("SECRET1"), 2, line));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("secret1"), 2, line)); // not case-sensitive
    EXPECT_FALSE(PasswordMatches(QStringLiteral("SECRET2"), 2, line));
    EXPECT_FALSE(PasswordMatches(QString(), 2, line));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("SECRET1"), 3, line)); // copied into another slot
}

TEST_F(PasswordFileTest, EmptyOrForeignLines)
{
    EXPECT_EQ(ScramblePassword(QString(), 0), QString());
    EXPECT_TRUE(PasswordMatches(QString(), 0, QString()));
    EXPECT_TRUE(PasswordMatches(QString(), 0, QStringLiteral(" ")));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("A"), 0, QStringLiteral(" ")));
    // A line this program did not write (an old scramble, a damaged digest) lets no one in.
    EXPECT_FALSE(PasswordMatches(QString(), 0, QStringLiteral("#\x7f!")));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("ABC"), 0, QStringLiteral("ABC")));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("ABC"), 0, QStringLiteral("$zt-pbkdf2$1$AAAA$AAAA")));
}

TEST_F(PasswordFileTest, StoredPasswordSurvivesTheFile)
{
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    ASSERT_TRUE(StorePasswordLine(pxx, 4, ScramblePassword(QStringLiteral("COACH4"), 4)));
    const PasswordArray lines = ReadPasswordFile(pxx);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("coach4"), 4, lines[passwordLine(4)]));
    EXPECT_TRUE(PasswordMatches(QString(), 3, lines[passwordLine(3)]));
}

TEST_F(PasswordFileTest, WritersKeepWhatAnotherWorkstationWroteSinceTheirRead)
{
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    // This workstation read the file for its log-in ...
    PasswordArray mine = ReadPasswordFile(pxx);
    // ... then another workstation logged on with slot 3 and its
    // administrator set slot 5's password.
    ASSERT_TRUE(MarkLoggedOn(pxx, 3, QStringLiteral("OFFICE2")));
    ASSERT_TRUE(StorePasswordLine(pxx, 5, QStringLiteral("$zt-pbkdf2$other")));

    mine[markLine(1)] = QStringLiteral("XDESK1");
    ASSERT_TRUE(WritePasswordFile(pxx, mine, {markLine(1)}));

    const PasswordArray now = ReadPasswordFile(pxx);
    EXPECT_EQ(now[markLine(1)], QStringLiteral("XDESK1"));
    EXPECT_EQ(now[markLine(3)], QStringLiteral("XOFFICE2"));
    EXPECT_EQ(now[passwordLine(5)], QStringLiteral("$zt-pbkdf2$other"));
}

TEST_F(PasswordFileTest, MarkClearsOnlyThisComputersStaleMark)
{
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    ASSERT_TRUE(MarkLoggedOn(pxx, 4, QStringLiteral("DESK1"))); // left behind by a crash
    ASSERT_TRUE(MarkLoggedOn(pxx, 6, QStringLiteral("OFFICE2")));
    ASSERT_TRUE(MarkLoggedOn(pxx, 1, QStringLiteral("DESK1"), 4));
    ASSERT_TRUE(MarkLoggedOn(pxx, 2, QStringLiteral("DESK1"), 6)); // 6 is not ours: kept

    const PasswordArray now = ReadPasswordFile(pxx);
    EXPECT_EQ(now[markLine(1)], QStringLiteral("XDESK1"));
    EXPECT_EQ(now[markLine(4)], QString());
    EXPECT_EQ(now[markLine(6)], QStringLiteral("XOFFICE2"));
    EXPECT_EQ(CountLoggedOn(now), 3);
}

// A writer stopped between writing its copy and renaming it over the file
// (here: a writer in a child process that ends there) leaves its copy beside
// the file. The next log-on removes that copy, its writer being gone, and
// nothing else: copies a user made of the file under names of his own stay
// as they are, however old, also hidden ones shaped like the writer's copy
// but without its lock file or with more after its six characters, and links
// of that shape.
TEST_F(PasswordFileTest, ALogOnRemovesOnlyTheCopiesAStoppedWriterLeft)
{
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    const QByteArray before = fileBytes(pxx);
    const QStringList userCopies{"MyTeam.pxx.backup",
                                 "MyTeam.pxx.BACKUP",
                                 "MyTeam.pxx.old123",
                                 "MyTeam.pxx.Copy01",
                                 "MyTeam.pxx.bak",
                                 "MyTeam.pxx.XXXXXX",
                                 ".MyTeam.pxx.part-abc123",
                                 ".MyTeam.pxx.part-2027-01-31",
                                 ".MyTeam.pxx.part-abc123-notes.txt"};
    for (const QString &name : userCopies)
        writeBytes(dir.file(name), before);
    const QStringList links{".MyTeam.pxx.part-lnk123", ".MyTeam.pxx.part-lnk456", ".MyTeam.pxx.part-lnk456.lck"};
    for (const QString &name : links)
        ASSERT_TRUE(QFile::link(dir.file("MyTeam.pxx.backup"), dir.file(name)));
    const QStringList beforeStop = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetPasswordCopyHook([] { _exit(0); });
        MarkLoggedOn(pxx, 2, QStringLiteral("DESK2"));
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer was not stopped before its rename";
    QStringList left;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        if (!beforeStop.contains(name))
            left << name;
    ASSERT_FALSE(left.isEmpty()) << "the stopped writer left no copy";
    EXPECT_EQ(fileBytes(pxx), before);

    // Everything beside the file two minutes old.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
    for (const QString &name : left + userCopies) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime)) << name.toStdString();
    }

    ASSERT_TRUE(MarkLoggedOn(pxx, 1, QStringLiteral("DESK1")));

    for (const QString &name : left)
        EXPECT_FALSE(QFileInfo::exists(dir.file(name))) << name.toStdString();
    for (const QString &name : userCopies) {
        EXPECT_TRUE(QFileInfo::exists(dir.file(name))) << name.toStdString();
        EXPECT_EQ(fileBytes(dir.file(name)), before) << name.toStdString();
    }
    for (const QString &name : links)
        EXPECT_TRUE(QFileInfo(dir.file(name)).isSymLink()) << name.toStdString();
    const PasswordArray now = ReadPasswordFile(pxx);
    EXPECT_EQ(now[markLine(1)], QStringLiteral("XDESK1"));
    EXPECT_EQ(now[markLine(2)], QString());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// What lies under a name itself: S_IFREG, S_IFIFO, ...; 0 when nothing does.
mode_t kindOf(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

void removeEntry(const QString &path)
{
    if (!QFile::remove(path))
        QDir().rmdir(path);
}

// A named pipe, a socket or a folder that a user put under the lock file
// name of a writer's copy is no copy of the program's: the log-on looks at
// the name before it opens anything, leaves it and the copy alone and never
// waits on the pipe. One under the password file's own lock file name
// refuses the write at once and says so, the name left as it is.
TEST_F(PasswordFileTest, ALogOnLeavesWhatIsNoPlainFileUnderALockNameAtOnce)
{
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    const QString copy = dir.file(".MyTeam.pxx.part-abcdef");
    for (const test::Special kind : test::kLockNameSpecials) {
        SCOPED_TRACE(test::specialName(kind));
        writeBytes(copy, "the user's");
        ASSERT_TRUE(test::makeSpecial(kind, copy + ".lck"));
        const mode_t made = kindOf(copy + ".lck");
        {
            std::unique_ptr<test::PipeRescue> rescue;
            if (kind == test::Special::Pipe)
                rescue = std::make_unique<test::PipeRescue>(copy + ".lck", std::chrono::milliseconds(100));
            EXPECT_TRUE(MarkLoggedOn(pxx, 1, QStringLiteral("DESK1")));
            EXPECT_FALSE(rescue && rescue->fired()) << "the log-on waited on the pipe";
        }
        EXPECT_EQ(fileBytes(copy), "the user's");
        EXPECT_EQ(kindOf(copy + ".lck"), made);
        EXPECT_EQ(ReadPasswordFile(pxx)[markLine(1)], QStringLiteral("XDESK1"));
        removeEntry(copy + ".lck");
    }
    EXPECT_TRUE(prompts.shown().isEmpty());

    const QByteArray before = fileBytes(pxx);
    for (const test::Special kind : test::kLockNameSpecials) {
        SCOPED_TRACE(test::specialName(kind));
        removeEntry(pxx + ".lck"); // the one the log-ons above made
        ASSERT_TRUE(test::makeSpecial(kind, pxx + ".lck"));
        const mode_t made = kindOf(pxx + ".lck");
        prompts.press(Button::Ok);
        {
            std::unique_ptr<test::PipeRescue> rescue;
            if (kind == test::Special::Pipe)
                rescue = std::make_unique<test::PipeRescue>(pxx + ".lck", std::chrono::milliseconds(100));
            EXPECT_FALSE(MarkLoggedOn(pxx, 2, QStringLiteral("DESK2")));
            EXPECT_FALSE(rescue && rescue->fired()) << "the log-on waited on the pipe";
        }
        ASSERT_FALSE(prompts.shown().isEmpty());
        EXPECT_TRUE(prompts.shown().last().text.startsWith("Error writing to password file at " + pxx))
            << prompts.shown().last().text.toStdString();
        EXPECT_TRUE(prompts.shown().last().text.contains("MyTeam.pxx.lck is no file the program can lock"))
            << prompts.shown().last().text.toStdString();
        EXPECT_EQ(kindOf(pxx + ".lck"), made);
        EXPECT_EQ(fileBytes(pxx), before);
        removeEntry(pxx + ".lck");
    }
}

TEST_F(PasswordFileTest, WritersGiveUpOnALockHeldElsewhereAndSaySo)
{
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    const int other = db::lockBeside(pxx + QStringLiteral(".lck"), pxx, true); // another workstation's writer
    ASSERT_GE(other, 0);
    gDBPath = db;
    gUserRow = 0;
    ASSERT_TRUE(QFile::remove(pxx));
    writeBytes(pxx, "Admin\r\n \r\nXDESK1\r\n");
    prompts.press(Button::Ok).press(Button::Ok);

    EXPECT_FALSE(StorePasswordLine(pxx, 0, QStringLiteral("P")));
    EXPECT_FALSE(LogOffUser());

    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_TRUE(
        prompts.shown()[0].text.startsWith(QStringLiteral("Error writing to password file at ") + pxx + "\nError: "));
    EXPECT_TRUE(
        prompts.shown()[1].text.startsWith(QStringLiteral("Error logging off and writing to password file at ") + pxx));
    EXPECT_EQ(fileBytes(pxx), QByteArray("Admin\r\n \r\nXDESK1\r\n"));
    ::close(other);
}

// A log-on's mark or a password change waits on the program's thread while
// another workstation's writer holds the file: what the user gives meanwhile
// is dropped, as in every wait for another workstation.
TEST_F(PasswordFileTest, InputGivenWhileAWriterWaitsForTheFileIsDropped)
{
    ui::DropInputGivenDuringWaits();
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    const int other = db::lockBeside(pxx + QStringLiteral(".lck"), pxx, true); // another workstation's writer
    ASSERT_GE(other, 0);
    test::InputLog log;
    bool stored = false;
    EXPECT_EQ(test::inputAroundToldWait(
                  log, [&] { stored = StorePasswordLine(pxx, 0, QStringLiteral("P")); }, [other] { ::close(other); }),
              "+A -A +C -C");
    EXPECT_TRUE(stored);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// The lock file left by a writer of another account that crashed (with the
// usual permissions, which refuse others writing) does not shut this
// account out; a new lock file and the rewritten file keep the password
// file's own permissions and group.
TEST_F(PasswordFileTest, AWriterOfAnotherAccountIsNotShutOutByALeftLockFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second account";
    const uid_t nobody = 65534;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    QFile::remove(pxx + QStringLiteral(".lck"));
    ASSERT_EQ(::chmod(QFile::encodeName(pxx).constData(), 0666), 0);
    // What the crashed writer left: its process number, program and host.
    writeBytes(pxx + QStringLiteral(".lck"), "999999\nzentally\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    ASSERT_EQ(::chmod(QFile::encodeName(pxx + QStringLiteral(".lck")).constData(), 0644), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            _exit(2);
        _exit(MarkLoggedOn(pxx, 3, QStringLiteral("DESK9")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadPasswordFile(pxx)[markLine(3)], QStringLiteral("XDESK9"));
    struct stat st
    { };
    ASSERT_EQ(::stat(QFile::encodeName(pxx).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST_F(PasswordFileTest, TheLockFileTakesThePasswordFilesModeAndGroup)
{
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    QFile::remove(pxx + QStringLiteral(".lck"));
    const gid_t group = ::geteuid() == 0 ? 100 : ::getegid();
    ASSERT_EQ(::chown(QFile::encodeName(pxx).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(pxx).constData(), 0660), 0);
    ASSERT_TRUE(MarkLoggedOn(pxx, 1, QStringLiteral("DESK1")));
    for (const QString &file : {pxx, pxx + QStringLiteral(".lck")}) {
        SCOPED_TRACE(file.toStdString());
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0660u);
        EXPECT_EQ(st.st_gid, group);
    }
}

TEST_F(PasswordFileTest, LogOffClearsTheCurrentSlotWhateverComputerItNames)
{
    ASSERT_TRUE(CreateDefaultPassWordFile(pxx));
    ASSERT_TRUE(MarkLoggedOn(pxx, 2, QStringLiteral("OFFICE2")));
    ASSERT_TRUE(MarkLoggedOn(pxx, 7, QStringLiteral("DESK1")));
    gDBPath = db;
    gUserRow = 2;
    EXPECT_TRUE(LogOffUser());
    const PasswordArray now = ReadPasswordFile(pxx);
    EXPECT_EQ(now[markLine(2)], QString());
    EXPECT_EQ(now[markLine(7)], QStringLiteral("XDESK1"));
}

TEST_F(PasswordFileTest, LogOffWithoutDatabaseOrFileDoesNothing)
{
    gUserRow = 0;
    gDBPath.clear();
    EXPECT_TRUE(LogOffUser());
    gDBPath = QStringLiteral("   ");
    EXPECT_TRUE(LogOffUser());
    gDBPath = db;
    EXPECT_TRUE(LogOffUser());
    EXPECT_FALSE(QFile::exists(pxx));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(PasswordFileTest, FailedCreationAbandonedReturnsNothing)
{
    const QString inMissingFolder = dir.file(QStringLiteral("nofolder/MyTeam.pxx"));
    prompts.press(Button::Abort);
    EXPECT_FALSE(CreateDefaultPassWordFile(inMissingFolder));
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(gErrSource, QStringLiteral("basUtil.CreateDefaultPassWordFile"));
}

} // namespace
