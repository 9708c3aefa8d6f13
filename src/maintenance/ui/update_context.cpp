/*
 * Supplies the working functions behind updateContext(): folders, servers, restart and program
 * date. The context is built once, on first use, and handed out by reference, so a replaced member
 * is seen by every later caller. The refusal check stands outside it and is not replaceable there.
 */
#include "maintenance/ui/update_context.h"

#include "core/program_folder.h"
#include "platform/prompt/prompter.h"
#include "reports/engine/report_work_db.h"
#include "schema/resources_path.h"
#include "settings/secret_store.h"
#include "shell/access_rules.h"
#include "shell/ui/startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace zt {

namespace {

UpdateContext defaultContext()
{
    UpdateContext c;
    // Worked out anew at each call, so nothing about the folders is remembered between
    // installations.
    c.installTarget = [] {
        maintenance::InstallTarget t;
        t.programFolder = programFolder();
        t.programFile = QCoreApplication::applicationFilePath();
        t.resourcesFolder = ResourcesPath();
        t.reportDbPath = reports::reportDbPath(t.programFolder);
        return t;
    };
    c.servers = []() -> std::optional<maintenance::UpdateServers> {
        // Missing entries come back as empty strings and the port as 21. The download window tests
        // the version page and the host for being empty.
        QSettings settings(QStringLiteral("ZENTALLY"), QStringLiteral("ZENTALLY"));
        settings.beginGroup(QStringLiteral("Updates"));
        maintenance::UpdateServers s;
        s.versionPage = settings.value(QStringLiteral("VersionPage")).toString();
        s.ftpHost = settings.value(QStringLiteral("FtpHost")).toString();
        s.ftpPort = settings.value(QStringLiteral("FtpPort"), 21).toInt();
        s.ftpUser = settings.value(QStringLiteral("FtpUser")).toString();
        // The password is kept per host and account: host H with user U is read from
        // "update-server/H/U", so changing either one looks up another entry.
        const QString key = QStringLiteral("update-server/%1/%2").arg(s.ftpHost, s.ftpUser);
        if (const std::optional<QString> kept = secretStore().read(key)) {
            // Asks only when a host is set. With no host the password stays empty, and the
            // download window goes on to explain that no server is set.
            s.ftpPassword = *kept;
        } else if (!s.ftpHost.isEmpty()) {
            const std::optional<QString> typed =
                ui::passwordBox(QStringLiteral("Password of %1 on the update server %2:").arg(s.ftpUser, s.ftpHost));
            // A dismissed question is not an empty password: nullopt makes the download window
            // close without a further message.
            if (!typed)
                return std::nullopt;
            s.ftpPassword = *typed;
            secretStore().write(key, *typed);
        }
        return s;
    };
    c.restart = [](const QString &programFile) {
        // The shut-down is finished before the new process starts, so the two do not work side by
        // side on the same data. exit(0) only tells the event loop to end and then returns to the
        // caller.
        ShutDown();
        QProcess::startDetached(programFile, {});
        QCoreApplication::exit(0);
    };
    c.programDate = [] { return QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date(); };
    return c;
}

} // namespace

QString UpdateSettingsFile()
{
    // Must use the same two names as the servers function, so that the place shown to the user is
    // the one that is read.
    return QSettings(QStringLiteral("ZENTALLY"), QStringLiteral("ZENTALLY")).fileName();
}

UpdateContext &updateContext()
{
    static UpdateContext context = defaultContext();
    return context;
}

std::optional<QString> InstallUpdateRefusal()
{
    // Asks about the same command whichever road led here, so all of them get the same answer.
    return checkAccess(CommandId::InstallDownloadedUpdate);
}

} // namespace zt
