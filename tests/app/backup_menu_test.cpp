// The File menu's Backup, Restore and Unzip File as the user drives them in
// the running program.
#include "app/treasurer_fixture.h"
#include "backup/backup_header.h"
#include "backup/windows/backup_window.h"
#include "backup/windows/unzip_window.h"
#include "core/connections.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/zip/zip_archive.h"
#include "reports/engine/report_work_db.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "support/choice_clock.h"
#include "support/special_files.h"
#include "support/zip_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zt::test {

namespace {

class FileMenuBackup : public TreasurerTest
{
protected:
    static void setState(const QString &state)
    {
        ASSERT_TRUE(gDataDB);
        gDataDB->execute(QStringLiteral("DELETE FROM Family"));
        gDataDB->execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname) VALUES (1, ?)"), {state});
    }
    static QString state()
    {
        return gDataDB ? gDataDB->scalar(QStringLiteral("SELECT primary_lastname FROM Family")).toString()
                       : QStringLiteral("<closed>");
    }
    bool shown(const QString &text) const
    {
        for (const auto &p : prompts.shown())
            if (p.text.startsWith(text))
                return true;
        return false;
    }
    QString badge() const
    {
        auto *label = window->findChild<QLabel *>(QStringLiteral("vsBadgeText"));
        return label ? label->text() : QString();
    }
};

// Permission bits and group of a file.
std::pair<mode_t, gid_t> modeOf(const QString &path)
{
    struct stat st
    { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, gid_t(-1)};
    return {st.st_mode & 07777, st.st_gid};
}

} // namespace

TEST_F(FileMenuBackup, BackUpThenRestoreOverTheOpenDatabase)
{
    const QString club = startWithNewClub();
    ASSERT_TRUE(gDBOpen);
    setState(QStringLiteral("backed up"));
    TempDir backups;
    {
        QFile log(programFile(QStringLiteral("ZTError.Log")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("an earlier error\r\n");
    }

    // A user's hidden files of the shape of an unfinished archive's, without
    // its lock file: the backup's sweep of the folder leaves them.
    const QStringList users = {QStringLiteral(".ZT-BkUpHarbour Swim Club-01.zip.part-abc123"),
                               QStringLiteral(".ZT-BkUpHarbour Swim Club-02.zip.part-2027-01-31")};
    for (const QString &name : users) {
        QFile f(backups.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's " + name.toUtf8());
    }

    modals.on(QStringLiteral("frmBackup"), [&](QWidget &d) {
        static_cast<frmBackup &>(d).setFolder(backups.path());
        child<QPlainTextEdit>(d, QStringLiteral("txtZipComment"))
            ->setPlainText(QStringLiteral("Before the gala\nsecond line"));
        prompts.press(ui::Button::Yes); // "Backup ... to:"
        prompts.press(ui::Button::Ok);  // "Backup Completed Successfully..."
        click(d, QStringLiteral("cmdDoBackup_0"));
    });
    trigger("mnuFile_3");
    const QString archive = backups.file(QStringLiteral("ZT-BkUpHarbour Swim Club-01.zip"));
    ASSERT_TRUE(QFile::exists(archive));
    EXPECT_TRUE(
        shown(QStringLiteral("Backup Completed Successfully...\r\rBackup file: ZT-BkUpHarbour Swim Club-01.zip")));
    EXPECT_TRUE(gDBOpen) << "the database is open again after the backup";
    EXPECT_TRUE(badge().endsWith(QStringLiteral("Single-User - Admin"))) << badge().toStdString();
    EXPECT_EQ(state(), QStringLiteral("backed up"));
    {
        zip::Reader reader(archive);
        const backup::BackupHeader header = backup::ReadBackupHeader(reader.comment());
        EXPECT_TRUE(header.valid);
        EXPECT_EQ(header.comment.trimmed(), QStringLiteral("Before the gala\r\nsecond line"));
        EXPECT_EQ(header.version, QStringLiteral("5.1Fe"));
        QStringList names;
        for (const zip::Member &m : reader.members())
            names << m.name;
        EXPECT_EQ(names, QStringList({"Harbour Swim Club.zdb", "Harbour Swim Club.pxx", "ZTError.Log"}));
    }
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("ZTError.Log")))) << "the log now travels in the archive";
    for (const QString &name : users) {
        QFile f(backups.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), "the user's " + name.toUtf8());
    }

    setState(QStringLiteral("changed"));
    prompts.choose(archive);
    modals.on(QStringLiteral("frmRestore"), [&](QWidget &d) {
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("LblBackup_4"))->text(), QStringLiteral("Harbour Swim Club.zdb"));
        EXPECT_TRUE(
            child<QLabel>(d, QStringLiteral("LblBackup_2"))->text().endsWith(QStringLiteral(" by Version 5.1Fe")));
        prompts.press(ui::Button::Yes); // "Overwrite ... with Harbour Swim Club ?"
        prompts.press(ui::Button::Ok);  // "Restore completed successfully and ... Archived."
        click(d, QStringLiteral("cmdDoBackup_0"));
    });
    logInAs(0);
    trigger("mnuFile_4");
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_TRUE(shown(QStringLiteral("Overwrite ") + QDir::toNativeSeparators(club)
                      + QStringLiteral(" with Harbour Swim Club ?")));
    EXPECT_TRUE(shown(QStringLiteral("Restore completed successfully and your previous database has been Archived.")));
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, club);
    EXPECT_EQ(state(), QStringLiteral("backed up"));
    EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/ZT-Archive-Harbour Swim Club-01.zip")));
}

// What lies under a name itself: S_IFREG, S_IFIFO, ...; 0 when nothing does.
mode_t kindOf(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// A named pipe, a socket or a folder that a user put in the backup folder
// under the lock file name of an unfinished archive or of a restore's copy
// is no lock of the program's: the backup's sweep of the folder looks at each
// name before it opens anything, leaves them and their copies alone and
// never waits on a pipe, and the backup is made.
TEST_F(FileMenuBackup, WhatIsNoPlainFileUnderALockNameInTheBackupFolderIsLeftAlone)
{
    startWithNewClub();
    const QStringList copies = {QStringLiteral(".ZT-BkUpHarbour Swim Club-01.zip.part-fifo01"),
                                QStringLiteral("Harbour Swim Club.zdb.restore-77-1")};
    for (const Special kind : kLockNameSpecials) {
        SCOPED_TRACE(specialName(kind));
        TempDir backups;
        std::vector<std::unique_ptr<PipeRescue>> rescues;
        for (const QString &copy : copies) {
            QFile f(backups.file(copy));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's");
            f.close();
            ASSERT_TRUE(makeSpecial(kind, backups.file(copy + ".lck")));
            if (kind == Special::Pipe)
                rescues.push_back(
                    std::make_unique<PipeRescue>(backups.file(copy + ".lck"), std::chrono::milliseconds(100)));
        }
        const mode_t made = kindOf(backups.file(copies.first() + ".lck"));

        modals.on(QStringLiteral("frmBackup"), [&](QWidget &d) {
            static_cast<frmBackup &>(d).setFolder(backups.path());
            prompts.press(ui::Button::Yes); // "Backup ... to:"
            prompts.press(ui::Button::Ok);  // "Backup Completed Successfully..."
            click(d, QStringLiteral("cmdDoBackup_0"));
        });
        trigger("mnuFile_3");
        EXPECT_EQ(modals.pending(), 0);
        for (const auto &rescue : rescues)
            EXPECT_FALSE(rescue->fired()) << "the backup waited on a pipe";
        EXPECT_TRUE(shown(QStringLiteral("Backup Completed Successfully...\r\rBackup file: ZT-BkUpHarbour Swim "
                                         "Club-01.zip")))
            << prompts.shown().last().text.toStdString();
        for (const QString &copy : copies) {
            QFile f(backups.file(copy));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << copy.toStdString();
            EXPECT_EQ(f.readAll(), "the user's");
            EXPECT_EQ(kindOf(backups.file(copy + ".lck")), made) << copy.toStdString();
        }
        ASSERT_TRUE(gDBOpen);
    }
}

// Members whose names take up to all the 255 bytes a file name may have
// unpack under those names, on File > Unzip File and File > Import alike:
// the temporary each is written under is as long whatever its name.
TEST_F(FileMenuBackup, MembersOfNamesUpToTheLongestADiskTakesUnpack)
{
    startWithNewClub();
    const QString folder = UnzipFolder();
    for (const int length : {238, 239, 255}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const QString name = QString(length - 4, QLatin1Char('r')) + QStringLiteral(".ob3");
        const QString zipPath = dir.file(QStringLiteral("long.zip"));
        ASSERT_TRUE(writeZip(zipPath, {{name.toLatin1(), "C1\r\n" + name.toLatin1()}}));

        prompts.choose(zipPath);
        modals.on(QStringLiteral("frmUnZip"), [&](QWidget &d) {
            prompts.press(ui::Button::Yes); // "This will delete everything in the ..."
            prompts.press(ui::Button::Ok);  // "... Successfully Unzipped to ..."
            click(d, QStringLiteral("cmdImport_0"));
        });
        trigger("mnuFile_5");
        EXPECT_EQ(modals.pending(), 0);
        EXPECT_TRUE(shown(QDir::toNativeSeparators(zipPath) + QStringLiteral("\r\rSuccessfully Unzipped to ")))
            << prompts.shown().last().text.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QFile unpacked(QDir(folder).filePath(name));
        ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
        EXPECT_EQ(unpacked.readAll(), "C1\r\n" + name.toLatin1());
    }
}

// The window's advice on diskettes offers nothing a backup does: a backup is
// one file in a folder checked for room, which neither spans diskettes nor
// clears them first.
TEST_F(FileMenuBackup, AdviceOnDiskettesOffersNoSpanning)
{
    startWithNewClub();
    QString advice;
    modals.on(QStringLiteral("frmBackup"), [&](QWidget &d) {
        advice = child<QLabel>(d, QStringLiteral("lblBack_3"))->text();
        click(d, QStringLiteral("cmdDoBackup_1"));
    });
    trigger("mnuFile_3");
    EXPECT_TRUE(advice.contains(QStringLiteral("cannot span several diskettes"))) << advice.toStdString();
    for (const char *untrue : {"support multiple diskettes", "delete any information", "as few diskettes"})
        EXPECT_FALSE(advice.contains(QLatin1String(untrue))) << advice.toStdString();
}

// A club shared by a group, with a password, backed up and restored under
// another name beside it: the backup and the restored club are shared like
// the club, and the restored club keeps its users' passwords, with nobody
// logged on.
TEST_F(FileMenuBackup, RestoredUnderAnotherNameWithItsUsersAndItsMode)
{
    const QString club = startWithNewClub();
    const QString users = PasswordFilePath(club);
    ASSERT_TRUE(StorePasswordLine(users, 0, ScramblePassword(QStringLiteral("secret"), 0)));
    const gid_t group = ::geteuid() == 0 ? 100 : ::getegid();
    for (const QString &file : {club, users}) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    }
    TempDir backups;
    modals.on(QStringLiteral("frmBackup"), [&](QWidget &d) {
        static_cast<frmBackup &>(d).setFolder(backups.path());
        prompts.press(ui::Button::Yes); // "Backup ... to:"
        prompts.press(ui::Button::Ok);  // "Backup Completed Successfully..."
        click(d, QStringLiteral("cmdDoBackup_0"));
    });
    trigger("mnuFile_3");
    const QString archive = backups.file(QStringLiteral("ZT-BkUpHarbour Swim Club-01.zip"));
    ASSERT_TRUE(QFile::exists(archive));
    EXPECT_EQ(modeOf(archive), std::make_pair(mode_t(0660), group));
    // The club itself goes on without a password.
    ASSERT_TRUE(StorePasswordLine(users, 0, QString()));

    prompts.choose(archive);
    modals.on(QStringLiteral("frmRestore"), [&](QWidget &d) {
        prompts.press(ui::Button::Ok); // "The zipped database name is the same as the currently opened ..."
        click(d, QStringLiteral("optRestore_1"));
        child<QCheckBox>(d, QStringLiteral("chkRename"))->setChecked(true);
        child<QLineEdit>(d, QStringLiteral("txtDBName"))->setText(QStringLiteral("Copy"));
        child<QCheckBox>(d, QStringLiteral("chkMakeCurrent"))->setChecked(false);
        prompts.press(ui::Button::Ok); // "Restore completed successfully..."
        click(d, QStringLiteral("cmdDoBackup_0"));
    });
    logInAs(0); // the club that was open, opened again
    trigger("mnuFile_4");
    EXPECT_EQ(modals.pending(), 0);
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, club);

    const QString copy = dataFolder() + QStringLiteral("/Copy.zdb");
    const QString copyUsers = PasswordFilePath(copy);
    ASSERT_TRUE(QFile::exists(copy));
    ASSERT_TRUE(PasswordFileExists(copyUsers)) << "the user file is restored with the database";
    const PasswordArray lines = ReadPasswordFile(copyUsers);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("secret"), 0, lines[passwordLine(0)]));
    EXPECT_FALSE(PasswordMatches(QString(), 0, lines[passwordLine(0)]));
    for (int slot = 0; slot < kUserSlots; ++slot)
        EXPECT_FALSE(IsLoggedOnMark(lines[markLine(slot)])) << "slot " << slot;
    EXPECT_EQ(modeOf(copy), std::make_pair(mode_t(0660), group));
    EXPECT_EQ(modeOf(copyUsers), std::make_pair(mode_t(0660), group));
}

TEST_F(FileMenuBackup, RefusedArchiveLeavesTheOpenDatabaseAsItWas)
{
    const QString club = startWithNewClub();
    setState(QStringLiteral("kept"));
    TempDir dir;
    const QString slip = dir.file(QStringLiteral("ZT-BkUpEvil-01.zip"));
    ASSERT_TRUE(writeZip(slip, {{"../Harbour Swim Club.zdb", "not even a database"}},
                         backup::HeaderBytes(backup::BackupCommentHeader({}, {}, {}))));
    prompts.choose(slip);
    prompts.press(ui::Button::Ok); // "Not a valid Zentally backup."
    logInAs(0);                    // the reopen that follows the window
    trigger("mnuFile_4");
    EXPECT_TRUE(shown(QStringLiteral("Not a valid Zentally backup.")));
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, club);
    EXPECT_EQ(state(), QStringLiteral("kept"));
    EXPECT_TRUE(QDir(dataFolder()).entryList({QStringLiteral("ZT-Archive-*")}).isEmpty());
}

TEST_F(FileMenuBackup, UnzipFileEmptiesTheFolderAndUnpacksFlat)
{
    startWithNewClub();
    TempDir dir;
    const QString zipPath = dir.file(QStringLiteral("meet.zip"));
    ASSERT_TRUE(writeZip(zipPath, {{"meet/entries.sd3", "E"}, {"readme.txt", "R"}}));
    const QString folder = UnzipFolder();
    QDir().mkpath(folder + QStringLiteral("/kept"));
    QFile stale(folder + QStringLiteral("/stale.txt"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    QFile inner(folder + QStringLiteral("/kept/inner.txt"));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();

    prompts.choose(zipPath);
    modals.on(QStringLiteral("frmUnZip"), [&](QWidget &d) {
        prompts.press(ui::Button::Yes); // "This will delete everything in the ..."
        prompts.press(ui::Button::Ok);  // "... Successfully Unzipped to ..."
        click(d, QStringLiteral("cmdImport_0"));
    });
    trigger("mnuFile_5");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"entries.sd3", "readme.txt"}));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kept/inner.txt"))) << "subfolders stay";
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0) << "the folder is this user's only";

    prompts.choose(dir.file(QStringLiteral("notes.txt")));
    prompts.press(ui::Button::Ok); // "Not a valid filename..."
    trigger("mnuFile_5");
    EXPECT_TRUE(shown(QStringLiteral("Not a valid filename")));
}

// A zip of 100,000 files is more than Unzip File's uses (a set of meet or
// roster files, a backup) hold, and one whose thousand end records name a
// directory swollen with extra data, or whose members' headers hold
// thousands of distinct extra fields, is no ordinary zip: each is refused
// within a moment with the reason, before any of its entries is read, and
// nothing written into the unzip folder. Restore refuses each as soon as it
// is chosen.
TEST_F(FileMenuBackup, AZipOfMoreFilesThanItsUsesHoldIsRefusedAtOnce)
{
    startWithNewClub();
    TempDir dir;
    const QString many = dir.file(QStringLiteral("ZT-BkUpMany-01.zip"));
    ASSERT_TRUE(writeManyMembersZip(
        many, 100000, [](qsizetype i) { return QStringLiteral("team%1.ob3").arg(i).toLatin1(); }, "C1\r\n",
        backup::HeaderBytes(backup::BackupCommentHeader({}, {}, {}))));
    const QString swollen = dir.file(QStringLiteral("ZT-BkUpSwollen-01.zip"));
    const QString pairs = dir.file(QStringLiteral("ZT-BkUpPairs-01.zip"));
    const QString ids = dir.file(QStringLiteral("ZT-BkUpIds-01.zip"));
    for (const auto &[path, bytes] :
         {std::pair{swollen, swollenDirectoryZip(1000, 32000, 1000)},
          std::pair{pairs, manyExtraFieldsZip(6, 10922, false)}, std::pair{ids, manyExtraFieldsZip(4, 16383, true)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    const QString oversized =
        QStringLiteral("The archive's list of its files is far larger than any archive of up to %1 files needs: it "
                       "is damaged or no ordinary zip file.")
            .arg(QLocale().toString(1000));
    const QString folder = UnzipFolder();
    const struct
    {
        QString zipPath;
        int code;
        QString refusal;
    } cases[] = {
        {many, 1007, QStringLiteral("The archive holds more than %1 files to unpack.").arg(QLocale().toString(1000))},
        {swollen, 1008, oversized},
        {pairs, 1008, oversized},
        {ids, 1008, oversized},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zipPath.toStdString());
        QElapsedTimer clock;
        CpuClock cpu;
        qint64 unzipMs = -1;
        qint64 unzipCpuMs = -1;
        prompts.choose(c.zipPath);
        modals.on(QStringLiteral("frmUnZip"), [&](QWidget &d) {
            prompts.press(ui::Button::Yes); // "This will delete everything in the ..."
            prompts.press(ui::Button::Ok);  // the refusal
            clock.start();
            cpu.start();
            click(d, QStringLiteral("cmdImport_0"));
            unzipMs = clock.elapsed();
            unzipCpuMs = cpu.elapsed();
        });
        trigger("mnuFile_5");
        EXPECT_GE(unzipMs, 0);
        EXPECT_LT(unzipMs, kAtOnceMs);
        EXPECT_LT(unzipCpuMs, 100);
        EXPECT_TRUE(
            shown(QStringLiteral("There was an error Unzipping the file.  Error: %1\r").arg(c.code) + c.refusal));
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

        setState(QStringLiteral("kept"));
        prompts.choose(c.zipPath);
        prompts.press(ui::Button::Ok); // the refusal
        logInAs(0);                    // the reopen that follows the window
        ChoiceToBoxClock restoreClock(prompts);
        trigger("mnuFile_4");
        EXPECT_GE(restoreClock.elapsed(), 0);
        EXPECT_LT(restoreClock.elapsed(), kAtOnceMs);
        EXPECT_LT(restoreClock.cpuElapsed(), 100);
        EXPECT_TRUE(shown(QStringLiteral("This is not a Zentally backup.\r\r") + c.refusal));
        ASSERT_TRUE(gDBOpen);
        EXPECT_EQ(state(), QStringLiteral("kept"));
    }
}

// The folders and files the program keeps under its own names, each with a
// link to a user's folder (holding a file) or to a user's file in its place:
// the road that makes, empties or restricts it (File > Unzip File; the
// report tables' check that every start runs) leaves the link and what it
// points to alone, every file and mode as it was, and says what stands
// where.
namespace {

enum class OwnName {
    UnzipFolder,
    ReportFolder,
    ReportDatabase,
};

struct OwnNameRow
{
    const char *name;
    OwnName own;
    bool toFolder; // a link to a folder holding a file, else to a file
};

const OwnNameRow kOwnNameRows[] = {
    {"UnzipFolderToAFolder", OwnName::UnzipFolder, true},
    {"UnzipFolderToAFile", OwnName::UnzipFolder, false},
    {"ReportFolderToAFolder", OwnName::ReportFolder, true},
    {"ReportFolderToAFile", OwnName::ReportFolder, false},
    {"ReportDatabaseToAFolder", OwnName::ReportDatabase, true},
    {"ReportDatabaseToAFile", OwnName::ReportDatabase, false},
};

void PrintTo(const OwnNameRow &row, std::ostream *os)
{
    *os << row.name;
}

// Every name under `path` (and `path` itself) with its mode and content.
QStringList snapshot(const QString &path)
{
    QStringList out;
    auto add = [&out](const QString &p) {
        struct stat st
        { };
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0) {
            out << p + QStringLiteral(" missing");
            return;
        }
        QString line = QStringLiteral("%1 %2").arg(p).arg(st.st_mode, 0, 8);
        QFile f(p);
        if (S_ISREG(st.st_mode) && f.open(QIODevice::ReadOnly))
            line += QLatin1Char(' ')
                + (f.size() <= 64 ? QString::fromUtf8(f.readAll()) : QStringLiteral("%1 bytes").arg(f.size()));
        out << line;
    };
    add(path);
    if (QFileInfo(path).isDir())
        for (const QString &name :
             QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            add(QDir(path).filePath(name));
    return out;
}

} // namespace

class OwnNamesBehindLinks : public FileMenuBackup, public ::testing::WithParamInterface<OwnNameRow>
{ };

TEST_P(OwnNamesBehindLinks, TheLinkAndWhatItPointsToAreLeftAloneAndSaid)
{
    const OwnNameRow &row = GetParam();
    startWithNewClub();
    TempDir user;
    QString target;
    if (row.toFolder) {
        target = user.file(QStringLiteral("Letters"));
        ASSERT_TRUE(QDir().mkdir(target));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
        QFile kept(QDir(target).filePath(QStringLiteral("to the coach.txt")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("the user's");
        kept.close();
        ASSERT_EQ(::chmod(QFile::encodeName(kept.fileName()).constData(), 0644), 0);
    } else {
        target = user.file(QStringLiteral("notes.txt"));
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("the user's");
        kept.close();
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    }
    const QStringList before = snapshot(target);

    QString link;
    if (row.own == OwnName::UnzipFolder) {
        link =
            QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("ZIPTemp"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        QDir(link).removeRecursively();
    } else {
        // The running program's report work database is closed, as before a
        // start, and its name (or its folder's) given to the link.
        reports::CloseReportDatabase();
        const QString database = reports::reportDbPath(programFolder());
        if (row.own == OwnName::ReportFolder) {
            link = QFileInfo(database).absolutePath();
            ASSERT_TRUE(QDir(link).removeRecursively());
        } else {
            link = database;
            QFile::remove(database);
            QFile::remove(database + QStringLiteral("-journal"));
        }
    }
    ASSERT_TRUE(QFile::link(target, link));

    if (row.own == OwnName::UnzipFolder) {
        prompts.press(ui::Button::Ok); // the unzip folder cannot be used
        trigger("mnuFile_5");
    } else {
        prompts.press(ui::Button::Ok).press(ui::Button::Ok); // why, then the first table
        EXPECT_FALSE(reports::CheckReportTables(programFolder()));
        EXPECT_FALSE(reports::gRptDB);
    }
    EXPECT_EQ(snapshot(target), before);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath()) << "the link was removed";
    EXPECT_TRUE(shown(row.own == OwnName::UnzipFolder ? QStringLiteral("The unzip folder can not be used.")
                                                      : QStringLiteral("Problem Creating the  Table")));
    const QString said = QDir::toNativeSeparators(link) + QStringLiteral(" is a symbolic link, not a ")
        + (row.own == OwnName::ReportDatabase ? QStringLiteral("file") : QStringLiteral("folder"))
        + QStringLiteral(" of this program's: it is left alone as it is.");
    EXPECT_TRUE(std::any_of(prompts.shown().begin(), prompts.shown().end(), [&](const auto &p) {
        return p.text.contains(said);
    })) << (prompts.shown().isEmpty() ? std::string("no box") : prompts.shown().first().text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Links, OwnNamesBehindLinks, ::testing::ValuesIn(kOwnNameRows),
                         [](const ::testing::TestParamInfo<OwnNameRow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
