#include "backup/backup_files.h"
#include "backup/backup_header.h"
#include "backup/backup_run.h"
#include "backup/windows/backup_commands.h"
#include "backup/windows/backup_window.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "schema/new_database.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "shell/ui/repair_compact.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zt;
using namespace zt::backup;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Permission bits and group of a file.
std::pair<mode_t, gid_t> modeOf(const QString &path)
{
    struct stat st
    { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, gid_t(-1)};
    return {st.st_mode & 07777, st.st_gid};
}

// A group other than our own where we may use one (root may use any).
gid_t sharedGroup()
{
    return ::geteuid() == 0 ? 100 : ::getegid();
}

void shareWithGroup(const QString &path)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), sharedGroup()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0660), 0);
}

// The files of a folder that are not what it should hold: hidden files and
// the temporary copies of a backup or a restore.
QStringList strayFilesIn(const QString &folder)
{
    QStringList stray;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith('.') || name.contains(".restore-") || name.contains(".part"))
            stray << name;
    return stray;
}

void touch(const QString &path, const QDateTime &when)
{
    writeFile(path, "archive");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// A club database with one account whose last name tells which state it is in.
class ClubFiles : public ::testing::Test
{
protected:
    QString makeClub(const QString &path, const QString &state)
    {
        std::unique_ptr<db::Database> created;
        EXPECT_TRUE(CreateNewDataDatabase(path, created));
        created.reset();
        setState(path, state);
        return path;
    }
    static void setState(const QString &path, const QString &state)
    {
        db::Database d(path, db::OpenMode::Exclusive);
        d.execute(QStringLiteral("DELETE FROM Family"));
        d.execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname) VALUES (1, ?)"), {state});
    }
    static QString stateOf(const QString &path)
    {
        db::Database d(path, db::OpenMode::Shared);
        return d.scalar(QStringLiteral("SELECT primary_lastname FROM Family")).toString();
    }
    RestorePlan planFor(const QString &archive, const QString &target)
    {
        RestorePlan plan;
        plan.archivePath = archive;
        plan.memberName = QStringLiteral("MyTeam.zdb");
        plan.targetPath = target;
        plan.workFolder = work.path();
        plan.isClubDatabase = [](db::Database &d) { return IsZTDatabase(d); };
        plan.confirmOverwrite = [this] {
            ++questions;
            return answer;
        };
        return plan;
    }
    QString backUp(const QString &db, const QString &archive)
    {
        BackupRequest request;
        request.databasePath = db;
        request.archivePath = archive;
        request.header =
            BackupCommentHeader(QStringLiteral("before the meet"), QStringLiteral("Harbour"), QStringLiteral("5.1Fe"));
        request.errorLogPath = dir.file(QStringLiteral("ZTERROR.LOG"));
        request.workFolder = work.path();
        const zip::Result r = BackupDatabase(request);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return archive;
    }

    test::TempDir dir, work, other;
    int questions = 0;
    bool answer = true;
};

} // namespace

TEST(BackupHeader, ColumnsOfTheCommentHeader)
{
    struct Case
    {
        QString comment, organisation;
        QString expectComment, expectOrg;
    };
    const QString twoLines = QString(49, QLatin1Char('a')) + QStringLiteral("\r\n") + QString(49, QLatin1Char('b'));
    const Case cases[] = {
        {QString(), QStringLiteral("Harbour Swim Club"), QString(100, QLatin1Char(' ')),
         QStringLiteral("Harbour Swim Club")},
        {twoLines, QString(), twoLines, QString()},
        {QString(120, QLatin1Char('c')), QString(60, QLatin1Char('O')), QString(100, QLatin1Char('c')),
         QString(50, QLatin1Char('O'))},
        {QStringLiteral("Caf\u00e9 night"), QStringLiteral("  Spaced  "),
         QStringLiteral("Caf\u00e9 night").leftJustified(100), QStringLiteral("Spaced")},
    };
    for (const Case &c : cases) {
        const QString h = BackupCommentHeader(c.comment, c.organisation, QStringLiteral("5.1Fe"));
        ASSERT_EQ(h.size(), 160);
        EXPECT_TRUE(h.startsWith(QStringLiteral("ZTGR")));
        EXPECT_EQ(h.mid(154), QStringLiteral("5.1Fe ")) << "column 160 is a space";
        const QByteArray stored = HeaderBytes(h);
        EXPECT_EQ(stored.size(), 160) << "one byte per column";
        const BackupHeader read = ReadBackupHeader(stored);
        EXPECT_TRUE(read.valid);
        EXPECT_EQ(read.comment, c.expectComment);
        EXPECT_EQ(read.organisation, c.expectOrg);
        EXPECT_EQ(read.version, QStringLiteral("5.1Fe"));
    }
    const BackupHeader silent = ReadBackupHeader(HeaderBytes(SilentBackupHeader()));
    EXPECT_TRUE(silent.valid);
    EXPECT_EQ(silent.comment, QStringLiteral("Silent Backup").leftJustified(100));
    EXPECT_EQ(silent.version, QString());
    EXPECT_FALSE(ReadBackupHeader("ztgr lower case marker").valid);
    EXPECT_FALSE(ReadBackupHeader("").valid);
}

TEST(BackupFiles, BackupNumbersFrom01To99)
{
    test::TempDir dir;
    EXPECT_EQ(QFileInfo(NextBackupArchive(dir.path(), "MyTeam").path).fileName(), "ZT-BkUpMyTeam-01.zip");
    writeFile(dir.file("ZT-BkUpMyTeam-02.zip"), "x");
    EXPECT_EQ(QFileInfo(NextBackupArchive(dir.path(), "MyTeam").path).fileName(), "ZT-BkUpMyTeam-01.zip");
    writeFile(dir.file("ZT-BkUpMyTeam-01.zip"), "x");
    EXPECT_EQ(QFileInfo(NextBackupArchive(dir.path(), "MyTeam").path).fileName(), "ZT-BkUpMyTeam-03.zip");
    for (int n = 1; n <= 99; ++n)
        writeFile(BackupArchivePath(dir.path(), "MyTeam", n), "x");
    const NextBackup full = NextBackupArchive(dir.path(), "MyTeam");
    EXPECT_EQ(QFileInfo(full.path).fileName(), "ZT-BkUpMyTeam-01.zip");
    EXPECT_TRUE(full.exists);
    EXPECT_EQ(BackupArchivePath("/", "A", 7), "/ZT-BkUpA-07.zip") << "a root folder gets no second separator";
}

TEST(BackupFiles, ArchiveBackupNumbersReplaceTheOldest)
{
    test::TempDir dir;
    const QDateTime noon(QDate(2026, 5, 1), QTime(12, 30));
    EXPECT_EQ(NextArchiveNumber(dir.path(), "MyTeam"), 1);
    for (int n : {1, 2, 4})
        touch(ArchiveBackupPath(dir.path(), "MyTeam", n), noon);
    // Names of other databases and other forms do not count.
    touch(dir.file("ZT-Archive-MyTeam-2-03.zip"), noon);
    touch(dir.file("ZT-Archive-MyTeam-old.zip"), noon);
    EXPECT_EQ(NextArchiveNumber(dir.path(), "MyTeam"), 3);
    for (int n = 1; n <= 9; ++n)
        touch(ArchiveBackupPath(dir.path(), "MyTeam", n), noon.addDays(n));
    EXPECT_EQ(NextArchiveNumber(dir.path(), "MyTeam"), 10);
    // All ten: the one modified longest ago, 12:30 being older than 18:00 and newer than 11:59.
    touch(ArchiveBackupPath(dir.path(), "MyTeam", 10), noon.addDays(20));
    touch(ArchiveBackupPath(dir.path(), "MyTeam", 6), QDateTime(QDate(2026, 4, 1), QTime(18, 0)));
    touch(ArchiveBackupPath(dir.path(), "MyTeam", 7), QDateTime(QDate(2026, 4, 1), QTime(12, 30)));
    EXPECT_EQ(NextArchiveNumber(dir.path(), "MyTeam"), 7);
    touch(ArchiveBackupPath(dir.path(), "MyTeam", 3), QDateTime(QDate(2026, 4, 1), QTime(11, 59)));
    EXPECT_EQ(NextArchiveNumber(dir.path(), "MyTeam"), 3);
    EXPECT_EQ(DatabaseNameOf("/data/Club.ZDB"), "Club");
}

TEST(BackupFiles, RestoreTextsAndTargetPaths)
{
    struct Size
    {
        qint64 bytes;
        const char *text;
    };
    for (const Size &s : {Size{2500000, "2.5 megabytes"}, Size{250000, ".25 megabytes"},
                          Size{12000000, "12. megabytes"}, Size{1234567, "1.23 megabytes"}, Size{999, ". megabytes"}})
        EXPECT_EQ(MegabytesText(s.bytes), QString::fromLatin1(s.text)) << s.bytes;
    EXPECT_EQ(MegabytesText(2500000, QLatin1Char(',')), "2,5 megabytes");

    const QString sixty(60, QLatin1Char('p'));
    EXPECT_EQ(ShortenedPath(sixty, 60), sixty);
    EXPECT_EQ(ShortenedPath(QLatin1Char('/') + sixty, 60), QStringLiteral("/pp...") + sixty);
    EXPECT_EQ(MemberBaseName("My.Team.zdb"), "My");
    EXPECT_EQ(MemberBaseName("NoPoint"), "NoPoint");

    struct Target
    {
        RestoreOption option;
        const char *chosen;
        const char *name;
        const char *expect;
    };
    const Target targets[] = {
        {RestoreOption::ReplaceOpen, "", "Other", "/home/u/ZentallyData/MyTeam.zdb"},
        {RestoreOption::OpenFolder, "", "Other", "/home/u/ZentallyData/Other.zdb"},
        {RestoreOption::ChosenFolder, "/", "Other", "/Other.zdb"},
        {RestoreOption::ChosenFolder, "/media/stick", "Other", "/media/stick/Other.zdb"},
        {RestoreOption::ChosenFolder, "/media/stick/", "MyTeam", "/media/stick/MyTeam.zdb"},
    };
    for (const Target &t : targets)
        EXPECT_EQ(RestoreTargetPath(t.option, "/home/u/ZentallyData/MyTeam.zdb", t.chosen, t.name), t.expect);
}

TEST_F(ClubFiles, BackUpChangeAndRestoreOverItselfAndBesideIt)
{
    const QString db = makeClub(dir.file("MyTeam.zdb"), "backed up");
    writeFile(dir.file("ZTERROR.LOG"), "an error line\n");
    // The backup reads through the open connection, as the window does.
    {
        db::Database open(db, db::OpenMode::Exclusive);
        BackupRequest request;
        request.databasePath = db;
        request.openConnection = &open;
        request.archivePath = other.file("ZT-BkUpMyTeam-01.zip");
        request.header = BackupCommentHeader("c", "Harbour", "5.1Fe");
        request.errorLogPath = dir.file("ZTERROR.LOG");
        request.workFolder = work.path();
        ASSERT_TRUE(BackupDatabase(request).ok());
    }
    const QString archive = other.file("ZT-BkUpMyTeam-01.zip");
    zip::Reader reader(archive);
    ASSERT_EQ(reader.members().size(), 2);
    EXPECT_EQ(reader.members()[0].name, "MyTeam.zdb");
    EXPECT_EQ(reader.members()[1].name, "ZTERROR.LOG");
    EXPECT_EQ(ReadBackupHeader(reader.comment()).organisation, "Harbour");
    EXPECT_TRUE(QDir(work.path()).isEmpty())
        << "the snapshot is removed"
        << QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();

    setState(db, "changed");
    writeFile(db + "-journal", "a stale journal of the replaced file");
    RestoreOutcome o = RestoreDatabase([&] {
        RestorePlan p = planFor(archive, db);
        p.replaceOpen = true;
        return p;
    }());
    ASSERT_EQ(o.status, RestoreOutcome::Status::Done) << o.message.toStdString();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(stateOf(db), "backed up");
    EXPECT_FALSE(QFileInfo::exists(db + "-journal"));
    EXPECT_TRUE(o.archived);
    EXPECT_EQ(QFileInfo(o.archivePath).fileName(), "ZT-Archive-MyTeam-01.zip");

    // The archive backup holds the state the restore replaced, and is itself restorable.
    RestoreOutcome back = RestoreDatabase(planFor(o.archivePath, dir.file("Beside.zdb")));
    ASSERT_EQ(back.status, RestoreOutcome::Status::Done) << back.message.toStdString();
    EXPECT_EQ(questions, 1) << "a new file is written without a question";
    EXPECT_FALSE(back.archived);
    EXPECT_EQ(stateOf(dir.file("Beside.zdb")), "changed");
    EXPECT_EQ(stateOf(db), "backed up");
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << "the extracted copy is removed";
}

// The user file travels in the backup beside the database and comes back
// with it, under the restored database's name; the archive backup of a
// replaced club keeps its user file too. Backups and new files take the
// permissions and group of the club they come from.
TEST_F(ClubFiles, TheUserFileAndTheModeTravelWithTheDatabase)
{
    const QString db = makeClub(dir.file("MyTeam.zdb"), "backed up");
    writeFile(dir.file("MyTeam.pxx"), "users of the backup");
    shareWithGroup(db);
    const QString archive = other.file("ZT-BkUpMyTeam-01.zip");
    {
        BackupRequest request;
        request.databasePath = db;
        request.userFilePath = dir.file("MyTeam.pxx");
        request.archivePath = archive;
        request.header = BackupCommentHeader("c", "Harbour", "5.1Fe");
        request.workFolder = work.path();
        ASSERT_TRUE(BackupDatabase(request).ok());
    }
    {
        zip::Reader reader(archive);
        QStringList names;
        for (const zip::Member &m : reader.members())
            names << m.name;
        EXPECT_EQ(names, QStringList({"MyTeam.zdb", "MyTeam.pxx"}));
    }
    EXPECT_EQ(modeOf(archive), std::make_pair(mode_t(0660), sharedGroup()));

    // Under another name in another folder: both files, shared like the club.
    const auto planWithUsers = [&](const QString &target) {
        RestorePlan plan = planFor(archive, target);
        plan.userFileMember = "MyTeam.pxx";
        plan.userFileTarget = target.chopped(3) + "pxx";
        plan.modeReference = db;
        return plan;
    };
    const QString copy = other.file("Copy.zdb");
    RestoreOutcome o = RestoreDatabase(planWithUsers(copy));
    ASSERT_EQ(o.status, RestoreOutcome::Status::Done) << o.message.toStdString();
    EXPECT_TRUE(o.userFileRestored);
    EXPECT_EQ(readFile(other.file("Copy.pxx")), "users of the backup");
    EXPECT_EQ(modeOf(copy), std::make_pair(mode_t(0660), sharedGroup()));
    EXPECT_EQ(modeOf(other.file("Copy.pxx")), std::make_pair(mode_t(0660), sharedGroup()));

    // Over the club itself: its own user file goes into the archive backup first.
    writeFile(dir.file("MyTeam.pxx"), "users since");
    o = RestoreDatabase(planWithUsers(db));
    ASSERT_EQ(o.status, RestoreOutcome::Status::Done) << o.message.toStdString();
    EXPECT_EQ(readFile(dir.file("MyTeam.pxx")), "users of the backup");
    EXPECT_EQ(modeOf(o.archivePath), std::make_pair(mode_t(0660), sharedGroup()));
    RestoreOutcome back = RestoreDatabase([&] {
        RestorePlan plan = planFor(o.archivePath, other.file("Before.zdb"));
        plan.userFileMember = "MyTeam.pxx";
        plan.userFileTarget = other.file("Before.pxx");
        return plan;
    }());
    ASSERT_EQ(back.status, RestoreOutcome::Status::Done) << back.message.toStdString();
    EXPECT_EQ(readFile(other.file("Before.pxx")), "users since");

    // A backup without a user file restores the database alone.
    const QString bare = backUp(db, other.file("ZT-BkUpMyTeam-02.zip"));
    o = RestoreDatabase([&] {
        RestorePlan plan = planFor(bare, other.file("Bare.zdb"));
        plan.userFileMember = "MyTeam.pxx";
        plan.userFileTarget = other.file("Bare.pxx");
        return plan;
    }());
    ASSERT_EQ(o.status, RestoreOutcome::Status::Done) << o.message.toStdString();
    EXPECT_FALSE(o.userFileRestored);
    EXPECT_TRUE(QFileInfo::exists(other.file("Bare.zdb")));
    EXPECT_FALSE(QFileInfo::exists(other.file("Bare.pxx")));
}

// Under the usual umask a new club, its user file (password hashes), its
// lock file, its backups, the archive backup of a restore over it and a
// restored copy are its owner's alone; once the user gives the club file a
// group mode, a user file made anew takes it as the backups do.
TEST_F(ClubFiles, ANewClubAndWhatIsMadeOfItArePrivateUnderTheUsualUmask)
{
    const mode_t umaskBefore = ::umask(022);
    const QString db = makeClub(dir.file("MyTeam.zdb"), "new");
    const QString users = PasswordFilePath(db);
    ASSERT_TRUE(CreateDefaultPassWordFile(users));
    const QString archive = backUp(db, other.file("ZT-BkUpMyTeam-01.zip"));
    const QString copy = other.file("Copy.zdb");
    const RestoreOutcome restored = RestoreDatabase(planFor(archive, copy));
    ASSERT_EQ(restored.status, RestoreOutcome::Status::Done) << restored.message.toStdString();
    const RestoreOutcome over = RestoreDatabase(planFor(archive, db));
    ASSERT_EQ(over.status, RestoreOutcome::Status::Done) << over.message.toStdString();
    for (const QString &file : {db, db + ".lck", users, archive, copy, over.archivePath})
        EXPECT_EQ(modeOf(file).first, mode_t(0600)) << file.toStdString();

    shareWithGroup(db);
    ASSERT_TRUE(QFile::remove(users));
    ASSERT_TRUE(CreateDefaultPassWordFile(users));
    EXPECT_EQ(modeOf(users), std::make_pair(mode_t(0660), sharedGroup()));
    EXPECT_EQ(modeOf(backUp(db, other.file("ZT-BkUpMyTeam-02.zip"))), std::make_pair(mode_t(0660), sharedGroup()));
    ::umask(umaskBefore);
}

TEST_F(ClubFiles, RefusedArchivesLeaveTheTargetUntouched)
{
    const QString db = makeClub(dir.file("MyTeam.zdb"), "original");
    const QByteArray before = readFile(db);
    const QString good = backUp(makeClub(other.file("MyTeam.zdb"), "from backup"), other.file("good.zip"));

    QByteArray damagedBytes = readFile(good);
    damagedBytes.truncate(damagedBytes.size() * 2 / 3);
    writeFile(other.file("cut.zip"), damagedBytes);
    ASSERT_TRUE(test::writeZip(other.file("slip.zip"), {{"../MyTeam.zdb", readFile(other.file("MyTeam.zdb"))}}));
    ASSERT_TRUE(test::writeZip(other.file("text.zip"), {{"MyTeam.zdb", "this is no database at all"}}));
    {
        db::Database plain = db::Database::create(other.file("plain.zdb"));
        plain.executeScript("CREATE TABLE Family (acct_no INTEGER)");
    }
    ASSERT_TRUE(test::writeZip(other.file("plain.zip"), {{"MyTeam.zdb", readFile(other.file("plain.zdb"))}}));
    QByteArray broken = readFile(other.file("MyTeam.zdb"));
    for (qsizetype i = 4096; i < 4096 + 16; ++i) // the header of the second page
        broken[i] = char(0xee);
    ASSERT_TRUE(test::writeZip(other.file("broken.zip"), {{"MyTeam.zdb", broken}}));

    using S = RestoreOutcome::Status;
    struct Case
    {
        const char *archive;
        S status;
    };
    for (const Case &c :
         {Case{"cut.zip", S::ExtractFailed}, Case{"slip.zip", S::ExtractFailed}, Case{"text.zip", S::NotValid},
          Case{"plain.zip", S::NotValid}, Case{"broken.zip", S::NotValid}, Case{"missing.zip", S::ExtractFailed}}) {
        RestorePlan plan = planFor(other.file(c.archive), db);
        plan.replaceOpen = true;
        const RestoreOutcome o = RestoreDatabase(plan);
        EXPECT_EQ(o.status, c.status) << c.archive << " " << o.message.toStdString();
        EXPECT_EQ(readFile(db), before) << c.archive;
        EXPECT_TRUE(QDir(work.path()).isEmpty())
            << c.archive
            << QDir(work.path())
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                   .join(' ')
                   .toStdString();
    }
    EXPECT_EQ(questions, 0) << "nothing is asked before the copy has passed its checks";
    EXPECT_EQ(RestoreDatabase(planFor(other.file("slip.zip"), db)).code, zip::kUnsafeName);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(work.path()).absolutePath() + "/MyTeam.zdb"));

    answer = false;
    EXPECT_EQ(RestoreDatabase(planFor(good, db)).status, S::Cancelled);
    EXPECT_EQ(readFile(db), before);
    QStringList archives = QDir(dir.path()).entryList({"ZT-Archive-*"});
    EXPECT_TRUE(archives.isEmpty()) << "a cancel writes no archive backup";

    // No archive backup, no replacement: a folder in the way of the archive's name keeps the file.
    answer = true;
    ASSERT_TRUE(QDir().mkpath(dir.file("ZT-Archive-MyTeam-01.zip")));
    const RestoreOutcome refused = RestoreDatabase(planFor(good, db));
    EXPECT_EQ(refused.status, S::ArchiveFailed);
    EXPECT_NE(refused.code, 0);
    EXPECT_EQ(readFile(db), before);
}

// A backup of a few hundred kilobytes whose club says it holds 400 MB (a
// file of zeros packs that well) is refused by the size its member states,
// before a byte of it is written, and the club stays as it was. It used to
// be written out whole, then found to be no club.
TEST_F(ClubFiles, AMemberFarLargerThanItsBackupCanHoldIsRefusedBeforeAnythingIsWritten)
{
    const QString db = makeClub(dir.file("MyTeam.zdb"), "original");
    const QByteArray before = readFile(db);
    test::TempDir packed;
    {
        QFile zeros(packed.file("MyTeam.zdb")); // sparse: nothing on the disk
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zeros.resize(qint64(400) << 20));
    }
    const QString bomb = other.file("bomb.zip");
    zip::WriteOptions level;
    level.compressionLevel = 9;
    ASSERT_TRUE(zip::WriteArchive(bomb, {packed.file("MyTeam.zdb")}, level).ok());
    ASSERT_LT(QFileInfo(bomb).size(), qint64(1) << 20);
    ASSERT_GT(qint64(400) << 20, RestoreMemberBound(QFileInfo(bomb).size()));

    RestorePlan plan = planFor(bomb, db);
    plan.replaceOpen = true;
    int told = 0;
    plan.progress = Progress([&](const Progress::State &) {
        ++told;
        return true;
    });
    const RestoreOutcome o = RestoreDatabase(plan);
    EXPECT_EQ(o.status, RestoreOutcome::Status::ExtractFailed);
    EXPECT_EQ(o.code, zip::kTooLarge);
    EXPECT_TRUE(o.message.contains("MyTeam.zdb in the backup says it holds 400 MB")) << o.message.toStdString();
    EXPECT_EQ(told, 0) << "the extraction began";
    EXPECT_TRUE(QDir(work.path()).isEmpty());
    EXPECT_EQ(readFile(db), before);
    EXPECT_EQ(questions, 0);

    // A real backup of the club is well within the bound and restores.
    const QString good = backUp(makeClub(other.file("MyTeam.zdb"), "from backup"), other.file("good.zip"));
    const RestoreOutcome restored = RestoreDatabase(planFor(good, db));
    EXPECT_EQ(restored.status, RestoreOutcome::Status::Done) << restored.message.toStdString();
    EXPECT_EQ(stateOf(db), "from backup");
}

// Opens the club as the program does: what killed runs left beside it goes.
void openAsTheProgramDoes(const QString &db)
{
    RegisterBackupCommands();
    setMainWindow(nullptr); // no window here (one of an earlier test is gone)
    gDBPath = db;
    gSingleUser = true;
    ASSERT_TRUE(OpenLocalDB());
    CloseCurrentDB();
}

// The backup that the kill test runs in a child process: it stops in the
// middle of writing the archive, says so through a marker file and waits to
// be killed. Skipped unless the parent names its files.
TEST(BackupChild, WritesTheBackupNamedByTheParentUntilKilled)
{
    const QStringList files = qEnvironmentVariable("ZT_BACKUP_CHILD").split(QLatin1Char('\n'));
    if (files.size() != 4)
        GTEST_SKIP() << "run by the kill test only";
    BackupRequest request;
    request.databasePath = files[0];
    request.archivePath = files[1];
    request.header = BackupCommentHeader("killed", "Harbour", "5.1Fe");
    request.workFolder = files[2];
    request.progress = Progress([marker = files[3]](const Progress::State &) {
        writeFile(marker, "writing");
        QThread::sleep(60);
        return true;
    });
    BackupDatabase(request);
}

// A backup killed while it writes its archive beside the club leaves nothing
// there once the club is next opened; a user's hidden files shaped like the
// archive's or the user file's temporary (without their lock file, or with
// more after the six characters) stay byte for byte.
TEST_F(ClubFiles, AKilledBackupLeavesNoCopyAfterTheNextOpen)
{
    const QString db = makeClub(dir.file("MyTeam.zdb"), "original");
    writeFile(dir.file("MyTeam.pxx"), "users");
    const QString marker = other.file("writing");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_BACKUP_CHILD"),
               QStringList({db, dir.file("ZT-BkUpMyTeam-01.zip"), work.path(), marker}).join(QLatin1Char('\n')));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=BackupChild.WritesTheBackupNamedByTheParentUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(marker) && waited.elapsed() < 30000)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(marker)) << child.readAllStandardOutput().toStdString();
    child.kill();
    child.waitForFinished(10000);
    ASSERT_FALSE(strayFilesIn(dir.path()).isEmpty()) << "the kill fell inside the archive's writing";
    QStringList users = {".MyTeam.pxx.part-abc123",
                         ".MyTeam.pxx.part-abc123-notes.txt",
                         ".MyTeam.pxx.part-2027-01-31",
                         ".ZT-BkUpMyTeam-01.zip.part-abc123",
                         ".ZT-BkUpMyTeam-02.zip.part-2027-01-31",
                         ".ZT-BkUpMyTeam-03.zip.part-abc123-notes.txt"};
    for (const QString &name : users)
        writeFile(dir.file(name), "the user's " + name.toUtf8());

    openAsTheProgramDoes(db);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = QStringList({"MyTeam.pxx", "MyTeam.zdb", "MyTeam.zdb.lck"}) + users;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    for (const QString &name : users)
        EXPECT_EQ(readFile(dir.file(name)), "the user's " + name.toUtf8()) << name.toStdString();
}

// The restore that the kill test runs in a child process (a fresh run of
// this program): skipped unless the parent names its files.
TEST(RestoreChild, RunsTheRestoreNamedByTheParent)
{
    const QStringList files = qEnvironmentVariable("ZT_RESTORE_CHILD").split(QLatin1Char('\n'));
    if (files.size() != 3)
        GTEST_SKIP() << "run by the kill test only";
    RestorePlan plan;
    plan.archivePath = files[0];
    plan.memberName = QStringLiteral("MyTeam.zdb");
    plan.targetPath = files[1];
    plan.workFolder = files[2];
    plan.isClubDatabase = [](db::Database &d) { return IsZTDatabase(d); };
    ASSERT_EQ(RestoreDatabase(plan).status, RestoreOutcome::Status::Done);
}

// A restore killed at any moment leaves a database that opens and passes
// its checks: either the one it replaced or the restored one.
TEST_F(ClubFiles, RestoreKilledAtRandomPointsLeavesAUsableDatabase)
{
    const QString db = makeClub(dir.file("MyTeam.zdb"), "original");
    // Enough rows that the copy takes a little while.
    {
        db::Database big(makeClub(other.file("MyTeam.zdb"), "from backup"), db::OpenMode::Exclusive);
        big.execute("CREATE TABLE Filler (t TEXT)");
        big.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                    "INSERT INTO Filler SELECT hex(randomblob(100)) FROM n");
    }
    const QString archive = backUp(other.file("MyTeam.zdb"), other.file("big.zip"));
    const auto startChild = [&](QProcess &child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZT_RESTORE_CHILD"), QStringList({archive, db, work.path()}).join(QLatin1Char('\n')));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RestoreChild.RunsTheRestoreNamedByTheParent")});
        return child.waitForStarted();
    };
    // The kills fall anywhere from the start to past the end of one whole
    // restore in a child, timed once without a kill (runs vary in length).
    // The second run is the one timed: from then on the file replaced is the
    // restored one, whose archive backup takes longer.
    QElapsedTimer timer;
    for (int run = 0; run < 2; ++run) {
        timer.start();
        QProcess timed;
        ASSERT_TRUE(startChild(timed));
        ASSERT_TRUE(timed.waitForFinished(60000));
        ASSERT_EQ(timed.exitCode(), 0) << timed.readAllStandardOutput().toStdString();
    }
    const int spanMs = int(timer.elapsed() * 16 / 10) + 1;
    ASSERT_EQ(stateOf(db), "from backup");
    setState(db, "original");

    const int trials = qEnvironmentVariableIsSet("ZT_LONG_TESTS") ? 1000 : 30;
    int sawOld = 0, sawNew = 0;
    for (int t = 0; t < trials; ++t) {
        QProcess child;
        ASSERT_TRUE(startChild(child));
        child.waitForFinished(int(QRandomGenerator::global()->bounded(spanMs)));
        child.kill();
        child.waitForFinished(10000);
        ASSERT_TRUE(db::integrityOk(db)) << "trial " << t;
        const QString state = stateOf(db);
        ASSERT_TRUE(state == "original" || state == "from backup") << state.toStdString();
        (state == "original" ? sawOld : sawNew)++;
        if (state != "original")
            setState(db, "original");
        for (const QString &left : QDir(work.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(work.file(left));
    }
    EXPECT_GT(sawNew, 0) << "some restores ran to their end (" << sawOld << " killed before, span " << spanMs << " ms)";

    // Whatever the kills left beside the club goes at its next open; only
    // the club and its archive backups stay.
    const qsizetype stray = strayFilesIn(dir.path()).size();
    openAsTheProgramDoes(db);
    EXPECT_EQ(strayFilesIn(dir.path()), QStringList()) << stray << " left by the kills";
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.startsWith("MyTeam.zdb") || name.startsWith("ZT-Archive-MyTeam-")) << name.toStdString();
}

TEST(BackupSpace, FreeSpaceMustExceedTheDatabaseByMoreThan1000Kilobytes)
{
    struct Case
    {
        qint64 freeBytes, dbBytes;
        bool room;
    };
    const qint64 kb = 1024;
    const Case cases[] = {
        {(5000 + 1000) * kb, 5000 * kb, false},
        {(5000 + 1001) * kb, 5000 * kb, true},
        {(5000 + 1000) * kb + 600, 5000 * kb, true}, // rounds up to 6001 kilobytes
        {qint64(3) << 40, qint64(3) << 31, true},    // no 32-bit ceiling on large disks
        {0, 0, false},
    };
    QString askedFor;
    for (const Case &c : cases) {
        setDiskFreeBytesSource([&](const QString &folder) {
            askedFor = folder;
            return c.freeBytes;
        });
        EXPECT_EQ(RoomForBackup(QStringLiteral("/media/stick"), c.dbBytes), c.room) << c.freeBytes << " " << c.dbBytes;
        EXPECT_EQ(askedFor, QStringLiteral("/media/stick"));
    }
    setDiskFreeBytesSource({});
}
