#pragma once
// Where the online registration service is and how long to wait for it:
// workstation settings (group "OnlineRegistration" of the program's
// settings), shown in the window's log-in view. The service password is no
// setting: it lives in the secret store under OnlineServiceSecretKey().
#include "registration/online/soap_message.h"
#include "registration/online/soap_transport.h"

#include <QString>

namespace zt::online {

struct ServiceSettings
{
    QString baseAddress;  // "https://host"
    QString namespaceUri; // ends with "/"
    QString userName;     // the last user name that logged on
    int connectTimeoutSeconds = 20;
    int totalTimeoutSeconds = 180;

    ServiceEndpoint endpoint() const { return {baseAddress, namespaceUri}; }
    TransportOptions transportOptions() const;
};

// Reads the settings; `settingsFile` (an INI file) in place of the program's
// settings, for tests. Time-outs out of range fall back to their defaults.
ServiceSettings LoadServiceSettings(const QString &settingsFile = {});
void SaveServiceSettings(const ServiceSettings &settings, const QString &settingsFile = {});

// What is wrong with the settings before anything is sent, or empty: the
// address must be an https address with a host, the namespace must be set.
QString ServiceSettingsProblem(const ServiceSettings &settings);

// The key of the service password in the secret store: the club database,
// the service's host and the user name, so two clubs or two users never share one.
QString OnlineServiceSecretKey(const QString &databasePath, const QString &baseAddress, const QString &userName);

} // namespace zt::online
