/*
 * Tests what makes a package acceptable: its signature, its size, its being a real file, and the
 * names of its members. VerifyPackage is given the package, a work folder and a public key, and
 * returns either ok with the path of the plain archive or a message. PrepareUpdate takes no key,
 * so the last test sets the trusted key before it goes on to a full install.
 */
#include "maintenance/update_install.h"
#include "maintenance/update_package.h"
#include "support/peak_memory.h"
#include "support/special_files.h"
#include "update_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::maintenance;
using namespace zt::test;

namespace {

TEST(UpdatePackage, SignatureIsCheckedOverEveryByte)
{
    TempDir dir;
    SigningKey key, otherKey;
    const QString package = dir.file(QStringLiteral("Zentallyupdate.zip"));
    ASSERT_TRUE(writeUpdatePackage(package, {}, key));
    // A signed package is the archive followed by a trailer of 72 bytes: 64 of signature and then
    // the 8 of the marker. Taking 72 off the size therefore gives the length of what was signed.
    const QByteArray signedBytes = readAll(package);

    const VerifiedPackage good = VerifyPackage(package, dir.path(), key.publicKey());
    ASSERT_TRUE(good.ok) << good.message.toStdString();
    // What passes on is exactly the archive that was signed.
    EXPECT_EQ(readAll(good.zipPath), signedBytes.left(signedBytes.size() - 72));
    EXPECT_EQ(QFile::permissions(good.zipPath) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    const QString refusal =
        QStringLiteral("This update file does not carry a valid Ombrel signature and cannot be installed.");
    EXPECT_EQ(VerifyPackage(package, dir.path(), otherKey.publicKey()).message, refusal) << "another key";
    EXPECT_FALSE(VerifyPackage(package, dir.path(), ReleasePublicKey()).ok) << "a test key is no release key";

    // One flipped bit anywhere (archive, signature, marker), a cut, an unsigned zip.
    for (qsizetype at : {qsizetype(0), signedBytes.size() / 2, signedBytes.size() - 72, signedBytes.size() - 1}) {
        // The offsets are the first byte of the archive, the middle of the package, the first byte
        // of the signature and the last of the marker. Each round starts from the intact bytes, so
        // exactly one bit differs.
        QByteArray tampered = signedBytes;
        tampered[at] = char(tampered[at] ^ 0x01);
        writeAll(package, tampered);
        EXPECT_FALSE(VerifyPackage(package, dir.path(), key.publicKey()).ok) << "byte " << at;
    }
    // With the last byte gone, the final 72 bytes begin one place too early, so neither signature
    // nor marker stands where it is looked for.
    writeAll(package, signedBytes.left(signedBytes.size() - 1));
    EXPECT_FALSE(VerifyPackage(package, dir.path(), key.publicKey()).ok);
    ASSERT_TRUE(writeUpdateZip(package, {}));
    EXPECT_FALSE(VerifyPackage(package, dir.path(), key.publicKey()).ok) << "unsigned";
    // An empty file is shorter than the trailer, the case where the size less 72 falls below zero.
    writeAll(package, {});
    EXPECT_FALSE(VerifyPackage(package, dir.path(), key.publicKey()).ok) << "empty";
    EXPECT_FALSE(VerifyPackage(dir.file(QStringLiteral("none.zip")), dir.path(), key.publicKey()).ok);
}

// A package name that is no file (a named pipe would block the open, a link
// to /dev/zero read without end) is refused at once, naming it.
TEST(UpdatePackage, NamesThatAreNoFilesAreRefusedAtOnce)
{
    TempDir dir;
    SigningKey key;
    for (const Special kind : kSpecials) {
        SCOPED_TRACE(specialName(kind));
        // The number in front gives each kind a path of its own, since all of them are made in the
        // same folder.
        const QString package = dir.file(QString::number(int(kind)) + QStringLiteral("Zentallyupdate.zip"));
        ASSERT_TRUE(makeSpecial(kind, package));
        // Measured by the wall clock, because an open that blocks on a pipe uses no processor
        // time.
        QElapsedTimer clock;
        clock.start();
        const VerifiedPackage refused = VerifyPackage(package, dir.path(), key.publicKey());
        EXPECT_LT(clock.elapsed(), kAtOnceMs);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.message.contains(QFileInfo(package).fileName() + " is not a file that can be read"))
            << refused.message.toStdString();
    }
}

// A package over the size bound is refused as too large, and one that does
// not end with the signature's trailer as unsigned, both without being read:
// the memory held stays far below their size. (Sparse files: nothing on disk.)
TEST(UpdatePackage, ALargePackageIsRefusedUnreadAsTooLarge)
{
    TempDir dir;
    SigningKey key;
    const QString tooLarge = dir.file(QStringLiteral("Huge-Zentallyupdate.zip"));
    {
        // The inner scope closes the file, which writes out the buffered marker before
        // VerifyPackage opens it.
        QFile f(tooLarge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 600 shifted by 20 bits is 629,145,600 bytes, the 600 MB that the message must name.
        ASSERT_TRUE(f.resize(qint64(600) << 20));
        // The marker stands where a signed package has it, so a missing marker cannot be the cause
        // of this refusal.
        ASSERT_TRUE(f.seek(f.size() - 8));
        ASSERT_EQ(f.write(kSignatureMagic, 8), 8);
    }
    const QString unsignedPackage = dir.file(QStringLiteral("Plain-Zentallyupdate.zip"));
    {
        QFile f(unsignedPackage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // At 1024 bytes under the bound the file passes the size check. Its end reads as zeros
        // where the marker should be, so it is refused as unsigned.
        ASSERT_TRUE(f.resize(kMaxPackageBytes - 1024));
    }
    // Started after the files are made, so that making them does not count.
    const PeakMemory peak;
    ASSERT_TRUE(peak.ok());
    // Unread: the process's own time, which a busy machine stretches far
    // less than the wall clock, stays far below a read of 600 MB.
    CpuClock clock;
    const VerifiedPackage huge = VerifyPackage(tooLarge, dir.path(), key.publicKey());
    EXPECT_FALSE(huge.ok);
    EXPECT_TRUE(huge.message.contains("is too large")) << huge.message.toStdString();
    EXPECT_TRUE(huge.message.contains("600 MB")) << huge.message.toStdString();
    const VerifiedPackage plain = VerifyPackage(unsignedPackage, dir.path(), key.publicKey());
    EXPECT_FALSE(plain.ok);
    EXPECT_EQ(plain.message,
              QStringLiteral("This update file does not carry a valid Ombrel signature and cannot be installed."));
    // Half a second covers both calls together: the size settles the first and the last bytes
    // settle the second.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_LT(peak.grownMb(), 64) << "the packages were read into memory";
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("package.zip"))));
}

TEST(UpdatePackage, OnlyTheAllowedMembersMayBeInstalled)
{
    struct Case
    {
        const char *name;
        MemberKind kind;
    };
    // Upper and lower case count as the same. An allowed ending is not enough: a slash or
    // backslash in the name, or a dot at its start, refuses it. The browser module needs its full
    // name, so other-browser.so is refused.
    const Case cases[] = {
        {"vrexa.ztt", MemberKind::VersionFile},
        {"VREXA.ZTT", MemberKind::VersionFile},
        {"Zentally.ex_", MemberKind::NewProgram},
        {"zentally-browser.so", MemberKind::BrowserModule},
        {"ZENTALLY-BROWSER.SO", MemberKind::BrowserModule},
        {"other-browser.so", MemberKind::Refused},
        {"ZTInvoice.ztr", MemberKind::ReportLayout},
        {"ZTLABELS.ZTR", MemberKind::ReportLayout},
        {"file.html", MemberKind::HelpPage},
        {"help.css", MemberKind::HelpPage},
        {"LSCUSS.TXT", MemberKind::ReferenceList},
        {"sximprul.txt", MemberKind::ReferenceList},
        {"../Zentally.ex_", MemberKind::Refused},
        {"reports/ZTInvoice.ztr", MemberKind::Refused},
        {"/etc/passwd.txt", MemberKind::Refused},
        {"..\\evil.ztr", MemberKind::Refused},
        {"Zentallyupdate.exe", MemberKind::Refused},
        {"ZTSystem.db", MemberKind::Refused},
        {"ZTLanguage.db", MemberKind::Refused},
        {"MyTeam.zdb", MemberKind::Refused},
        {"libzip.so.4", MemberKind::Refused},
        {"run.sh", MemberKind::Refused},
        {".profile.txt", MemberKind::Refused},
        {"folder/", MemberKind::Refused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyMember(QString::fromLatin1(c.name)), c.kind) << c.name;

    // Two lists come back: the refused names as the result, and the required members that are
    // absent through the pointer. vrexa.ztt is given here and so is not missing; a.ztr is in
    // neither list, since a layout is allowed but not required.
    QStringList missing;
    EXPECT_EQ(
        RefusedMembers({QStringLiteral("vrexa.ztt"), QStringLiteral("run.sh"), QStringLiteral("a.ztr")}, &missing),
        QStringList{QStringLiteral("run.sh")});
    EXPECT_EQ(missing, (QStringList{QStringLiteral("Zentally.ex_"), QStringLiteral("zentally-browser.so")}));
}

// The signing script makes packages that the program accepts with the key's
// public half and installs, the web browser module beside the new program;
// its --public-key prints that half.
TEST(UpdatePackage, SigningScriptMakesAcceptedPackages)
{
    const QString source = qEnvironmentVariable("ZT_SOURCE_DIR");
    if (source.isEmpty())
        GTEST_SKIP() << "ZT_SOURCE_DIR is not set (run through ctest)";
    const QString script = QDir(source).filePath(QStringLiteral("scripts/sign-update-package"));
    TempDir dir;
    const QString keyFile = dir.file(QStringLiteral("release.pem"));
    QProcess make;
    make.start(script, {QStringLiteral("--new-key"), keyFile});
    // This is also false when the script could not be started, so the exit code is read only after
    // a real run.
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    EXPECT_EQ(QFile::permissions(keyFile) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    QProcess publicKey;
    publicKey.start(script, {QStringLiteral("--public-key"), keyFile});
    ASSERT_TRUE(publicKey.waitForFinished(30000));
    // Two hex digits make one byte. fromHex skips characters that are not hex digits, so the size
    // check is what catches output of another form.
    const QByteArray key = QByteArray::fromHex(publicKey.readAllStandardOutput().trimmed());
    ASSERT_EQ(key.size(), kPublicKeyBytes);

    const QString zip = dir.file(QStringLiteral("unsigned.zip"));
    const QString package = dir.file(QStringLiteral("ZentallyUpdate.zip"));
    ASSERT_TRUE(writeUpdateZip(zip, {}));
    QProcess sign;
    sign.start(script, {keyFile, zip, package});
    ASSERT_TRUE(sign.waitForFinished(30000));
    ASSERT_EQ(sign.exitCode(), 0) << sign.readAllStandardError().toStdString();
    EXPECT_TRUE(VerifyPackage(package, dir.path(), key).ok);
    EXPECT_FALSE(VerifyPackage(package, dir.path(), SigningKey().publicKey()).ok);

    // reportDbPath stays empty and no layouts are put in place, so this install has neither a
    // report work database to remove nor old layouts to keep.
    InstallTarget target;
    target.programFolder = dir.file(QStringLiteral("home"));
    target.programFile = dir.file(QStringLiteral("bin/zentally"));
    target.resourcesFolder = dir.file(QStringLiteral("resources"));
    target.settingsFile = dir.file(QStringLiteral("settings.ini"));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("bin"))) && QDir().mkpath(dir.file(QStringLiteral("work"))));
    writeAll(target.programFile, "old program");
    writeAll(BrowserModuleFile(target), "old browser module");
    // The key printed by the script is the trusted one from here to the end of the test, so both
    // calls below go by it.
    const TrustedKeyScope trusted(key);
    const PreparedUpdate update =
        PrepareUpdate(package, target, dir.file(QStringLiteral("work")), QStringLiteral("5.1Fe"));
    ASSERT_TRUE(update.ok) << update.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(InstallUpdate(update, target).installed);
    EXPECT_TRUE(readAll(target.programFile).contains("new program 5.2A"));
    EXPECT_EQ(readAll(BrowserModuleFile(target)), QByteArray("browser module 5.2A"));
}

} // namespace
