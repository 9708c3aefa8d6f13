/*
 * Keeps the connection settings of the service client in QSettings and derives values from them.
 * Loading and saving open the same group through one helper, so values saved under a file argument
 * are found again by a load with the same argument. Loading trims the address and the namespace
 * and replaces unusable time-outs, but does not judge the address; ServiceSettingsProblem does
 * that and has to be asked separately.
 */
#include "registration/online/service_settings.h"

#include <QSettings>
#include <QUrl>

#include <memory>

namespace zt::online {

namespace {

std::unique_ptr<QSettings> openSettings(const QString &settingsFile)
{
    auto settings = settingsFile.isEmpty()
        ? std::make_unique<QSettings>(QStringLiteral("ZENTALLY"), QStringLiteral("ZENTALLY"))
        : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    // The group stays open on the returned object, so callers use bare key names.
    settings->beginGroup(QStringLiteral("OnlineRegistration"));
    return settings;
}

// A missing key gives an invalid QVariant, whose toInt reports failure, so absent, non-numeric and
// out-of-range values all end in the fallback. With `most` at 300, a stored 300 is kept, while 0
// and 301 give the fallback and not the nearest limit.
int seconds(const QVariant &value, int fallback, int most)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n >= 1 && n <= most ? n : fallback;
}

} // namespace

TransportOptions ServiceSettings::transportOptions() const
{
    TransportOptions options;
    options.connectTimeoutSeconds = connectTimeoutSeconds;
    options.totalTimeoutSeconds = totalTimeoutSeconds;
    return options;
}

ServiceSettings LoadServiceSettings(const QString &settingsFile)
{
    const std::unique_ptr<QSettings> settings = openSettings(settingsFile);
    ServiceSettings s;
    s.baseAddress = settings->value(QStringLiteral("ServiceAddress")).toString().trimmed();
    s.namespaceUri = settings->value(QStringLiteral("NamespaceUri")).toString().trimmed();
    s.userName = settings->value(QStringLiteral("UserName")).toString();
    // `s` still holds its member defaults here, which is what makes them the fallbacks.
    s.connectTimeoutSeconds =
        seconds(settings->value(QStringLiteral("ConnectTimeoutSeconds")), s.connectTimeoutSeconds, 300);
    s.totalTimeoutSeconds =
        seconds(settings->value(QStringLiteral("TotalTimeoutSeconds")), s.totalTimeoutSeconds, 3600);
    return s;
}

void SaveServiceSettings(const ServiceSettings &s, const QString &settingsFile)
{
    const std::unique_ptr<QSettings> settings = openSettings(settingsFile);
    settings->setValue(QStringLiteral("ServiceAddress"), s.baseAddress.trimmed());
    settings->setValue(QStringLiteral("NamespaceUri"), s.namespaceUri.trimmed());
    settings->setValue(QStringLiteral("UserName"), s.userName);
    // Time-outs are written unchecked; the range is applied on loading, so a saved 0 comes back as
    // 20.
    settings->setValue(QStringLiteral("ConnectTimeoutSeconds"), s.connectTimeoutSeconds);
    settings->setValue(QStringLiteral("TotalTimeoutSeconds"), s.totalTimeoutSeconds);
    settings->sync();
}

QString ServiceSettingsProblem(const ServiceSettings &s)
{
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl url(s.baseAddress, QUrl::StrictMode);
    if (s.baseAddress.isEmpty())
        return QStringLiteral("The address of the online registration service is not set.");
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("The address of the online registration service must be an https address "
                              "such as https://register.example.org.");
    if (s.namespaceUri.isEmpty())
        return QStringLiteral("The namespace of the online registration service is not set.");
    return {};
}

// Of the address only the host counts, in lower case, so another path or letter case still leads
// to the same password. Changing this format would leave stored passwords under keys that are no
// longer asked for.
QString OnlineServiceSecretKey(const QString &databasePath, const QString &baseAddress, const QString &userName)
{
    return QStringLiteral("online-registration/%1/%2/%3")
        .arg(databasePath, QUrl(baseAddress).host().toLower(), userName);
}

} // namespace zt::online
