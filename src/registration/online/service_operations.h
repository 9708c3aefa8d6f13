#pragma once
// The calls the program makes to the online registration service: log on,
// connect to the organisation's system (or both in one step), list the
// registration products, and fetch the registrations of a date range. Each
// builds its request, posts it through the message layer and reads its
// values from fixed paths of the answer. Each returns true on success and
// otherwise false with an error text; none shows anything.
#include "registration/online/soap_message.h"

#include <QString>

namespace zt::online {

// The application code the program logs on with.
inline const QString kApplicationCode = QStringLiteral("MANAGEMENT_SYSTEM");

struct LogonResult
{
    QString ticket;
    QString serverName;
    QString databaseName;
};

// Logs on and hands back the first ticket and the server and database names
// of the system whose id is `databaseId` (the first system when it is empty).
bool AuthenticationLogon(SoapClient &client, const QString &userName, const QString &password,
                         const QString &applicationCode, const QString &databaseId, LogonResult *result,
                         QString *error);

// Exchanges a log-on ticket for the ticket of one system.
bool AuthenticationSystemConnect(SoapClient &client, const QString &ticket, const QString &serverName,
                                 const QString &databaseName, QString *systemTicket, QString *error);

// Logon, then (only when it succeeded) SystemConnect with what it handed
// back; the error text is that of the step that failed.
bool AuthenticationLogonAndConnect(SoapClient &client, const QString &userName, const QString &password,
                                   const QString &applicationCode, const QString &databaseId, QString *systemTicket,
                                   QString *error);

// The registration products: the answer's EventList written out whole (or,
// with `fullResponse`, the answer root without its xmlns and
// authenticationTicket attributes).
bool SettingsEventsSelect(SoapClient &client, const QString &systemTicket, bool fullResponse, QString *eventsXml,
                          QString *error);

// The products that `eventIds` names, as the request carries them.
struct ProductSelection
{
    QString productItemId; // one product number, or empty
    QString paramListXml;  // "<ParamList>...</ParamList>" for several, or empty
};
// Reads `eventIds`: one number (rounded half to even, sent when 1 or more),
// or pieces separated by commas (each number above 0 becomes a parameter
// item). Throws ProcessingFault for a number too large to be a product number.
ProductSelection BuildProductSelection(const QString &eventIds);

// The registrations of the date range for the products of `eventIds`: the
// answer's RegistrationInformationList written out whole (or the root, as above).
bool IntegrationRegistrationInformationSelect(SoapClient &client, const QString &startDate, const QString &endDate,
                                              const QString &eventIds, const QString &systemTicket, bool fullResponse,
                                              QString *registrationsXml, QString *error);

} // namespace zt::online
