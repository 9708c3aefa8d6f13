/*
 * Speaks the operations of the registration service, one function for each. They all go through
 * runOperation, which builds the request, posts it, finds the answer root and hands it to a reader
 * function that takes out the values. The calls build on each other: Logon gives a ticket with a
 * server and database name, SystemConnect turns these into the system ticket, and the event and
 * registration queries need that system ticket. Failures come back as false with a text in
 * `error`; a ProcessingFault raised on the way is turned into such a text here.
 */
#include "registration/online/service_operations.h"

#include "platform/text/val.h"

#include <cmath>
#include <functional>
#include <utility>

namespace zt::online {

namespace {

const QString kAuthentication = QStringLiteral("AuthenticationWS");
const QString kSettings = QStringLiteral("SettingsWS");
const QString kIntegration = QStringLiteral("IntegrationWS");

using Elements = QList<std::pair<QString, QString>>;
using AnswerReader = std::function<bool(pugi::xml_node root, QString *error)>;

// The steps every operation shares: the request document with the ticket
// header (when `ticket` is given) and the operation element, the post, the
// answer root "<operation>Response/<operation>Result/Root", and the texts
// of failures. `read` takes the values from the answer root.
bool runOperation(SoapClient &client, const QString &service, const QString &operation, const QString *ticket,
                  const Elements &elements, const AnswerReader &read, QString *error)
{
    // Used only for the general failure text, for example "SOAP_SettingsWS_EventsSelect".
    const QString fullName = QStringLiteral("SOAP_%1_%2").arg(service, operation);
    // Has to start empty: the end of the function takes an empty text to mean that nobody has
    // explained the failure yet.
    error->clear();
    bool ok = false;
    try {
        SoapDocument request;
        CreateSoapDocument(&request);
        const QByteArray ns = client.endpoint().serviceNamespace(service).toUtf8();
        // Logon alone passes no ticket, since it is the call that obtains the first one.
        if (ticket) {
            pugi::xml_node header = request.header.append_child("AuthenticationHeader");
            header.append_attribute("xmlns") = ns.constData();
            SetTextNode(header, QStringLiteral("ticket"), *ticket);
        }
        pugi::xml_node call = request.body.append_child(operation.toUtf8().constData());
        call.append_attribute("xmlns") = ns.constData();
        for (const auto &[name, value] : elements)
            SetTextNode(call, name, value);

        QByteArray responseText;
        // Leaves with the text that the post gave; the general text below is not put in its place.
        if (!client.post(service, operation, request.document, &responseText, error))
            return false;

        // Lives only in this block, so a reader must copy out what it needs and keep no node.
        pugi::xml_document answer;
        if (ParseXml(responseText, &answer)) {
            const pugi::xml_node root =
                SelectFirst(ExtractSoapBody(answer), QStringLiteral("%1Response/%1Result/Root").arg(operation));
            // An answer that does not parse or lacks the expected root leaves `ok` false and ends
            // in the general text.
            if (root)
                ok = read(root, error);
        }
    } catch (const ProcessingFault &fault) {
        *error = fault.text();
        return false;
    }
    // A reader may fail without a text of its own, as the list readers do, or with a more exact
    // one, which is kept.
    if (!ok && error->isEmpty())
        *error = QStringLiteral("Unable to process response text in %1.").arg(fullName);
    return ok;
}

// Reads a list answer: the list element below the root written out whole, or
// with `fullResponse` the root itself without its xmlns and ticket attributes.
bool readList(pugi::xml_node root, const QString &listPath, bool fullResponse, QString *out)
{
    // Taking the attributes off changes the parsed answer itself, which is discarded after the
    // read.
    if (fullResponse) {
        root.remove_attribute("xmlns");
        root.remove_attribute("authenticationTicket");
        *out = SerializeNode(root);
    } else if (const pugi::xml_node list = SelectFirst(root, listPath)) {
        *out = SerializeNode(list);
    }
    // `out` is not cleared here, so callers must do it first or an old text would pass for an
    // answer. A list element without children is still written out and counts as success; only a
    // missing one fails.
    return !out->isEmpty();
}

// A missing attribute is a fault, while one that is there but empty is returned as "" for the
// caller to report in its own words.
QString requiredTicket(pugi::xml_node root)
{
    const pugi::xml_attribute ticket = root.attribute("authenticationTicket");
    if (!ticket)
        throw ProcessingFault{kFaultMissingValue, QStringLiteral("The answer holds no authentication ticket.")};
    return QString::fromUtf8(ticket.value());
}

// The whole number a piece of the product list starts with, rounded half to even.
qint64 productNumber(const QString &piece)
{
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. The range is tested after
    // rounding, so 2147483647.4 still passes and 2147483647.5 does not.
    const double value = std::nearbyint(Val(piece));
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0)
        throw ProcessingFault{kFaultOverflow, QStringLiteral("Overflow")};
    return qint64(value);
}

} // namespace

// Besides the ticket it picks the system to connect to: the first one listed when `databaseId` is
// empty, else the one with exactly that id. When false is returned, `result` may be partly filled,
// for instance with a ticket but no server name.
bool AuthenticationLogon(SoapClient &client, const QString &userName, const QString &password,
                         const QString &applicationCode, const QString &databaseId, LogonResult *result, QString *error)
{
    *result = {};
    const Elements elements{{QStringLiteral("userName"), userName},
                            {QStringLiteral("password"), password},
                            {QStringLiteral("applicationCode"), applicationCode}};
    return runOperation(
        client, kAuthentication, QStringLiteral("Logon"), nullptr, elements,
        [&](pugi::xml_node root, QString *readError) {
            result->ticket = requiredTicket(root);
            for (const pugi::xml_node item : SelectAll(root, u"ResponseRoot/ServiceDataObject/SystemList/SystemItem")) {
                const pugi::xml_attribute id = item.attribute("id");
                if (databaseId.isEmpty() || (id && QString::fromUtf8(id.value()) == databaseId)) {
                    result->serverName = GetElementText(item, QStringLiteral("ServerName"));
                    result->databaseName = GetElementText(item, QStringLiteral("DatabaseName"));
                    break;
                }
            }
            // Also the outcome when no item has the wanted id, since the names then stay empty.
            if (!result->ticket.isEmpty() && (result->serverName.isEmpty() || result->databaseName.isEmpty()))
                *readError =
                    QStringLiteral("Database ID %1 not returned in SOAP_AuthenticationWS_Logon.").arg(databaseId);
            if (result->ticket.isEmpty())
                *readError = QStringLiteral("Unable to obtain authentication ticket in SOAP_AuthenticationWS_Logon.");
            return !result->ticket.isEmpty() && !result->serverName.isEmpty() && !result->databaseName.isEmpty();
        },
        error);
}

bool AuthenticationSystemConnect(SoapClient &client, const QString &ticket, const QString &serverName,
                                 const QString &databaseName, QString *systemTicket, QString *error)
{
    // `ticket` is a reference and is sent after this line, so it must not be the same string as
    // `systemTicket`.
    systemTicket->clear();
    const Elements elements{{QStringLiteral("serverName"), serverName}, {QStringLiteral("databaseName"), databaseName}};
    return runOperation(
        client, kAuthentication, QStringLiteral("SystemConnect"), &ticket, elements,
        [&](pugi::xml_node root, QString *readError) {
            *systemTicket = requiredTicket(root);
            if (systemTicket->isEmpty())
                *readError =
                    QStringLiteral("Unable to obtain authentication ticket in SOAP_AuthenticationWS_SystemConnect.");
            return !systemTicket->isEmpty();
        },
        error);
}

// Joins the two logon calls. `error` holds the text of the one that failed, and the ticket of the
// first call is not handed out.
bool AuthenticationLogonAndConnect(SoapClient &client, const QString &userName, const QString &password,
                                   const QString &applicationCode, const QString &databaseId, QString *systemTicket,
                                   QString *error)
{
    systemTicket->clear();
    LogonResult logon;
    if (!AuthenticationLogon(client, userName, password, applicationCode, databaseId, &logon, error))
        return false;
    return AuthenticationSystemConnect(client, logon.ticket, logon.serverName, logon.databaseName, systemTicket, error);
}

bool SettingsEventsSelect(SoapClient &client, const QString &systemTicket, bool fullResponse, QString *eventsXml,
                          QString *error)
{
    eventsXml->clear();
    const Elements elements{{QStringLiteral("includeMetaModel"), QStringLiteral("false")},
                            {QStringLiteral("requestedFieldsXML"), QString()},
                            {QStringLiteral("eventItemID"), QString()}};
    return runOperation(
        client, kSettings, QStringLiteral("EventsSelect"), &systemTicket, elements,
        [&](pugi::xml_node root, QString *) {
            // The reader leaves its error text alone, so an answer without the list gets the
            // general failure text.
            return readList(root, QStringLiteral("ResponseRoot/ServiceDataObject/EventList"), fullResponse, eventsXml);
        },
        error);
}

// At most one of the two fields is filled. "17" sets productItemId to "17"; "17,0,23" sets
// paramListXml with items for 17 and 23. Text with a comma takes the list form even if one number
// is left, as in "17,0". With no number above zero both stay empty.
ProductSelection BuildProductSelection(const QString &eventIds)
{
    ProductSelection selection;
    if (eventIds.isEmpty())
        return selection;
    if (!eventIds.contains(QLatin1Char(','))) {
        const qint64 number = productNumber(eventIds);
        if (number >= 1)
            selection.productItemId = QString::number(number);
        return selection;
    }
    QString items;
    for (const QString &piece : eventIds.split(QLatin1Char(','))) {
        // One number out of range throws and so refuses the whole selection, not just that piece.
        const qint64 number = productNumber(piece);
        if (number > 0)
            items += QStringLiteral("<ParamItem><ParamName>ProductItemID</ParamName><ParamValue>%1</ParamValue>"
                                    "</ParamItem>")
                         .arg(number);
    }
    // The outer element is written only around at least one item.
    if (!items.isEmpty())
        selection.paramListXml = QStringLiteral("<ParamList>") + items + QStringLiteral("</ParamList>");
    return selection;
}

bool IntegrationRegistrationInformationSelect(SoapClient &client, const QString &startDate, const QString &endDate,
                                              const QString &eventIds, const QString &systemTicket, bool fullResponse,
                                              QString *registrationsXml, QString *error)
{
    registrationsXml->clear();
    ProductSelection products;
    try {
        // Worked out before runOperation is entered, so its handler cannot catch an overflow and
        // this one has to. Nothing has been sent at that point.
        products = BuildProductSelection(eventIds);
    } catch (const ProcessingFault &fault) {
        *error = fault.text();
        return false;
    }
    // Both product fields are passed on every call, with the unused one empty. The two dates go
    // out as the caller wrote them, without a check.
    const Elements elements{{QStringLiteral("includeMetaModel"), QStringLiteral("false")},
                            {QStringLiteral("startDate"), startDate},
                            {QStringLiteral("endDate"), endDate},
                            {QStringLiteral("productItemID"), products.productItemId},
                            {QStringLiteral("requestedFieldsXML"), QString()},
                            {QStringLiteral("paramListXML"), products.paramListXml}};
    return runOperation(
        client, kIntegration, QStringLiteral("RegistrationInformationSelect"), &systemTicket, elements,
        [&](pugi::xml_node root, QString *) {
            return readList(root, QStringLiteral("ResponseRoot/ServiceDataObject/RegistrationInformationList"),
                            fullResponse, registrationsXml);
        },
        error);
}

} // namespace zt::online
