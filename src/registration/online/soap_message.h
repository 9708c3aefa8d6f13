#pragma once
// The SOAP 1.1 message layer of the online registration client: request
// documents (envelope, header, body, text elements), the POST of a request
// with its four headers, and the checks of an answer for HTTP and SOAP faults
// with the body and the fault found by their name endings. Every call works
// on a new document; nothing is kept between calls.
//
// Failures come back as an error text in one of three forms: the service's
// own fault string, "Status code of <n> returned from web service.", or a
// processing fault "<number>: <description>".
#include "registration/online/soap_transport.h"

#include <QString>
#include <QStringView>

#include <pugixml.hpp>

#include <vector>

namespace zt::online {

// Numbers of the processing faults of this client.
enum ProcessingFaultNumber : int {
    kFaultOverflow = 6,             // a number too large to be a product number
    kFaultTransport = 1001,         // the request brought no answer
    kFaultTimedOut = 1002,          // the service did not answer in time
    kFaultCancelled = 1003,         // the user cancelled the request
    kFaultNoBody = 1010,            // a fault was looked for without a SOAP body
    kFaultMissingValue = 1011,      // neither an element nor an attribute of the name
    kFaultUnreadableAnswer = 1012,  // a status 200 answer that is not XML
    kFaultBadServiceAddress = 1013, // the service address or namespace is not set
};

// A processing fault; raised inside the layer, turned into an error text at
// the procedure that handles it.
struct ProcessingFault
{
    int number = 0;
    QString description;
    // "<number>: <description>"
    QString text() const;
};

// The service's base address ("https://host") and namespace URI (ending in "/").
struct ServiceEndpoint
{
    QString baseAddress;
    QString namespaceUri;

    // "<base>/reduveSOA/<service>.asmx"
    QString serviceAddress(const QString &service) const;
    // "<namespace URI><service>/"
    QString serviceNamespace(const QString &service) const;
    // "<namespace URI><service>/<operation>"
    QString soapAction(const QString &service, const QString &operation) const;
};

// A new request document with its empty header and body.
struct SoapDocument
{
    pugi::xml_document document;
    pugi::xml_node header;
    pugi::xml_node body;
};

// Makes a request document: the XML declaration, then soap:Envelope with the
// xsi, xsd and soap namespaces (in that order) holding soap:Header and soap:Body.
void CreateSoapDocument(SoapDocument *out);

// Appends to `parent` a child element `name` holding the text `value`
// (escaped when the document is written).
pugi::xml_node SetTextNode(pugi::xml_node parent, const QString &name, const QString &value);

// The first element that the path of element names ("a/b/c", names as
// written, prefixes included) selects below `from`, searched in document
// order; a null node when there is none.
pugi::xml_node SelectFirst(pugi::xml_node from, QStringView path);
// Every element the path selects, in document order.
std::vector<pugi::xml_node> SelectAll(pugi::xml_node from, QStringView path);

// The text of a node: its text and that of all its descendants, run
// together, without leading and trailing white space.
QString NodeText(pugi::xml_node node);

// The text of the first child element that `name` selects; when there is
// none, the value of the attribute `name`. Throws ProcessingFault when there is neither.
QString GetElementText(pugi::xml_node element, const QString &name);

// A node written out whole, tags included (UTF-8, no added white space).
QString SerializeNode(pugi::xml_node node);
// The whole request text as sent (UTF-8).
QByteArray SerializeDocument(const pugi::xml_document &document);

// Parses an answer text; false when it is not well-formed XML.
bool ParseXml(const QByteArray &text, pugi::xml_document *document);

// The SOAP body of a parsed answer: soap:Envelope/soap:Body, else the first
// child of an envelope of any prefix whose name ends with ":Body"; null when none.
pugi::xml_node ExtractSoapBody(const pugi::xml_document &document);

// The fault inside a body: soap:Fault, else the first child whose name ends
// with ":Fault"; null when none. Throws ProcessingFault when `body` is null.
pugi::xml_node ExtractSoapFaultNode(pugi::xml_node body);

// Checks an HTTP answer. True when it is a status 200 answer in XML without a
// SOAP fault; `responseText` then holds it and `error` is empty. Otherwise
// false with `error` set: the service's fault string; for another status
// than 200 without one, the status text; for a status 200 answer that is
// not XML or holds no SOAP body, a processing fault.
bool CheckResults(const HttpAnswer &answer, QByteArray *responseText, QString *error);

// Posts request documents to the service through a transport.
class SoapClient
{
public:
    SoapClient(SoapTransport &transport, ServiceEndpoint endpoint, Progress progress = {});

    const ServiceEndpoint &endpoint() const { return m_endpoint; }

    // Writes `document`, posts it to the address of `service` with the
    // headers "Man", "Content-Type", "Content-Length" and "SOAPAction" (in
    // that order) and checks the answer. True with the answer's text; false
    // with the error text.
    bool post(const QString &service, const QString &operation, const pugi::xml_document &document,
              QByteArray *responseText, QString *error);

    // Whether the last post ended because the user cancelled it.
    bool cancelled() const { return m_cancelled; }

private:
    SoapTransport &m_transport;
    ServiceEndpoint m_endpoint;
    Progress m_progress;
    bool m_cancelled = false;
};

} // namespace zt::online
