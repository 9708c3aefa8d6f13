#pragma once
// A mail server (SMTP with STARTTLS and log-in) and a POP3 server on the
// loopback address, run by mail_servers.py with a certificate made for the
// test. What the servers were told lands in a log and a spool folder; they
// stop when the object goes away.
#include "platform/net/smtp_client.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace zt::test {

struct MailServerOptions
{
    QString refuseRecipient;
    bool implicitTls = false;
    bool silent = false;
    bool noTls = false;
};

class MailServerFixture
{
public:
    explicit MailServerFixture(const MailServerOptions &options = {})
    {
        QDir().mkpath(spool());
        const QString cert = m_dir.file(QStringLiteral("cert.pem")), key = m_dir.file(QStringLiteral("key.pem"));
        if (!MakeLoopbackCertificate(cert, key))
            return;
        const QString script = QDir(qEnvironmentVariable("ZT_SOURCE_DIR", QStringLiteral(ZT_SOURCE_DIR_DEFAULT)))
                                   .filePath(QStringLiteral("tests/platform/net/mail_servers.py"));
        QStringList arguments{script,    QStringLiteral("--cert"),  cert,    QStringLiteral("--key"),
                              key,       QStringLiteral("--spool"), spool(), QStringLiteral("--log"),
                              logFile(), QStringLiteral("--user"),  user(),  QStringLiteral("--password"),
                              password()};
        if (!options.refuseRecipient.isEmpty())
            arguments << QStringLiteral("--refuse-rcpt") << options.refuseRecipient;
        if (options.implicitTls)
            arguments << QStringLiteral("--implicit-tls");
        if (options.silent)
            arguments << QStringLiteral("--silent");
        if (options.noTls)
            arguments << QStringLiteral("--no-tls");
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!m_process.waitForStarted(10000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        const QList<QByteArray> words = m_process.readLine().simplified().split(' ');
        if (words.size() == 4) {
            m_settings.server = QStringLiteral("127.0.0.1");
            m_settings.port = words[1].toInt();
            m_popPort = words[3].toInt();
            m_settings.security = options.implicitTls ? net::MailSecurity::ImplicitTls : net::MailSecurity::StartTls;
            m_settings.caFile = cert;
            m_settings.login = true;
            m_settings.userName = user();
            m_settings.password = password();
            m_settings.senderAddress = QStringLiteral("treasurer@club.example");
            m_settings.connectTimeoutSeconds = 3;
            m_settings.messageTimeoutSeconds = 10;
            m_ok = true;
        }
    }
    ~MailServerFixture()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    bool ok() const { return m_ok; }
    // Settings that reach the server with STARTTLS (or TLS at once) and log in.
    const net::SmtpSettings &settings() const { return m_settings; }
    QString pop3Server() const { return QStringLiteral("127.0.0.1:%1").arg(m_popPort); }
    static QString user() { return QStringLiteral("treasurer"); }
    static QString password() { return QStringLiteral("S3cret&pw"); }
    QString spool() const { return m_dir.file(QStringLiteral("spool")); }
    QString logFile() const { return m_dir.file(QStringLiteral("server.log")); }
    QStringList log() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // The messages received, in order: envelope lines, then headers and body.
    QList<QByteArray> messages() const
    {
        QList<QByteArray> out;
        for (int n = 1;; ++n) {
            QFile f(QDir(spool()).filePath(QStringLiteral("%1.eml").arg(n)));
            if (!f.open(QIODevice::ReadOnly))
                return out;
            out << f.readAll();
        }
    }

private:
    TempDir m_dir;
    QProcess m_process;
    net::SmtpSettings m_settings;
    int m_popPort = 0;
    bool m_ok = false;
};

// The HTML body of a received message (base64 in the message).
inline QString MessageHtml(const QByteArray &message)
{
    const qsizetype split = message.indexOf("\r\n\r\n");
    return split < 0 ? QString() : QString::fromUtf8(QByteArray::fromBase64(message.mid(split + 4)));
}

// The value of a header of a received message, unfolded.
inline QByteArray MessageHeader(const QByteArray &message, const QByteArray &name)
{
    const QByteArray head = message.left(message.indexOf("\r\n\r\n")).replace("\r\n ", " ");
    for (const QByteArray &line : head.split('\n'))
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    return {};
}

} // namespace zt::test
