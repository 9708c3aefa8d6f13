// The program folder and the private work folders.
#include "core/program_folder.h"

#include "platform/db/db_error.h"
#include "support/special_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace zt;

namespace {

TEST(ProgramFolder, FollowsZentallyHomeAndIsCreatedOnFirstUse)
{
    test::TempDir dir;
    const QByteArray old = qgetenv("ZENTALLY_HOME");
    // Two parents are missing as well, so the first use has to make the whole path and not just
    // its last folder.
    const QString home = dir.file(QStringLiteral("not/yet/there"));
    qputenv("ZENTALLY_HOME", home.toUtf8());
    // This call makes the folder, so it has to come before the check that the folder exists.
    EXPECT_EQ(programFolder(), QDir::cleanPath(home));
    EXPECT_TRUE(QFileInfo(home).isDir());
    EXPECT_EQ(programFile(QStringLiteral("ZTError.Log")), QDir::cleanPath(home) + QStringLiteral("/ZTError.Log"));
    // Puts the variable back for tests that run later in the same process. The body uses EXPECT
    // and no ASSERT, so a failed check still reaches this line.
    qputenv("ZENTALLY_HOME", old);
}

TEST(WorkFolder, IsPrivateUnderTheCacheAndGoneAfterTheWork)
{
    // Declared outside the block, so that the path can still be checked once the work folder's
    // destructor has run.
    QString path;
    {
        WorkFolder work(QStringLiteral("ZentallyTemp"));
        path = work.path();
        const QFileInfo info(path);
        EXPECT_TRUE(info.isDir());
        EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("ZentallyTemp-")));
        // Masks out all but the group and other bits; nothing may be left of them.
        EXPECT_EQ(info.permissions()
                      & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());

        QFile f(work.file(QStringLiteral("medical.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("private");
        f.close();
        // A nested folder makes sure that emptying goes below the top level.
        ASSERT_TRUE(QDir().mkpath(work.file(QStringLiteral("sub/deeper"))));
        work.empty();
        // Hidden entries are asked for too, since a leftover dot file would otherwise let the
        // folder pass as empty.
        EXPECT_TRUE(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QFileInfo(path).isDir());

        // Written after the emptying, so that the destructor has a file of its own to remove. This
        // handle is declared after the work folder and is therefore closed before it ends.
        QFile again(work.file(QStringLiteral("left.txt")));
        ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(PrivateFolder, IsMadeOrNarrowedToTheOwner)
{
    test::TempDir dir;
    const auto othersAndGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The parent is missing too, so both levels have to be made.
    const QString made = dir.file(QStringLiteral("new/inner"));
    ASSERT_TRUE(MakePrivateFolder(made));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(QFileInfo(made).permissions() & othersAndGroup, QFileDevice::Permissions());

    // A folder that was already there, open to everyone, is narrowed.
    const QString open = dir.file(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    // Qt keeps one hex digit each for owner, user, group and others, so 0x7777 grants everything
    // to everyone. It is set outright because the umask would trim the mode that mkpath gives.
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(MakePrivateFolder(open));
    EXPECT_EQ(QFileInfo(open).permissions() & othersAndGroup, QFileDevice::Permissions());

    // A file in the way is no folder.
    QFile file(dir.file(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(MakePrivateFolder(file.fileName()));
}

// What is not the program's under one of its names: a link to a user's
// folder (holding a file) or file, a named pipe, a socket. Every call that
// makes, empties, restricts, removes or opens one of the program's folders
// and files leaves it where it is, the user's folder and file as they were
// (modes too), and says what stands where; none waits on the pipe.
TEST(OwnNames, WhatIsNotTheProgramsUnderItsNameIsLeftAloneAndSaid)
{
    // The first text picks what is put under the name, the second is the wording expected in the
    // message.
    struct Kind
    {
        const char *name;
        const char *said;
    };
    const Kind kinds[] = {{"link to a folder", "a symbolic link"},
                          {"link to a file", "a symbolic link"},
                          {"named pipe", "a named pipe"},
                          {"socket", "a socket"}};
    using Call = std::function<bool(const QString &, QString *)>;
    // Gives the five functions one shape: false on refusal, with the reason in the second
    // argument. This lets the same checks run on each of them.
    const std::pair<const char *, Call> calls[] = {
        {"MakePrivateFolder", [](const QString &p, QString *why) { return MakePrivateFolder(p, why); }},
        {"DeleteFilesOfOwnFolder", [](const QString &p, QString *why) { return DeleteFilesOfOwnFolder(p, why); }},
        {"MakePrivateFile", [](const QString &p, QString *why) { return MakePrivateFile(p, why); }},
        {"RemoveOwnFile", [](const QString &p, QString *why) { return RemoveOwnFile(p, why); }},
        {"RequireOwnFileOrMissing",
         [](const QString &p, QString *why) {
             // This function reports by throwing, so the exception's description is turned into
             // the reason that the others pass back.
             try {
                 RequireOwnFileOrMissing(p);
                 return true;
             } catch (const FileError &e) {
                 *why = e.description();
                 return false;
             }
         }},
    };
    for (const Kind &kind : kinds) {
        // Four kinds times five calls make twenty cases. Each gets a temporary folder of its own,
        // so that damage done by one call cannot show up under another.
        for (const auto &[callName, call] : calls) {
            SCOPED_TRACE(std::string(kind.name) + " / " + callName);
            test::TempDir dir;
            const QString folder = dir.file(QStringLiteral("Letters"));
            const QString kept = QDir(folder).filePath(QStringLiteral("to the coach.txt"));
            ASSERT_TRUE(QDir().mkdir(folder));
            {
                // The block closes the file, so its bytes are on disk before the call under test.
                QFile f(kept);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("the user's");
            }
            // Both modes are set outright, whatever the umask, and are open to others on purpose:
            // a call that narrowed the target through the link would change them.
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0644), 0);
            const QString name = dir.file(QStringLiteral("ZIPTemp"));
            const std::string kindName = kind.name;
            if (kindName == "link to a folder")
                ASSERT_TRUE(QFile::link(folder, name));
            else if (kindName == "link to a file")
                ASSERT_TRUE(QFile::link(kept, name));
            else
                ASSERT_TRUE(
                    test::makeSpecial(kindName == "socket" ? test::Special::Socket : test::Special::Pipe, name));
            // Read with lstat, which describes the link itself and not its target. Mode and inode
            // are compared with a second reading after the call, so an entry replaced by another
            // kind of thing is noticed as well.
            struct stat before
            { };
            ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &before), 0);

            QString why;
            EXPECT_FALSE(call(name, &why));
            // The noun at the end follows the function's name: those with "Folder" in it say
            // "folder", the rest "file". MakePrivateFile on a socket has to say "is a socket, not
            // a file of this program's".
            EXPECT_EQ(why,
                      QStringLiteral("%1 is %2, not a %3 of this program's: it is left alone as it is.")
                          .arg(QDir::toNativeSeparators(name), QLatin1String(kind.said),
                               QString::fromLatin1(
                                   std::string(callName).find("Folder") != std::string::npos ? "folder" : "file")));
            struct stat after
            { };
            ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &after), 0) << "the name was removed";
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            // 0x7755 is mode 0755 in Qt's form: the second digit repeats the owner's rights,
            // because the user running the test owns the folder. In the same way 0x6644 stands for
            // 0644.
            EXPECT_EQ(QFileInfo(folder).permissions(), QFileDevice::Permissions(0x7755));
            EXPECT_EQ(QFileInfo(kept).permissions(), QFileDevice::Permissions(0x6644));
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "the user's");
        }
    }
}

// The per-user cache folder moved into `dir` for the test's life.
class CacheIn
{
public:
    // The initialisers save the old value, and whether there was one, before the body changes the
    // variable. The folder is asked for only after the change, since the answer depends on it.
    explicit CacheIn(const test::TempDir &dir)
        : m_was(qgetenv("XDG_CACHE_HOME")), m_wasSet(qEnvironmentVariableIsSet("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(QStringLiteral("cache"))));
        m_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(m_folder);
    }
    // A variable that was unset is removed again and not left behind as an empty one. Declare this
    // object after its TempDir, so that the environment is restored before the folder goes.
    ~CacheIn() { m_wasSet ? void(qputenv("XDG_CACHE_HOME", m_was)) : void(qunsetenv("XDG_CACHE_HOME")); }
    // A copy would restore the environment a second time, so copying is ruled out.
    CacheIn(const CacheIn &) = delete;
    CacheIn &operator=(const CacheIn &) = delete;
    QString file(const QString &name) const { return QDir(m_folder).filePath(name); }

private:
    QByteArray m_was;
    bool m_wasSet;
    QString m_folder;
};

// True only when all bytes were taken. Empty bytes also succeed and leave an empty file, which is
// how the tests below make their lock files.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives a marker that no test writes, so a lost file fails the
// comparison and is not mistaken for an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Looks at the entry without opening it, since opening a pipe can wait for the other end. With
// lstat, a link to a pipe does not count as a pipe.
bool isPipe(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// What stands under a work folder's name is the program's only when it is a
// real folder: a link to a user's folder, file or pipe is left alone with
// its lock file, whether the lock is there or not, by the sweep and by every
// new work folder (each runs the sweep first). A real folder that a killed
// run left is still removed, and a link inside it goes without what it
// points to.
TEST(WorkFolder, TheSweepFollowsNoLinkAndLeavesWhatIsNoRealFolderWithItsLock)
{
    // Carries the prefix of the program's work folders, so the sweep has to consider it and can
    // spare it only for what it is.
    const QString name = QStringLiteral("ZentallyTemp-abcdef");
    const struct
    {
        const char *target;
        // Makes the user's own thing at `path`; gives whether it is intact.
        std::function<bool(const QString &path)> make;
        std::function<bool(const QString &path)> intact;
    } targets[] = {
        {"a folder holding a file",
         [](const QString &path) {
             return QDir().mkpath(path) && writeFile(path + QStringLiteral("/letters.txt"), "the user's");
         },
         [](const QString &path) { return readFile(path + QStringLiteral("/letters.txt")) == "the user's"; }},
        {"a file", [](const QString &path) { return writeFile(path, "the user's"); },
         [](const QString &path) { return readFile(path) == "the user's"; }},
        {"a pipe", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         isPipe},
    };
    // The sweep is reached directly, and through the constructor of a work folder that ends again
    // at once.
    const struct
    {
        const char *road;
        std::function<void()> run;
    } roads[] = {
        {"the sweep", [] { SweepWorkFolders(QStringLiteral("ZentallyTemp")); }},
        {"a new work folder", [] { const WorkFolder fresh(QStringLiteral("ZentallyTemp")); }},
    };
    for (const auto &road : roads) {
        for (const auto &target : targets) {
            for (const bool withLock : {true, false}) {
                SCOPED_TRACE(std::string(road.road) + ", a link to " + target.target
                             + (withLock ? ", lock plain" : ", no lock"));
                // The order matters: the cache setting is undone before the temporary folder it
                // points into is removed.
                test::TempDir dir;
                const CacheIn cache(dir);
                const QString users = dir.file(QStringLiteral("users-own"));
                ASSERT_TRUE(target.make(users));
                ASSERT_TRUE(QFile::link(users, cache.file(name)));
                if (withLock) {
                    ASSERT_TRUE(writeFile(cache.file(name + QStringLiteral(".lck")), {}));
                }

                road.run();

                EXPECT_TRUE(target.intact(users));
                EXPECT_TRUE(QFileInfo(cache.file(name)).isSymLink());
                EXPECT_EQ(QFileInfo(cache.file(name)).symLinkTarget(), users);
                // The lock file must be there exactly when the test made it: the sweep neither
                // removes it nor makes one.
                EXPECT_EQ(QFileInfo::exists(cache.file(name + QStringLiteral(".lck"))), withLock);
            }
        }

        // A real work folder of a killed run, holding a folder and a link
        // to a user's folder.
        SCOPED_TRACE(std::string(road.road) + ", a real stale work folder");
        test::TempDir dir;
        const CacheIn cache(dir);
        const QString users = dir.file(QStringLiteral("users-own"));
        ASSERT_TRUE(QDir().mkpath(users));
        ASSERT_TRUE(writeFile(users + QStringLiteral("/letters.txt"), "the user's"));
        const QString stale = cache.file(name);
        ASSERT_TRUE(QDir().mkpath(stale + QStringLiteral("/sub")));
        ASSERT_TRUE(writeFile(stale + QStringLiteral("/sub/import.txt"), "medical"));
        // One link to a folder lies below the top level and one to a file lies at the top, so a
        // removal that followed either of them would destroy the user's letter.
        ASSERT_TRUE(QFile::link(users, stale + QStringLiteral("/sub/outside")));
        ASSERT_TRUE(QFile::link(users + QStringLiteral("/letters.txt"), stale + QStringLiteral("/letter")));
        // An empty file stands for the lock of the killed run. Here it has to go with its folder,
        // whereas the links above keep theirs.
        ASSERT_TRUE(writeFile(stale + QStringLiteral(".lck"), {}));

        road.run();

        EXPECT_FALSE(QFileInfo::exists(stale));
        EXPECT_FALSE(QFileInfo::exists(stale + QStringLiteral(".lck")));
        EXPECT_EQ(readFile(users + QStringLiteral("/letters.txt")), "the user's");
    }
}

// Emptying a work folder, and its end, remove a link in it and leave what
// the link points to.
TEST(WorkFolder, EmptyingAndEndingRemoveALinkInsideWithoutWhatItPointsTo)
{
    test::TempDir dir;
    const CacheIn cache(dir);
    const QString users = dir.file(QStringLiteral("users-own"));
    ASSERT_TRUE(QDir().mkpath(users));
    ASSERT_TRUE(writeFile(users + QStringLiteral("/letters.txt"), "the user's"));
    QString path;
    {
        WorkFolder work(QStringLiteral("ZentallyTemp"));
        path = work.path();
        ASSERT_TRUE(QFile::link(users, work.file(QStringLiteral("outside"))));
        ASSERT_TRUE(QDir().mkpath(work.file(QStringLiteral("sub"))));
        ASSERT_TRUE(QFile::link(users, work.file(QStringLiteral("sub/outside"))));
        work.empty();
        // QDir::System makes broken links and special files count too, so a link that stayed
        // behind cannot be overlooked.
        EXPECT_TRUE(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        EXPECT_EQ(readFile(users + QStringLiteral("/letters.txt")), "the user's");
        // Made after the emptying, so that the destructor meets a link as well.
        ASSERT_TRUE(QFile::link(users, work.file(QStringLiteral("again"))));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lck")));
    EXPECT_EQ(readFile(users + QStringLiteral("/letters.txt")), "the user's");
}

} // namespace
