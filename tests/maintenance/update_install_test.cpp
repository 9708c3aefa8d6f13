/*
 * Installs signed update packages over a small program tree in a temporary folder and compares the
 * files before and after. A test builds a package, has prepare check it, and hands the
 * PreparedUpdate to InstallUpdate or stops at the refusal. Both steps work on the same target, so
 * the moment at which a test damages the tree decides which step meets the damage. Where nothing
 * may change, a snapshot is taken first and compared afterwards. The trusted key is set for the
 * life of the fixture, because PrepareUpdate is given no key.
 */
#include "maintenance/update_install.h"
#include "platform/zip/zip_archive.h"
#include "update_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::maintenance;
using namespace zt::test;

namespace {

// A program installed in a temporary folder: the program file, its layouts
// and help pages, the report work database and the club's system databases.
class InstalledProgram : public ::testing::Test
{
protected:
    // The folders are made before the files because writeAll says nothing when a file cannot be
    // opened. A missing folder would show only later, when readAll returns its text for a missing
    // file.
    void SetUp() override
    {
        target.programFolder = dir.file(QStringLiteral("home"));
        target.programFile = dir.file(QStringLiteral("bin/zentally"));
        target.resourcesFolder = dir.file(QStringLiteral("resources"));
        target.reportDbPath = dir.file(QStringLiteral("home/Reports/ZTReports.db"));
        target.settingsFile = dir.file(QStringLiteral("settings.ini"));
        for (const char *folder :
             {"home/Reports", "bin", "resources/reports", "resources/help", "resources/lists", "work"})
            QDir().mkpath(dir.file(QString::fromLatin1(folder)));
        put("bin/zentally", "old program");
        put("bin/zentally-browser.so", "old browser module");
        put("resources/reports/ZTInvoice.ztr", "layout v1");
        put("resources/reports/ZTOther.ztr", "other v1");
        put("resources/help/file.html", "help v1");
        // Three databases with different fates: an install removes the report work database and
        // must leave the other two untouched.
        put("home/Reports/ZTReports.db", "report work db");
        put("home/ZTSystem.db", "system db");
        put("home/ZTLanguage.db", "translation db");
    }

    void put(const char *relative, const QByteArray &data) { writeAll(dir.file(QString::fromLatin1(relative)), data); }
    QByteArray get(const char *relative) const { return readAll(dir.file(QString::fromLatin1(relative))); }

    // Every file outside the extraction and work folders, with its bytes.
    QMap<QString, QByteArray> snapshot() const
    {
        // Keyed by the path relative to the temporary folder, so comparing two snapshots finds a
        // file that was added, removed or altered. Hidden files count, so a leftover with a dot
        // name would show. Packages are left out as well, since the tests write those themselves.
        // Empty folders are not recorded.
        QMap<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(dir.path()).relativeFilePath(path);
            if (!relative.startsWith(QLatin1String("home/ZTTemp/")) && !relative.startsWith(QLatin1String("work/"))
                && !relative.startsWith(QLatin1String("packages/")))
                files.insert(relative, readAll(path));
        }
        return files;
    }

    QString package(const PackageContents &contents, const SigningKey &signer)
    {
        // One path serves every package, so a later call overwrites the package before it.
        QDir().mkpath(dir.file(QStringLiteral("packages")));
        const QString path = dir.file(QStringLiteral("packages/ZentallyUpdate.zip"));
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so compiles
        // only in a void function.
        EXPECT_TRUE(writeUpdatePackage(path, contents, signer));
        return path;
    }

    // The running version is fixed at 5.1Fe, so the default package, 5.2A, counts as newer and
    // 5.1Fa as older.
    PreparedUpdate prepare(const QString &path)
    {
        return PrepareUpdate(path, target, dir.file(QStringLiteral("work")), QStringLiteral("5.1Fe"));
    }

    // The order of these members matters: they are built from top to bottom, and trusted takes its
    // key from the member above it. On the way out trusted goes first and clears the trusted key.
    // GoogleTest makes a new fixture object for each test, so each has its own folder and key
    // pair.
    TempDir dir;
    InstallTarget target;
    SigningKey key;
    TrustedKeyScope trusted{key.publicKey()};
};

TEST_F(InstalledProgram, SignedUpdateIsInstalledAndRecorded)
{
    PackageContents contents;
    // The default extra members, a layout and a help page, stay in the list, so the package holds
    // a reference list besides them.
    contents.extra.push_back({"LSCUSS.TXT", "lists v2"});
    const PreparedUpdate update = prepare(package(contents, key));
    ASSERT_TRUE(update.ok) << update.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(update.version.version, QStringLiteral("5.2A"));
    EXPECT_EQ(update.version.revDate, QDate(2026, 11, 30));
    EXPECT_EQ(update.header.organisation, QStringLiteral("Ombrel"));
    EXPECT_EQ(update.header.comment.trimmed(), QStringLiteral("Maintenance update"));

    QStringList captions;
    bool reportDbClosed = false;
    InstallHooks hooks;
    // Keeps the stage texts for the counts checked at the end, and returns true so that the work
    // goes on.
    hooks.progress = Progress([&](const Progress::State &s) {
        captions << s.stage;
        return true;
    });
    hooks.closeReportDatabase = [&] { reportDbClosed = true; };
    const InstallResult result = InstallUpdate(update, target, hooks);
    ASSERT_TRUE(result.installed) << result.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(result.messages.isEmpty());

    EXPECT_EQ(get("bin/zentally"), QByteArray("#!/bin/sh\necho new program 5.2A\n"));
    // SetUp wrote the program as a plain file without the executable bit, so the bit seen here
    // must come from the install.
    EXPECT_TRUE(QFileInfo(target.programFile).isExecutable());
    // The web browser module comes with the program: no module of the
    // version before stays beside it.
    EXPECT_EQ(get("bin/zentally-browser.so"), QByteArray("browser module 5.2A"));
    // The module ends up with the same modes as the program, so whoever may read the one may read
    // the other.
    EXPECT_EQ(QFile::permissions(BrowserModuleFile(target)), QFile::permissions(target.programFile));
    EXPECT_EQ(get("bin/zentallyold"), QByteArray("old program"));
    EXPECT_EQ(get("resources/reports/ZTInvoice.ztr"), QByteArray("layout v2"));
    EXPECT_EQ(get("resources/reports/ZTOther.ztr"), QByteArray("other v1")) << "a layout the package lacks stays";
    EXPECT_EQ(get("resources/help/file.html"), QByteArray("<p>help v2</p>"));
    EXPECT_EQ(get("resources/lists/LSCUSS.TXT"), QByteArray("lists v2"));
    // Only the start is compared, since the fixture adds a line of notes after it. 20261130 is the
    // package's date, 30 November 2026.
    EXPECT_TRUE(get("home/vrexa.ztt").startsWith("ZTGR  5.2A20261130"));
    EXPECT_EQ(get("home/ZTSystem.db"), QByteArray("system db"));
    EXPECT_EQ(get("home/ZTLanguage.db"), QByteArray("translation db"));
    // The hook gives the caller the chance to let go of the report work database, whose file is
    // gone after the install. Here it only sets the flag.
    EXPECT_TRUE(reportDbClosed);
    EXPECT_FALSE(QFileInfo::exists(target.reportDbPath)) << "rebuilt at the next start";
    EXPECT_TRUE(QDir(ExtractFolder(target)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target.programFile + QStringLiteral(".ztupdate")));

    // The old layouts are kept in OldRpts.zip.
    zt::zip::Reader old(OldReportsZip(target));
    ASSERT_TRUE(old.isOpen());
    QStringList kept;
    for (const zt::zip::Member &m : old.members())
        kept << m.name;
    // Sorted so that the order of the members in the archive does not matter. ZTOther.ztr is among
    // them although the package does not replace it: the old layouts are kept whole, not just
    // those about to be overwritten.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("ZTInvoice.ztr"), QStringLiteral("ZTOther.ztr")}));

    EXPECT_EQ(RecordedVersion(target.settingsFile).first, QStringLiteral("5.2A"));
    EXPECT_TRUE(RecordedVersion(target.settingsFile).second.contains(QStringLiteral("2026")))
        << "the revision date with its four-digit year";
    // ZTInvoice.ztr is the only layout in the package, which agrees with the 1.
    EXPECT_TRUE(captions.contains(QStringLiteral("1 Reports Copied")));
    EXPECT_TRUE(captions.contains(QStringLiteral("4 New Files Copied")))
        << captions.join(QLatin1Char('|')).toStdString();
}

// Every refusal leaves the installed program as it was.
TEST_F(InstalledProgram, RefusedPackagesChangeNothing)
{
    // One snapshot serves all the cases: each must leave the tree as it was, so the next starts
    // from the same state.
    const QMap<QString, QByteArray> before = snapshot();
    // A damaged package and one signed with another key get the same words; the message does not
    // tell which of the two it was.
    const QString signature =
        QStringLiteral("This update file does not carry a valid Ombrel signature and cannot be installed.");
    struct Case
    {
        const char *what;
        PackageContents contents;
        bool otherKey = false;
        bool tamper = false;
        QStringList messages;
    };
    // Each of these variants departs from the default package in one point and is signed with the
    // trusted key. The signature therefore passes, and only that point can cause the refusal.
    PackageContents outside;
    outside.extra.push_back({"run.sh", "rm -rf ~"});
    PackageContents climbing;
    climbing.extra.push_back({"../zentally", "evil"});
    PackageContents database;
    database.extra.push_back({"ZTSystem.db", "evil"});
    // The number 5.1 is the same on both sides, so the letters decide: Fa comes before Fe.
    PackageContents downgrade;
    downgrade.version = QStringLiteral("5.1Fa");
    PackageContents noMarker;
    noMarker.comment = "Just a zip";
    PackageContents noProgram;
    noProgram.withProgram = false;
    PackageContents noVersion;
    noVersion.withVersionFile = false;
    PackageContents noBrowser;
    noBrowser.withBrowserModule = false;
    const Case cases[] = {
        {"tampered", {}, false, true, {signature}},
        {"another key", {}, true, false, {signature}},
        {"member outside the allow-list",
         outside,
         false,
         false,
         {QStringLiteral("This update file holds files that an update may not install: run.sh")}},
        {"../ member",
         climbing,
         false,
         false,
         {QStringLiteral("This update file holds files that an update may not install: ../zentally")}},
        {"a database",
         database,
         false,
         false,
         {QStringLiteral("This update file holds files that an update may not install: ZTSystem.db")}},
        {"downgrade",
         downgrade,
         false,
         false,
         {QStringLiteral("You are trying to install an update which is a version lower than your current one.\r"
                         "Permission is denied to install 5.1Fa over 5.1Fe.")}},
        {"no marker", noMarker, false, false, {QStringLiteral("This is not a Zentally backup.")}},
        {"no program", noProgram, false, false, {QStringLiteral("Not a valid Zentally update.")}},
        {"no browser module", noBrowser, false, false, {QStringLiteral("Not a valid Zentally update.")}},
        {"no version file", noVersion, false, false, {QStringLiteral("Error extracting version information.")}},
    };
    for (const Case &c : cases) {
        // The other key lives only until this call returns, which is long enough to sign. It is a
        // proper key pair, but its public half is not the trusted one.
        const QString path = package(c.contents, c.otherKey ? SigningKey() : key);
        if (c.tamper) {
            QByteArray bytes = readAll(path);
            // One bit is flipped a third of the way in, which lies in the archive and not in the
            // trailer at the end. In a package of 900 bytes it would be byte 300.
            bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x20);
            writeAll(path, bytes);
        }
        const PreparedUpdate update = prepare(path);
        EXPECT_FALSE(update.ok) << c.what;
        // The whole list is compared, so a refusal must give its one message and nothing besides.
        EXPECT_EQ(update.messages, c.messages) << c.what;
        // A refused package cannot be installed by going round the check.
        EXPECT_FALSE(InstallUpdate(update, target).installed) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        EXPECT_TRUE(RecordedVersion(target.settingsFile).first.isEmpty()) << c.what;
    }
}

TEST_F(InstalledProgram, NoBackupOfTheLayoutsAsksBeforeGoingOn)
{
    // Prepared while the folder is still whole, so that the trouble made next meets InstallUpdate
    // and not PrepareUpdate.
    const PreparedUpdate update = prepare(package({}, key));
    ASSERT_TRUE(update.ok);
    // The reports folder of the program folder cannot hold the archive.
    QDir(dir.file(QStringLiteral("home/Reports"))).removeRecursively();
    put("home/Reports", "a file where the folder should be");
    // Taken after the folder was replaced, so the plain file at home/Reports belongs to the
    // expected state.
    const QMap<QString, QByteArray> before = snapshot();

    InstallHooks hooks;
    int asked = 0;
    hooks.continueWithoutBackup = [&] {
        ++asked;
        return false;
    };
    // The answer is no, so the install must stop before it changes a file. The messages give the
    // exact cause first and then the step that failed.
    const InstallResult refused = InstallUpdate(update, target, hooks);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(refused.installed);
    EXPECT_FALSE(refused.closeWindow) << "the window stays open for another try";
    EXPECT_EQ(
        refused.messages,
        (QStringList{QDir::toNativeSeparators(dir.file(QStringLiteral("home/Reports")))
                         + QStringLiteral(" is a file, not a folder of this program's: it is left alone as it is."),
                     QStringLiteral("Error zipping old reports.")}));
    EXPECT_EQ(snapshot(), before);

    // The same PreparedUpdate is used again with the other answer, so a refused install must not
    // use up what was prepared. This time the new layout goes in although the old one was not
    // saved.
    hooks.continueWithoutBackup = [] { return true; };
    EXPECT_TRUE(InstallUpdate(update, target, hooks).installed);
    EXPECT_EQ(get("resources/reports/ZTInvoice.ztr"), QByteArray("layout v2"));
}

// The update's folder "ZTTemp" beside the program's files, given as a link
// to a user's folder: the update is not prepared, and the user's files in
// that folder stay as they were, modes too.
TEST_F(InstalledProgram, AnExtractFolderThatIsALinkIsLeftAloneAndSaid)
{
    const QString users = dir.file(QStringLiteral("Letters"));
    QDir().mkpath(users);
    writeAll(QDir(users).filePath(QStringLiteral("to the coach.txt")), "the user's");
    // Qt's flags use one hex digit each for the owner, the current user, the group and others, so
    // 0x7755 is the Unix mode 0755. The first two digits agree because the test's own user owns
    // the folder.
    ASSERT_TRUE(QFile::setPermissions(users, QFileDevice::Permissions(0x7755)));
    const QString extract = ExtractFolder(target);
    // The second name becomes the link and the first is what it points to. This fails if the
    // second name exists, so the extraction folder may not have been made before.
    ASSERT_TRUE(QFile::link(users, extract));

    // The package is complete, newer and signed with the trusted key, so the link is the only
    // reason left for the refusal.
    const PreparedUpdate update = prepare(package(PackageContents{}, key));
    EXPECT_FALSE(update.ok);
    EXPECT_EQ(update.messages,
              QStringList{QDir::toNativeSeparators(extract)
                          + QStringLiteral(" is a symbolic link, not a folder of this program's: it "
                                           "is left alone as it is.")});
    EXPECT_EQ(readAll(QDir(users).filePath(QStringLiteral("to the coach.txt"))), QByteArray("the user's"));
    // Hidden entries are listed too, so a file unpacked through the link would show whatever its
    // name.
    EXPECT_EQ(QDir(users).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("to the coach.txt")});
    // Setting modes by way of a link changes the folder behind it, so an attempt to make the
    // extraction folder private would show here.
    EXPECT_EQ(QFile::permissions(users), QFileDevice::Permissions(0x7755));
    EXPECT_TRUE(QFileInfo(extract).isSymLink());
}

// The program's folder of the report work database, given as a link to a
// user's folder: the old layouts are not kept there (the update asks before
// going on without them), and the user's folder stays as it was.
TEST_F(InstalledProgram, AReportsFolderThatIsALinkGetsNoArchiveOfTheOldLayouts)
{
    // The update is prepared while home/Reports is still a real folder. The link is put in
    // afterwards, so it is the install that meets it.
    const PreparedUpdate update = prepare(package(PackageContents{}, key));
    ASSERT_TRUE(update.ok) << update.messages.join(QLatin1Char('|')).toStdString();
    const QString users = dir.file(QStringLiteral("Letters"));
    QDir().mkpath(users);
    writeAll(QDir(users).filePath(QStringLiteral("to the coach.txt")), "the user's");
    ASSERT_TRUE(QFile::setPermissions(users, QFileDevice::Permissions(0x7755)));
    const QString reports = dir.file(QStringLiteral("home/Reports"));
    // The folder has to go first, because a link cannot take a name that is in use. The report
    // work database goes with it.
    ASSERT_TRUE(QDir(reports).removeRecursively());
    ASSERT_TRUE(QFile::link(users, reports));

    InstallHooks hooks;
    int asked = 0;
    hooks.continueWithoutBackup = [&] {
        ++asked;
        return false;
    };
    // The link is met when the old layouts are to be saved, so the hook is asked once, and its no
    // ends the install.
    const InstallResult refused = InstallUpdate(update, target, hooks);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(refused.installed);
    EXPECT_EQ(refused.messages,
              (QStringList{QDir::toNativeSeparators(reports)
                               + QStringLiteral(" is a symbolic link, not a folder of this "
                                                "program's: it is left alone as it is."),
                           QStringLiteral("Error zipping old reports.")}));
    EXPECT_EQ(QDir(users).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("to the coach.txt")});
    EXPECT_EQ(readAll(QDir(users).filePath(QStringLiteral("to the coach.txt"))), QByteArray("the user's"));
    EXPECT_EQ(QFile::permissions(users), QFileDevice::Permissions(0x7755));
    // The link itself must remain. Putting a real folder in its place would leave the user's files
    // intact as well, and only this check would notice.
    EXPECT_TRUE(QFileInfo(reports).isSymLink());
}

} // namespace
