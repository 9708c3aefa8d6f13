// Check for Updates and Install Update as the administrator drives them in
// the running program, against the maker's servers on the loopback address.
#include "app/treasurer_fixture.h"
#include "core/session_state.h"
#include "maintenance/ui/install_update_window.h"
#include "maintenance/ui/maintenance_commands.h"
#include "maintenance/ui/update_context.h"
#include "maintenance/ui/update_download_window.h"
#include "maintenance/update_fixture.h"
#include "maintenance/update_servers.h"
#include "support/help_captions.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

namespace zt::test {

namespace {

class UpdateWindows : public TreasurerTest
{
protected:
    void SetUp() override
    {
        TreasurerTest::SetUp();
        m_saved = updateContext();
        target.programFolder = m_dir.file(QStringLiteral("home"));
        target.programFile = m_dir.file(QStringLiteral("bin/zentally"));
        target.resourcesFolder = m_dir.file(QStringLiteral("resources"));
        target.reportDbPath = m_dir.file(QStringLiteral("home/Reports/ZTReports.db"));
        target.settingsFile = m_dir.file(QStringLiteral("settings.ini"));
        for (const char *folder : {"home/Reports", "bin", "resources/reports", "resources/help"})
            QDir().mkpath(m_dir.file(QString::fromLatin1(folder)));
        writeAll(target.programFile, "old program");
        writeAll(m_dir.file(QStringLiteral("resources/reports/ZTInvoice.ztr")), "layout v1");
        updateContext().installTarget = [this] { return target; };
        updateContext().restart = [this](const QString &program) { restartedWith = program; };
        updateContext().programDate = [] { return QDate(2026, 1, 2); };
    }
    void TearDown() override
    {
        updateContext() = m_saved;
        TreasurerTest::TearDown();
    }
    void useServers(const UpdateServersFixture &servers)
    {
        updateContext().servers = [&servers] { return std::optional(servers.servers()); };
    }
    bool shown(const QString &text) const
    {
        for (const auto &p : prompts.shown())
            if (p.text.startsWith(text))
                return true;
        return false;
    }

    maintenance::InstallTarget target;
    QString restartedWith;
    SigningKey key;
    TrustedKeyScope trusted{key.publicKey()};

private:
    TempDir m_dir;
    UpdateContext m_saved;
};

} // namespace

TEST_F(UpdateWindows, FoundDownloadedVerifiedInstalledAndRestarted)
{
    UpdateServersFixture servers;
    ASSERT_TRUE(servers.ok());
    ASSERT_TRUE(writeUpdatePackage(QDir(servers.root()).filePath(QStringLiteral("ZentallyUpdate.zip")), {}, key));
    useServers(servers);
    startWithNewClub();
    ASSERT_TRUE(gDBOpen);

    modals.on(QStringLiteral("frmZTFTPDownload"), [](QWidget &) {});
    prompts.press(ui::Button::Yes); // the reply, "Do you wish to download the latest version ?"
    prompts.press(ui::Button::Yes); // "Do you want to install the update now ?"
    modals.on(QStringLiteral("frmRestore"), [](QWidget &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Install Zentally Update"));
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lblVersion_1"))->text().left(34),
                  QStringLiteral("Replace with Update Version:  5.2A"));
        click(d, QStringLiteral("cmdDoBackup_0"));
    });
    trigger("mnuCheckForUpdates");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !restartedWith.isEmpty(); }, 30000));

    EXPECT_TRUE(
        shown(QStringLiteral("Zentally 5.2A is ready for you. \r\rDo you wish to download the latest version ?")))
        << "the reply without the eleven characters in front of its colon";
    ASSERT_EQ(servers.requests().size(), 1);
    EXPECT_TRUE(
        servers.requests()[0].endsWith(QStringLiteral("?DATE=20260102&FULLVERSION=5.1Fe&VERSION=51&SUBVERSION=Fe")));
    const QString downloaded = QDir(target.programFolder).filePath(QStringLiteral("Download/ZentallyUpdate.zip"));
    EXPECT_EQ(readAll(downloaded), readAll(QDir(servers.root()).filePath(QStringLiteral("ZentallyUpdate.zip"))));
    EXPECT_EQ(restartedWith, target.programFile);
    EXPECT_EQ(readAll(target.programFile), QByteArray("#!/bin/sh\necho new program 5.2A\n"));
    EXPECT_EQ(readAll(target.resourcesFolder + QStringLiteral("/reports/ZTInvoice.ztr")), QByteArray("layout v2"));
    EXPECT_EQ(maintenance::RecordedVersion(target.settingsFile).first, QStringLiteral("5.2A"));
}

// A dead site stops the check with its message; nothing is downloaded. The
// window closes itself within its activation, often before a script could
// see it, so the test waits for the command, which returns only once the
// window has closed, and for nothing else.
TEST_F(UpdateWindows, DeadSiteStopsTheCheck)
{
    UpdateServersFixture servers;
    ASSERT_TRUE(servers.ok());
    maintenance::UpdateServers dead = servers.servers();
    dead.versionPage = QStringLiteral("https://127.0.0.1:%1/Updates/ZentallyAutoUpdatesFTP.asp").arg(deadPort());
    dead.ftpPort = deadPort();
    updateContext().servers = [dead] { return std::optional(dead); };
    startWithNewClub();

    prompts.press(ui::Button::Ok); // "Unable to connect to the Ombrel web site."
    trigger("mnuCheckForUpdates");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the download window has closed";
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_TRUE(shown(QStringLiteral("Unable to connect to the Ombrel web site.")));
    EXPECT_FALSE(QFileInfo::exists(QDir(target.programFolder).filePath(QStringLiteral("Download/ZentallyUpdate.zip"))));
    EXPECT_EQ(readAll(target.programFile), QByteArray("old program"));
}

// With no update server set, Check for Updates says so and where the
// addresses are set, and tries no connection.
TEST_F(UpdateWindows, NoUpdateServerSaysWhereToSetIt)
{
    updateContext().servers = [] { return std::optional(maintenance::UpdateServers{}); };
    startWithNewClub();

    prompts.press(ui::Button::Ok);
    trigger("mnuCheckForUpdates");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_FALSE(prompts.shown().isEmpty());
    const QString said = prompts.shown().last().text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("No update server is set"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("[Updates]"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("VersionPage"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("FtpHost"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("ZENTALLY.conf"))) << "the settings file: " << said.toStdString();
    EXPECT_FALSE(shown(QStringLiteral("Unable to connect to the Ombrel web site.")));
}

// The install step after a download or from the web browser is refused as
// Install Update is: report-only users, staff, multi-user mode.
TEST_F(UpdateWindows, InstallRefusedOnEveryRoad)
{
    startWithNewClub();
    ASSERT_TRUE(gDBOpen);
    const QString package = target.programFolder + QStringLiteral("/ZentallyUpdate.zip");
    ASSERT_TRUE(writeUpdatePackage(package, {}, key));
    struct Case
    {
        int level;
        bool singleUser;
        const char *refusal;
    };
    const Case cases[] = {
        {3, true, "Access Denied to Report Only Users"},
        {2, true, "Must be Admin User in Single-User Mode for Repair, Restores and Updates."},
        {1, false, "Must be Admin User in Single-User Mode for Repair, Restores and Updates."},
    };
    const int level = gUserLevel;
    const bool single = gSingleUser;
    for (const Case &c : cases) {
        gUserLevel = c.level;
        gSingleUser = c.singleUser;
        prompts.press(ui::Button::Ok);
        InstallFoundUpdate(window.get(), package, false);
        prompts.press(ui::Button::Ok);
        InstallFoundUpdate(window.get(), package, true);
        ASSERT_GE(prompts.shown().size(), 2);
        EXPECT_EQ(prompts.shown().last().text, QString::fromLatin1(c.refusal)) << c.level;
        EXPECT_EQ(prompts.shown()[prompts.shown().size() - 2].text, QString::fromLatin1(c.refusal)) << c.level;
    }
    gUserLevel = level;
    gSingleUser = single;
    EXPECT_TRUE(restartedWith.isEmpty());
    EXPECT_EQ(readAll(target.programFile), QByteArray("old program"));
}

// The window's help page names only what the window and the menus to it
// show. (The window is not shown: showing it starts the version check.)
TEST_F(UpdateWindows, TheDownloadWindowsHelpPageNamesWhatItShows)
{
    startWithNewClub();
    frmZTFTPDownload w(window.get());
    WindowCaptions captions;
    captions.add(w);
    captions.addMenus(window->menuBar()->actions());
    EXPECT_EQ(captionsNotFound(QStringLiteral("frmZTFTPDownload.html"), captions), QStringList());
}

} // namespace zt::test
