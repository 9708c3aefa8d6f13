// The files beside a database: the lock file and the replaced file of a
// compact or repair take the database's own permissions and group, another
// account can open a club whose lock file it cannot write, and copies left by
// an interrupted compact, repair or creation are swept at the next open.
#include "core/program_folder.h"
#include "db_fixtures.h"
#include "platform/db/beside_files.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/table_schema.h"
#include "support/special_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <QElapsedTimer>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zt;
using namespace zt::db;
using namespace zt::db::test;

namespace {

struct Mode
{
    mode_t bits = 0;
    gid_t group = 0;
    bool operator==(const Mode &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Mode &m)
{
    return out << std::oct << m.bits << std::dec << " group " << m.group;
}

Mode modeOf(const QString &path)
{
    struct stat st
    { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, gid_t(-1)};
    return {st.st_mode & 07777, st.st_gid};
}

void setMode(const QString &path, const Mode &m)
{
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chown(name.constData(), uid_t(-1), m.group), 0) << path.toStdString();
    ASSERT_EQ(::chmod(name.constData(), m.bits), 0) << path.toStdString();
}

// A group other than our own where we may use one (root may use any).
gid_t otherGroup()
{
    if (::geteuid() == 0)
        return 100;
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return ::getegid();
}

QString makeDatabase(const zt::test::TempDir &dir, const Mode &mode)
{
    const QString path = dir.file("club.zdb");
    {
        Database db = Database::create(path);
        createTable(db, accountsDef());
        db.execute("INSERT INTO Family(last_name, acct_no) VALUES ('Ames', 1)");
    }
    QFile::remove(path + ".lck");
    setMode(path, mode);
    return path;
}

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("copy");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const zt::test::TempDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Every name in the folder, whatever it is (files, folders, pipes, sockets).
QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList entriesIn(const zt::test::TempDir &dir)
{
    return entriesIn(dir.path());
}

// The kind of what lies under `path` itself (S_IFREG, S_IFIFO, ...); 0 when nothing does.
mode_t kindOf(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Puts `kind` under each of `names` in `dir`, with a rescue for each pipe
// that frees, after 100 ms, whatever waits to open it.
void putSpecials(const QString &folder, zt::test::Special kind, const QStringList &names,
                 std::vector<std::unique_ptr<zt::test::PipeRescue>> &rescues)
{
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        ASSERT_TRUE(zt::test::makeSpecial(kind, path)) << name.toStdString();
        if (kind == zt::test::Special::Pipe)
            rescues.push_back(std::make_unique<zt::test::PipeRescue>(path, std::chrono::milliseconds(100)));
    }
}

void putSpecials(const zt::test::TempDir &dir, zt::test::Special kind, const QStringList &names,
                 std::vector<std::unique_ptr<zt::test::PipeRescue>> &rescues)
{
    putSpecials(dir.path(), kind, names, rescues);
}

const Mode kModes[] = {
    {0600, 0}, // a private club
    {0660, 1}, // shared by a group (1 stands for the other group)
    {0644, 0},
};

Mode resolved(Mode m)
{
    m.group = m.group ? otherGroup() : ::getegid();
    return m;
}

} // namespace

TEST(BesideFiles, TheLockFileTakesTheDatabasesModeAndGroup)
{
    for (const Mode &raw : kModes) {
        const Mode mode = resolved(raw);
        SCOPED_TRACE(::testing::PrintToString(mode));
        zt::test::TempDir dir;
        const QString path = makeDatabase(dir, mode);
        {
            Database db(path, OpenMode::Shared);
        }
        EXPECT_EQ(modeOf(path + ".lck"), mode);

        // A lock file an older run made with the usual permissions is mended.
        QFile::remove(path + ".lck");
        touch(path + ".lck");
        setMode(path + ".lck", {0644, ::getegid()});
        {
            Database db(path, OpenMode::Exclusive);
        }
        EXPECT_EQ(modeOf(path + ".lck"), mode);
    }
}

TEST(BesideFiles, CompactAndRepairKeepTheDatabasesModeAndGroup)
{
    for (const Mode &raw : kModes) {
        const Mode mode = resolved(raw);
        SCOPED_TRACE(::testing::PrintToString(mode));
        zt::test::TempDir dir;
        const QString path = makeDatabase(dir, mode);
        compact(path);
        EXPECT_EQ(modeOf(path), mode) << "compact";
        repair(path);
        EXPECT_EQ(modeOf(path), mode) << "repair";
        Database db(path, OpenMode::Exclusive);
        EXPECT_EQ(db.scalar("SELECT last_name FROM Family").toString(), "Ames");
    }
}

// Another account (here "nobody") opens a club shared by everyone, whether
// the lock file was made by the first user's open or left by an older run
// with permissions that refuse it writing.
TEST(BesideFiles, AnotherAccountOpensAClubWhoseLockFileItDidNotMake)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second account";
    const uid_t nobody = 65534;
    for (const bool olderLock : {false, true}) {
        SCOPED_TRACE(olderLock ? "lock file of an older run" : "lock file of the first open");
        zt::test::TempDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString path = makeDatabase(dir, {0666, 0});
        if (olderLock) {
            touch(path + ".lck");
            setMode(path + ".lck", {0644, 0});
        } else {
            Database first(path, OpenMode::Shared);
        }

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                _exit(200);
            try {
                {
                    Database shared(path, OpenMode::Shared);
                    shared.execute("INSERT INTO Family(last_name, acct_no) VALUES ('Bell', 2)");
                }
                Database exclusive(path, OpenMode::Exclusive);
                _exit(exclusive.scalar("SELECT COUNT(*) FROM Family").toInt() == 2 ? 0 : 201);
            } catch (const DbError &e) {
                _exit(e.number() < 200 ? e.number() : 202);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the open failed with error " << WEXITSTATUS(status);
    }
}

// What an interrupted compact, repair, creation, restore or conversion left
// (each temporary with the lock file the program makes first) is swept at
// the next open once nobody holds its lock; files a user put beside the
// club stay, however much their names look like the program's and however
// old they are.
TEST(BesideFiles, CopiesLeftByAnInterruptedRunAreSweptAtTheNextOpen)
{
    zt::test::TempDir dir;
    const QString path = makeDatabase(dir, {0644, ::getegid()});
    const QStringList stale = {
        "club.zdb.compact-4242-1",        "club.zdb.compact-4242-1.lck", "club.zdb.repair-4242-2",
        "club.zdb.repair-4242-2-journal", "club.zdb.repair-4242-2.lck",  "club.zdb.new-4242-3",
        "club.zdb.new-4242-3-journal",    "club.zdb.new-4242-3.lck",     "club.zdb.new-4242-4.lck",
        "club.zdb.restore-4242-5",        "club.zdb.restore-4242-5.lck", "club.zdb.part",
        "club.zdb.part-journal",          "club.zdb.part.lck",           "club.zdb.part.new-4242-6",
        "club.zdb.part.new-4242-6.lck"};
    // A creation and a restore still at work (their locks held) stay.
    const QStringList working = {"club.zdb.new-77-1", "club.zdb.new-77-1.lck", "club.zdb.restore-77-2",
                                 "club.zdb.restore-77-2.lck"};
    // The user's own files, an hour old.
    const QStringList users = {"club.zdb.backup",          "club.zdb.compact-old", "club.zdb.repair-2024-05",
                               "club.zdb.new-copy",        "club.zdb.new-2024-05", "club.zdb.restore-jan",
                               "club.zdb.restore-2024-05", "other.zdb.compact-1-1"};
    for (const QString &name : stale + working + users)
        touch(dir.file(name));
    for (const QString &name : users) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const int busy = lockBeside(dir.file("club.zdb.new-77-1.lck"), dir.file("club.zdb.new-77-1"), true);
    ASSERT_GE(busy, 0);
    const int restoring = lockBeside(dir.file("club.zdb.restore-77-2.lck"), dir.file("club.zdb.restore-77-2"), true);
    ASSERT_GE(restoring, 0);

    {
        Database db(path, OpenMode::Shared);
    }
    QStringList expected = working + users + QStringList{"club.zdb", "club.zdb.lck"};
    expected.sort();
    EXPECT_EQ(filesIn(dir), expected);

    // Their makers gone, the creation's and the restore's copies go too; so at a compact.
    ::close(busy);
    ::close(restoring);
    touch(dir.file("club.zdb.compact-4242-9"));
    touch(dir.file("club.zdb.compact-4242-9.lck"));
    compact(path);
    for (const QString &gone : working)
        expected.removeAll(gone);
    EXPECT_EQ(filesIn(dir), expected);
}

// A finished file given its name: locked under that name from the moment it
// has it (no sweep at another's open takes it, nobody else opens it first),
// its journal beside it, nothing left under the old name; a name that is
// taken is refused and the file stays open under its own.
TEST(BesideFiles, APublishedFileIsLockedUnderItsNewName)
{
    zt::test::TempDir dir;
    Database made = Database::create(dir.file("club.zdb.new-1-1"));
    made.execute("CREATE TABLE t (n INTEGER)");
    made.execute("INSERT INTO t VALUES (1)");

    touch(dir.file("taken.zdb"));
    EXPECT_THROW(made.publishAs(dir.file("taken.zdb")), DbError);
    EXPECT_EQ(made.scalar("SELECT count(*) FROM t").toInt(), 1);

    made.publishAs(dir.file("club.zdb.part"));
    EXPECT_EQ(made.path(), dir.file("club.zdb.part"));
    EXPECT_EQ(sweepLockedTemporary(dir.file("club.zdb.part")), 0);
    EXPECT_THROW(Database(dir.file("club.zdb.part"), OpenMode::Shared), DbError);
    made.execute("INSERT INTO t VALUES (2)");
    EXPECT_EQ(filesIn(dir), QStringList({"club.zdb.part", "club.zdb.part-journal", "club.zdb.part.lck", "taken.zdb"}));

    made.close();
    EXPECT_EQ(Database(dir.file("club.zdb.part"), OpenMode::Shared).scalar("SELECT count(*) FROM t").toInt(), 2);
}

// A file made for its owner alone keeps to its owner under its new name,
// its lock file too, from the moment it is published, whatever the umask.
TEST(BesideFiles, AnOwnersFileIsPublishedWithAPrivateLockFile)
{
    zt::test::TempDir dir;
    const mode_t umaskBefore = ::umask(022);
    Database made =
        Database::create(dir.file("club.zdb.new-1-1"), OpenMode::Exclusive, Database::NewFileAccess::OwnerOnly);
    made.publishAs(dir.file("club.zdb"));
    ::umask(umaskBefore);
    for (const char *name : {"club.zdb", "club.zdb.lck"}) {
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(dir.file(name)).constData(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

// Temporaries beside a target ("." + name + ".part-XXXXXX", with a lock) are
// swept only when their writer is gone and their target is one asked for:
// the temporary, its lock and libzip's copy of it, and nothing else. A
// user's files of that shape without the lock, with more after the six
// characters, or links (and what they point to) stay byte for byte.
TEST(BesideFiles, PartialFilesAreSweptOnlyWhenTheirWriterIsGone)
{
    zt::test::TempDir dir;
    auto live = std::make_unique<LockedPartial>(dir.file("ZT-BkUpA-01.zip"));
    ASSERT_TRUE(QFileInfo::exists(live->path()));
    EXPECT_TRUE(QFileInfo(live->path()).fileName().startsWith(".ZT-BkUpA-01.zip.part-"));
    EXPECT_EQ(modeOf(live->path()).bits, mode_t(0600));
    const QStringList stale = {".ZT-BkUpA-02.zip.part-abcdef", ".ZT-BkUpA-02.zip.part-abcdef.lck",
                               ".ZT-BkUpA-02.zip.part-abcdef.q1w2e3", ".ZT-BkUpA-05.zip.part-Zz09aB.lck"};
    const QStringList users = {".ZT-BkUpA-03.zip.part-zzzzzz",        ".ZT-BkUpA-01.zip.part-abc123",
                               ".ZT-BkUpA-02.zip.part-2027-01-31",    ".ZT-BkUpA-01.zip.part-abc123-notes.txt",
                               ".ZT-BkUpA-02.zip.part-abcdef.Q1w2E3", ".ZT-BkUpA-02.zip.part-abcdef.notes",
                               ".ZT-BkUpA-07.zip.part-abcdef",        "mine.txt"};
    // A link of the temporary's name beside a free lock, and a temporary
    // whose lock is a link to a user's file.
    const QStringList links = {".ZT-BkUpA-06.zip.part-link01", ".ZT-BkUpA-07.zip.part-abcdef.lck"};
    const QStringList other = {".Other-01.zip.part-yyyyyy", ".Other-01.zip.part-yyyyyy.lck", "ZT-BkUpA-04.zip"};
    for (const QString &name : stale + other + QStringList{".ZT-BkUpA-06.zip.part-link01.lck"})
        touch(dir.file(name));
    for (const QString &name : users)
        ASSERT_TRUE(writeBytes(dir.file(name), "the user's " + name.toUtf8()));
    ASSERT_TRUE(QFile::link(dir.file("mine.txt"), dir.file(links[0])));
    ASSERT_TRUE(QFile::link(dir.file("mine.txt"), dir.file(links[1])));
    const QStringList before = filesIn(dir);

    const int removed = sweepPartials(
        dir.path(), [](const QString &target) { return target.startsWith(QLatin1String("ZT-BkUpA-")); },
        PartialWriter::Archive);
    EXPECT_EQ(removed, int(stale.size()) + 1);
    QStringList expected = before;
    for (const QString &name : stale + QStringList{".ZT-BkUpA-06.zip.part-link01.lck"})
        expected.removeAll(name);
    EXPECT_EQ(filesIn(dir), expected);
    for (const QString &name : users)
        EXPECT_EQ(readBytes(dir.file(name)), "the user's " + name.toUtf8()) << name.toStdString();
    for (const QString &name : links)
        EXPECT_TRUE(QFileInfo(dir.file(name)).isSymLink()) << name.toStdString();

    // A plain writer makes no copy of its temporary: such a name is a user's.
    touch(dir.file(".ZT-BkUpA-08.zip.part-abcdef"));
    touch(dir.file(".ZT-BkUpA-08.zip.part-abcdef.lck"));
    touch(dir.file(".ZT-BkUpA-08.zip.part-abcdef.q1w2e3"));
    EXPECT_EQ(sweepPartials(dir.path(), [](const QString &target) { return target == "ZT-BkUpA-08.zip"; }), 2);
    EXPECT_TRUE(QFileInfo::exists(dir.file(".ZT-BkUpA-08.zip.part-abcdef.q1w2e3")));

    // The writer done, its temporary and lock go with it.
    const QString livePath = live->path();
    live.reset();
    EXPECT_FALSE(QFileInfo::exists(livePath));
    EXPECT_FALSE(QFileInfo::exists(livePath + ".lck"));
}

// A temporary whose lock file this account may not open belongs to a writer
// of another account, who may still be at work on it: it stays.
TEST(BesideFiles, APartialWhoseLockAnotherAccountKeepsStays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second account";
    zt::test::TempDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const LockedPartial live(dir.file("ZT-BkUpA-01.zip")); // its lock file is private to this account
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t nobody = 65534;
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            _exit(2);
        sweepPartials(dir.path(), [](const QString &) { return true; });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(QFileInfo::exists(live.path()));
    EXPECT_TRUE(QFileInfo::exists(live.path() + ".lck"));
}

// What a user puts under the lock file name of one of the program's
// temporaries (a named pipe, a socket, a folder, a link) is no lock of the
// program's: every sweep (at a club's open and compact, of a writer's
// copies, of an archive's, of an extraction's, of the private work folders
// that an import, a backup, a restore, an export or a conversion makes
// first) looks at the name before it opens anything, leaves the name and
// its temporary as they are and returns at once, never waiting on a pipe
// for a writer that does not come.
TEST(BesideFiles, WhatIsNoPlainFileUnderALockNameIsLeftAloneAtOnce)
{
    const QStringList clubCopies = {"club.zdb.compact-77-1", "club.zdb.repair-77-2",   "club.zdb.new-77-3",
                                    "club.zdb.restore-77-4", "club.zdb.part.new-77-5", "club.zdb.part"};
    // A work folder of a killed run with a file in it, and its lock file's name.
    const QStringList workFolder = {"ZentallyTemp-abcdef/import.txt"};
    const QStringList workFolderLock = {"ZentallyTemp-abcdef.lck"};
    const struct
    {
        const char *sweep;
        QStringList temporaries;
        std::function<void(const QString &folder)> run;
        // Whether all it does is the sweep, timed (the roads' own writes and
        // syncs take what the disk gives them; a pipe waited on past 100 ms
        // shows on every row by its rescue).
        bool onlyTheSweep = true;
        // The lock files' names, when they are not "<temporary>.lck".
        QStringList locks = {};
        // Whether the temporaries lie in the per-user cache folder (the
        // work folders) instead of beside a club.
        bool inCache = false;
    } sweeps[] = {
        {"a club's open", clubCopies,
         [](const QString &folder) { Database opened(folder + "/club.zdb", OpenMode::Shared); }, false},
        {"a compact", clubCopies, [](const QString &folder) { compact(folder + "/club.zdb"); }, false},
        {"the club's sweep", clubCopies, [](const QString &folder) { sweepLeftovers(folder + "/club.zdb"); }},
        {"a writer's copies",
         {".MyTeam.pxx.part-abcdef"},
         [](const QString &folder) {
             sweepPartials(folder, [](const QString &target) { return target == "MyTeam.pxx"; });
         }},
        {"an archive's copies",
         {".ZT-BkUpMyTeam-01.zip.part-fifo01", ".ZT-BkUpMyTeam-01.zip.part-fifo01.q1w2e3"},
         [](const QString &folder) {
             sweepPartials(
                 folder, [](const QString &target) { return target.startsWith("ZT-BkUpMyTeam-"); },
                 PartialWriter::Archive);
         }},
        {"an extraction's copies", {".zt-abcdef.part"}, [](const QString &folder) { sweepFixedPartials(folder); }},
        // An import's new work folder (File > Import): the same sweep runs
        // first for every kind of work folder.
        {"a new work folder", workFolder, [](const QString &) { const WorkFolder fresh("ZentallyTemp"); }, false,
         workFolderLock, true},
        {"the work folders' sweep", workFolder, [](const QString &) { SweepWorkFolders("ZentallyTemp"); }, false,
         workFolderLock, true},
    };
    const QByteArray cacheHomeWas = qgetenv("XDG_CACHE_HOME");
    const bool cacheHomeSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const auto restoreCacheHome = qScopeGuard(
        [&] { cacheHomeSet ? void(qputenv("XDG_CACHE_HOME", cacheHomeWas)) : void(qunsetenv("XDG_CACHE_HOME")); });
    for (const auto &sweep : sweeps) {
        for (const zt::test::Special kind : {zt::test::Special::Pipe, zt::test::Special::Socket,
                                             zt::test::Special::Folder, zt::test::Special::LinkToZero}) {
            SCOPED_TRACE(std::string(sweep.sweep) + ", " + zt::test::specialName(kind));
            zt::test::TempDir dir;
            QString folder = dir.path();
            if (sweep.inCache) {
                qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file("cache")));
                folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
                ASSERT_TRUE(QDir().mkpath(folder));
            }
            const auto in = [&folder](const QString &name) { return QDir(folder).filePath(name); };
            if (sweep.temporaries == clubCopies)
                makeDatabase(dir, {0644, ::getegid()});
            QStringList locks = sweep.locks;
            for (const QString &temporary : sweep.temporaries) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(in(temporary)).absolutePath()));
                ASSERT_TRUE(writeBytes(in(temporary), "the user's"));
                if (sweep.locks.isEmpty() && !temporary.endsWith(".q1w2e3"))
                    locks << temporary + ".lck";
            }
            std::vector<std::unique_ptr<zt::test::PipeRescue>> rescues;
            putSpecials(folder, kind, locks, rescues);
            const QStringList before = entriesIn(folder);
            const mode_t kindBefore = kindOf(in(locks.first()));

            QElapsedTimer clock;
            clock.start();
            sweep.run(dir.path());
            const qint64 took = clock.elapsed();
            for (const auto &rescue : rescues)
                EXPECT_FALSE(rescue->fired()) << "the sweep waited on a pipe under a lock file's name";
            if (sweep.onlyTheSweep) {
                EXPECT_LT(took, 100);
            }

            QStringList after = entriesIn(folder);
            after.removeAll("club.zdb.lck"); // the open's own lock file
            EXPECT_EQ(after, before);
            for (const QString &temporary : sweep.temporaries)
                EXPECT_EQ(readBytes(in(temporary)), "the user's") << temporary.toStdString();
            for (const QString &lock : locks)
                EXPECT_EQ(kindOf(in(lock)), kindBefore) << lock.toStdString();
        }
    }
}

// A club whose own lock file's name holds a named pipe, a socket, a folder
// or a link is refused at once, the name left as it is: no lock can be
// taken on it, it is never waited on, and what a link points to keeps its
// permissions (the lock file would be given the club's).
TEST(BesideFiles, AClubWhoseLockFileIsNoPlainFileIsRefusedAtOnce)
{
    const QString link = "link to a file of the user's";
    QStringList kinds = {link};
    for (const zt::test::Special kind : zt::test::kLockNameSpecials)
        kinds << zt::test::specialName(kind);
    for (const QString &kindName : kinds) {
        SCOPED_TRACE(kindName.toStdString());
        zt::test::TempDir dir;
        const QString path = makeDatabase(dir, {0644, ::getegid()});
        std::vector<std::unique_ptr<zt::test::PipeRescue>> rescues;
        if (kindName == link) {
            ASSERT_TRUE(writeBytes(dir.file("mine.txt"), "mine"));
            setMode(dir.file("mine.txt"), {0600, ::getegid()});
            ASSERT_TRUE(QFile::link(dir.file("mine.txt"), dir.file("club.zdb.lck")));
        }
        for (const zt::test::Special kind : zt::test::kLockNameSpecials)
            if (kindName == zt::test::specialName(kind))
                putSpecials(dir, kind, {"club.zdb.lck"}, rescues);
        const mode_t was = kindOf(dir.file("club.zdb.lck"));

        try {
            Database opened(path, OpenMode::Shared);
            ADD_FAILURE() << "the club opened";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_TRUE(e.description().contains(dir.file("club.zdb.lck"))) << e.description().toStdString();
        }
        for (const auto &rescue : rescues)
            EXPECT_FALSE(rescue->fired()) << "the open waited on the pipe";
        EXPECT_EQ(kindOf(dir.file("club.zdb.lck")), was);
        if (kindName == link) {
            EXPECT_EQ(modeOf(dir.file("mine.txt")).bits, mode_t(0600));
            EXPECT_EQ(readBytes(dir.file("mine.txt")), "mine");
        }
    }
}

// The temporaries of a fixed name (".zt-" + six characters + ".part") are as
// long whatever their target is called, and are swept as those named after
// their target are: only with their own free lock file, only the exact
// shape, never a living writer's.
TEST(BesideFiles, FixedNamedPartialsAreSweptOnlyWhenTheirWriterIsGone)
{
    zt::test::TempDir dir;
    const QString longName = QString(251, QLatin1Char('m')) + ".ob3";
    auto live = std::make_unique<LockedPartial>(dir.file(longName), PartialName::Fixed);
    const QString liveName = QFileInfo(live->path()).fileName();
    EXPECT_EQ(liveName.size(), 15) << liveName.toStdString();
    EXPECT_TRUE(liveName.startsWith(".zt-") && liveName.endsWith(".part")) << liveName.toStdString();
    EXPECT_EQ(modeOf(live->path()).bits, mode_t(0600));

    const QStringList stale = {".zt-abcdef.part", ".zt-abcdef.part.lck", ".zt-Zz09aB.part.lck"};
    const QStringList users = {".zt-zzzzzz.part",     ".zt-abc12.part",    ".zt-abcdef.part.bak",
                               ".zt-abcdef.parts",    ".zt-abcdef.part-1", ".zt-abc-de.part",
                               ".zt-abcdef.part.old", "zt-abcdef.part",    ".ZT-abcdef.part"};
    for (const QString &name : stale)
        touch(dir.file(name));
    for (const QString &name : users)
        ASSERT_TRUE(writeBytes(dir.file(name), "the user's " + name.toUtf8()));
    // A link under a lock file's name, beside a temporary of that name.
    touch(dir.file(".zt-link01.part"));
    ASSERT_TRUE(QFile::link(dir.file("zt-abcdef.part"), dir.file(".zt-link01.part.lck")));
    const QStringList before = entriesIn(dir);

    EXPECT_EQ(sweepFixedPartials(dir.path()), int(stale.size()));
    QStringList expected = before;
    for (const QString &name : stale)
        expected.removeAll(name);
    EXPECT_EQ(entriesIn(dir), expected);
    for (const QString &name : users)
        EXPECT_EQ(readBytes(dir.file(name)), "the user's " + name.toUtf8()) << name.toStdString();
    // Those named after a target are not this sweep's.
    EXPECT_EQ(sweepPartials(dir.path(), {}), 0);

    const QString livePath = live->path();
    live.reset();
    EXPECT_FALSE(QFileInfo::exists(livePath));
    EXPECT_FALSE(QFileInfo::exists(livePath + ".lck"));
}
