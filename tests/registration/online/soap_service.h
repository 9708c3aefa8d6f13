#pragma once
// The online registration service on the loopback address, run by
// soap_service.py over HTTPS with a certificate made for the test. The test
// says what each operation answers (a status and an answer file from
// tests/registration/online/answers, or a hang), reads back the requests the
// service received, and gets the settings and transport options that reach
// it. The service stops when the object goes away. Any test executable can
// use it (#include "registration/online/soap_service.h"); the answer files
// are read from the source tree.
#include "registration/online/service_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace zt::test {

// One request as the service received it.
struct ReceivedRequest
{
    QString path;
    QList<std::pair<QString, QString>> headers; // in the order sent
    QString body;

    QString header(const QString &name) const
    {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

class SoapServiceFixture
{
public:
    SoapServiceFixture()
    {
        const QString cert = m_dir.file(QStringLiteral("cert.pem")), key = m_dir.file(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return;
        m_cert = cert;
        QFile(routesFile()).open(QIODevice::WriteOnly);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {sourceFile(QStringLiteral("soap_service.py")), QStringLiteral("--cert"), cert,
                         QStringLiteral("--key"), key, QStringLiteral("--routes"), routesFile(),
                         QStringLiteral("--answers"), answersFolder(), QStringLiteral("--log"), logFile()});
        if (!m_process.waitForStarted(10000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        const QList<QByteArray> words = m_process.readLine().simplified().split(' ');
        if (words.size() == 2 && words[0] == "HTTPS") {
            m_port = words[1].toInt();
            m_ok = m_port > 0;
        }
    }
    ~SoapServiceFixture()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    SoapServiceFixture(const SoapServiceFixture &) = delete;
    SoapServiceFixture &operator=(const SoapServiceFixture &) = delete;

    bool ok() const { return m_ok; }
    int port() const { return m_port; }

    // A file of tests/registration/online in the source tree.
    static QString sourceFile(const QString &name)
    {
        return QDir(fixturePath(QStringLiteral("../registration/online"))).absoluteFilePath(name);
    }
    static QString answersFolder() { return sourceFile(QStringLiteral("answers")); }

    // The service's settings: its address, the namespace the answer files
    // use, and short time-outs (a hanging request gives up after `totalSeconds`).
    online::ServiceSettings settings(int totalSeconds = 10) const
    {
        online::ServiceSettings s;
        s.baseAddress = QStringLiteral("https://127.0.0.1:%1").arg(m_port);
        s.namespaceUri = namespaceUri();
        s.userName = QStringLiteral("club@example.org");
        s.connectTimeoutSeconds = 5;
        s.totalTimeoutSeconds = totalSeconds;
        return s;
    }
    static QString namespaceUri() { return QStringLiteral("http://service.example.org/"); }
    // Transport options that trust the test certificate.
    online::TransportOptions transportOptions(int totalSeconds = 10) const
    {
        online::TransportOptions options = settings(totalSeconds).transportOptions();
        options.caFile = m_cert;
        return options;
    }

    // What the service answers, one route a line: "<Operation> <status>
    // <answer file or -> [once]"; status "hang" never answers, "close"
    // drops the connection. Replaces the routes set before.
    void setRoutes(const QStringList &routes) const
    {
        QFile f(routesFile());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write((routes.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    // The answers of a log-on, connect, product list and registrations that all succeed.
    void setHappyRoutes() const
    {
        setRoutes({QStringLiteral("Logon 200 logon_two_systems.xml"),
                   QStringLiteral("SystemConnect 200 connect_ok.xml"),
                   QStringLiteral("EventsSelect 200 events_three.xml"),
                   QStringLiteral("RegistrationInformationSelect 200 registrations_two.xml")});
    }

    // The requests received so far, in order.
    QList<ReceivedRequest> requests() const
    {
        QList<ReceivedRequest> list;
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.isEmpty())
                continue;
            ReceivedRequest r;
            r.path = o.value(QStringLiteral("path")).toString();
            r.body = o.value(QStringLiteral("body")).toString();
            for (const QJsonValue &h : o.value(QStringLiteral("headers")).toArray())
                r.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
            list.append(r);
        }
        return list;
    }

private:
    QString routesFile() const { return m_dir.file(QStringLiteral("routes.txt")); }
    QString logFile() const { return m_dir.file(QStringLiteral("requests.log")); }

    TempDir m_dir;
    QProcess m_process;
    QString m_cert;
    int m_port = 0;
    bool m_ok = false;
};

} // namespace zt::test
