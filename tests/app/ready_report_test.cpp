// The benchmark hook of the built program: with ZENTALLY_REPORT_READY set,
// the program started on a club logs in, says which club it has open once
// its main window is up, and quits by itself; without it, it waits for its
// user as always.
#include "platform/db/database.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/password_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <link.h>
#include <memory>

namespace zt::test {
namespace {

class ReadyReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString home = folder.filePath(QStringLiteral("home"));
        const QString program = folder.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/ZentallyData")));
        ASSERT_TRUE(QDir().mkpath(program));
        club = home + QStringLiteral("/ZentallyData/Harbour.zdb");
        std::unique_ptr<db::Database> made;
        ASSERT_TRUE(CreateNewDataDatabase(club, made));
        made.reset();
        ASSERT_TRUE(CreateDefaultPassWordFile(PasswordFilePath(club)));
        // The club is the most recent database of the program folder.
        std::unique_ptr<db::Database> sys;
        ASSERT_TRUE(CheckSystemTables(program, sys));
        sys->execute(QStringLiteral("INSERT INTO DBList (FullName, ShortName, \"Date\") VALUES (?, ?, ?)"),
                     {club, QStringLiteral("Harbour"), QDateTime::currentDateTime()});
        sys.reset();
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("ZENTALLY_HOME"), program);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("ZENTALLY_REPORT_READY"));
    }

    QTemporaryDir folder;
    QString club;
    QProcessEnvironment env;
};

#if defined(__SANITIZE_ADDRESS__)
#define ZT_TEST_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_TEST_WITH_ASAN 1
#endif
#endif

#ifdef ZT_TEST_WITH_ASAN
// The path of the AddressSanitizer runtime this test runs with (and the
// program, built alike, with it), or empty when none is loaded.
QString SanitizerRuntime()
{
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name);
            if (QFileInfo(name).fileName().startsWith(QLatin1String("libasan.so"))) {
                *static_cast<QString *>(data) = name;
                return 1;
            }
            return 0;
        },
        &found);
    return found;
}
#endif

TEST_F(ReadyReportTest, TheProgramReportsItsOpenClubAndQuits)
{
    env.insert(QStringLiteral("ZENTALLY_REPORT_READY"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(ZT_PROGRAM_PATH), {});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the program did not quit";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    // The start's peak memory first (a Qt program with its windows holds
    // tens of MiB; a missing or unread figure would be 0), then the club.
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(lines[0].startsWith(QLatin1String("zentally-peak-memory "))) << lines[0].toStdString();
    const qint64 peakKiB = lines[0].mid(21).toLongLong();
    EXPECT_GT(peakKiB, 10 * 1024);
    EXPECT_LT(peakKiB, 4 * 1024 * 1024);
    EXPECT_EQ(lines[1], QStringLiteral("zentally-ready %1").arg(club));
    EXPECT_EQ(lines[2], QString());
}

// File > Web Browser loads its window from a module beside the program,
// which takes everything but the web engine from the program itself: every
// one of its symbols must be found there. Loaded with the program and bound
// at once, a missing one ends the program before it starts.
TEST_F(ReadyReportTest, TheWebBrowserModuleFindsAllItNeedsInTheProgram)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(ZT_BROWSER_MODULE_PATH)));
    env.insert(QStringLiteral("ZENTALLY_REPORT_READY"), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
    QStringList preload{QStringLiteral(ZT_BROWSER_MODULE_PATH)};
#ifdef ZT_TEST_WITH_ASAN
    // A sanitized program refuses to start unless the sanitizer's runtime
    // is the first library loaded: it goes before the module.
    const QString runtime = SanitizerRuntime();
    ASSERT_FALSE(runtime.isEmpty()) << "no AddressSanitizer runtime among the loaded libraries";
    preload.prepend(runtime);
#endif
    env.insert(QStringLiteral("LD_PRELOAD"), preload.join(QLatin1Char(':')));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(ZT_PROGRAM_PATH), {});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the program did not quit";
    const QByteArray errors = child.readAllStandardError();
    EXPECT_FALSE(errors.contains("undefined symbol")) << errors.constData();
    EXPECT_EQ(child.exitCode(), 0) << errors.constData();
    EXPECT_TRUE(QString::fromLocal8Bit(child.readAllStandardOutput())
                    .endsWith(QStringLiteral("\nzentally-ready %1\n").arg(club)));
}

// On a display the start sets up no OpenGL: the driver (the vendor library
// that the system's OpenGL dispatch loads, with all it pulls in) waits for
// the web browser, the one window that draws with it.
TEST_F(ReadyReportTest, TheStartOnADisplayLoadsNoOpenGLDriver)
{
    const QString server = QStringLiteral("/usr/bin/Xvfb");
    if (!QFileInfo(server).isExecutable())
        GTEST_SKIP() << "no Xvfb to start a display server with";
    QProcess display;
    // -displayfd 1: the server picks a free display and writes its number on its standard output.
    display.start(server,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && display.waitForReadyRead(20000))
        number += display.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << "the display server did not start";
    const QString loaded = folder.filePath(QStringLiteral("loaded"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ZENTALLY_REPORT_READY"), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), loaded);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(ZT_PROGRAM_PATH), {});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the program did not quit";
    display.terminate();
    display.waitForFinished(10000);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    ASSERT_TRUE(QString::fromLocal8Bit(child.readAllStandardOutput())
                    .endsWith(QStringLiteral("\nzentally-ready %1\n").arg(club)));
    // The loader writes its list to the file named with ".<pid>" added.
    QByteArray files;
    for (const QFileInfo &f : QDir(folder.path()).entryInfoList({QStringLiteral("loaded.*")}, QDir::Files)) {
        QFile log(f.filePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        files += log.readAll();
    }
    EXPECT_TRUE(files.contains("file=libQt6XcbQpa")) << "the program did not start on the display";
    EXPECT_FALSE(files.contains("file=libGLX_")) << "an OpenGL driver was loaded at the start";
    EXPECT_FALSE(files.contains("_dri.so")) << "an OpenGL driver was loaded at the start";
}

TEST_F(ReadyReportTest, WithoutTheVariableTheProgramWaitsForItsUser)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(ZT_PROGRAM_PATH), {});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_FALSE(child.waitForFinished(3000)) << "the program quit by itself";
    EXPECT_FALSE(child.readAllStandardOutput().contains("zentally-ready"));
    child.kill();
    child.waitForFinished();
}

} // namespace
} // namespace zt::test
