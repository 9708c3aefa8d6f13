/*
 * Starts a Python script as a child process and turns the ports it prints into the connection
 * settings a test hands to the download code. All of this happens in the constructor, which
 * reports a failed step only by leaving ok() false, so a test checks ok() before it relies on
 * servers(). Certificate, key, request log and server root share one temporary folder, and
 * requests() reads the log back from there.
 */
#pragma once
// The maker's version page (HTTPS) and update server (FTP with explicit TLS)
// on the loopback address, run by update_servers.py with a certificate made
// for the test. The servers stop when the object goes away.
#include "maintenance/update_download.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace zt::test {

// Both fields are read only while the fixture is constructed, when they become script arguments; a
// later change has no effect.
struct ServerOptions
{
    QString reply = QStringLiteral("Zentally 5.2A is ready for you.  Build 5.2A:20261130");
    bool noPassive = false;
};

class UpdateServersFixture
{
public:
    explicit UpdateServersFixture(const ServerOptions &options = {})
    {
        QDir().mkpath(root());
        const QString cert = m_dir.file(QStringLiteral("cert.pem")), key = m_dir.file(QStringLiteral("key.pem"));
        if (!MakeLoopbackCertificate(cert, key))
            return;
        const QString script = QDir(qEnvironmentVariable("ZT_SOURCE_DIR", QStringLiteral(ZT_SOURCE_DIR_DEFAULT)))
                                   .filePath(QStringLiteral("tests/maintenance/update_servers.py"));
        QStringList arguments{script,    QStringLiteral("--cert"),     cert,          QStringLiteral("--key"),
                              key,       QStringLiteral("--reply"),    options.reply, QStringLiteral("--log"),
                              logFile(), QStringLiteral("--root"),     root(),        QStringLiteral("--user"),
                              user(),    QStringLiteral("--password"), password()};
        if (options.noPassive)
            arguments << QStringLiteral("--no-passive");
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!m_process.waitForStarted(10000))
            return;
        // Output can arrive in pieces, so this waits for a whole line. It also gives up when the
        // script exits or ten seconds pass without output; the limit holds per wait, not in total.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        // The second word is the HTTPS port and the fourth the FTP port. After a timeout the line
        // does not split into four words, and m_ok stays false.
        const QList<QByteArray> words = m_process.readLine().simplified().split(' ');
        if (words.size() == 4) {
            m_servers.versionPage = QStringLiteral("https://127.0.0.1:%1/Updates/ZentallyAutoUpdatesFTP.asp")
                                        .arg(QString::fromLatin1(words[1]));
            m_servers.ftpHost = QStringLiteral("127.0.0.1");
            m_servers.ftpPort = words[3].toInt();
            m_servers.ftpUser = user();
            m_servers.ftpPassword = password();
            m_servers.caFile = cert;
            m_servers.connectTimeoutSeconds = 5;
            m_servers.listTimeoutSeconds = 5;
            m_servers.downloadTimeoutSeconds = 20;
            m_ok = true;
        }
    }
    ~UpdateServersFixture()
    {
        // End of input lets the script finish by itself; it is killed only after three seconds.
        // Waiting here means the process has normally ended before m_dir is destroyed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    bool ok() const { return m_ok; }
    const maintenance::UpdateServers &servers() const { return m_servers; }
    QString root() const { return m_dir.file(QStringLiteral("root")); }
    QString logFile() const { return m_dir.file(QStringLiteral("requests.log")); }
    static QString user() { return QStringLiteral("zupdates"); }
    static QString password() { return QStringLiteral("Xk4!pQ9z"); }
    // Reads the log anew on each call; a log that cannot be opened gives an empty list, just like
    // one without entries.
    QStringList requests() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }

private:
    TempDir m_dir;
    QProcess m_process;
    maintenance::UpdateServers m_servers;
    bool m_ok = false;
};

// A port on the loopback address on which nothing listens.
inline int deadPort()
{
    return 1; // a privileged port that no test machine serves
}

} // namespace zt::test
