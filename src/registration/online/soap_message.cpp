/*
 * Builds request envelopes, posts them and turns each answer into either its text or an error
 * text. A request starts in CreateSoapDocument, is filled under the header and body nodes, and
 * goes through SoapClient::post, which serialises it and hands the transport's answer to
 * CheckResults. There the answer is parsed, its body located and a fault looked for. Helpers
 * signal trouble by throwing ProcessingFault; CheckResults catches it, but code calling
 * GetElementText or ExtractSoapFaultNode directly has to catch it itself.
 */
#include "registration/online/soap_message.h"

namespace zt::online {

namespace {

const char *const kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char *const kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
const char *const kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

QString qs(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

bool endsWith(const char *name, const char *suffix)
{
    return QByteArray(name).endsWith(suffix);
}

// Empty parts are dropped, so "/a//b/" gives the same steps as "a/b", and "/" gives none. Callers
// must keep an empty list away from collect, which reads steps[index] unchecked.
QList<QByteArray> pathSteps(QStringView path)
{
    QList<QByteArray> steps;
    for (const QStringView step : path.split(u'/', Qt::SkipEmptyParts))
        steps.append(step.toUtf8());
    return steps;
}

// Collects the elements reached from `from` by steps[index..], in document
// order; stops at the first when `firstOnly`.
bool collect(pugi::xml_node from, const QList<QByteArray> &steps, qsizetype index, bool firstOnly,
             std::vector<pugi::xml_node> *found)
{
    // Recursion goes no deeper than the number of steps, however deep the document is. A matching
    // element without the rest of the path does not end the search: for "a/b", a first `a` lacking
    // a `b` is passed over and the next `a` is tried.
    for (pugi::xml_node child = from.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || steps[index] != child.name())
            continue;
        if (index + 1 == steps.size()) {
            found->push_back(child);
            if (firstOnly)
                return true;
        } else if (collect(child, steps, index + 1, firstOnly, found) && firstOnly) {
            return true;
        }
    }
    return false;
}

// Gathers pugixml's output, which may arrive in several pieces, hence the append; each piece is
// taken by its size, not by a terminating zero.
struct StringWriter : pugi::xml_writer
{
    QByteArray text;
    void write(const void *data, size_t size) override
    {
        text.append(static_cast<const char *>(data), qsizetype(size));
    }
};

} // namespace

QString ProcessingFault::text() const
{
    return QString::number(number) + QStringLiteral(": ") + description;
}

QString ServiceEndpoint::serviceAddress(const QString &service) const
{
    QString base = baseAddress.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/reduveSOA/") + service + QStringLiteral(".asmx");
}

QString ServiceEndpoint::serviceNamespace(const QString &service) const
{
    return namespaceUri.trimmed() + service + QLatin1Char('/');
}

// No slash is put between namespace and service, so the URI has to bring its own: "urn:n/" with
// service "S" and operation "Op" gives "urn:n/S/Op".
QString ServiceEndpoint::soapAction(const QString &service, const QString &operation) const
{
    return namespaceUri.trimmed() + service + QLatin1Char('/') + operation;
}

void CreateSoapDocument(SoapDocument *out)
{
    // Discards earlier content, so `out` can be used again. Header and body are handles into this
    // document and become invalid when it is reset or destroyed.
    out->document.reset();
    pugi::xml_node declaration = out->document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node envelope = out->document.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:xsi") = kXsiNamespace;
    envelope.append_attribute("xmlns:xsd") = kXsdNamespace;
    envelope.append_attribute("xmlns:soap") = kSoapNamespace;
    out->header = envelope.append_child("soap:Header");
    out->body = envelope.append_child("soap:Body");
}

// Takes plain text: pugixml escapes it on writing, so a value escaped beforehand would be escaped
// twice. The returned handle lets the caller add attributes or children.
pugi::xml_node SetTextNode(pugi::xml_node parent, const QString &name, const QString &value)
{
    pugi::xml_node element = parent.append_child(name.toUtf8().constData());
    element.append_child(pugi::node_pcdata).set_value(value.toUtf8().constData());
    return element;
}

pugi::xml_node SelectFirst(pugi::xml_node from, QStringView path)
{
    const QList<QByteArray> steps = pathSteps(path);
    std::vector<pugi::xml_node> found;
    if (from && !steps.isEmpty())
        collect(from, steps, 0, true, &found);
    return found.empty() ? pugi::xml_node() : found.front();
}

std::vector<pugi::xml_node> SelectAll(pugi::xml_node from, QStringView path)
{
    const QList<QByteArray> steps = pathSteps(path);
    std::vector<pugi::xml_node> found;
    if (from && !steps.isEmpty())
        collect(from, steps, 0, false, &found);
    return found;
}

// A null node gives an empty text. Trimming happens once, after joining, so white space inside the
// text stays, while neighbouring elements holding "1" and "2" read as "12".
QString NodeText(pugi::xml_node node)
{
    if (!node)
        return {};
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        return qs(node.value()).trimmed();
    // Walks the subtree without recursion, so deep answers cannot exhaust the stack.
    QByteArray text;
    pugi::xml_node current = node.first_child();
    while (current && current != node) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata)
            text.append(current.value());
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling. Stopping at `node` keeps the
        // walk inside the subtree; without that test it would go on into the siblings of `node`
        // and collect foreign text.
        while (current != node && !current.next_sibling())
            current = current.parent();
        if (current != node)
            current = current.next_sibling();
    }
    return QString::fromUtf8(text).trimmed();
}

// The element wins over the attribute even when it is empty, since the test is for existence and
// not for content. Element text comes back trimmed, an attribute value as it stands.
QString GetElementText(pugi::xml_node element, const QString &name)
{
    if (const pugi::xml_node child = SelectFirst(element, name))
        return NodeText(child);
    if (const pugi::xml_attribute attribute = element.attribute(name.toUtf8().constData()))
        return qs(attribute.value());
    throw ProcessingFault{
        kFaultMissingValue,
        QStringLiteral("The answer holds no element or attribute \"%1\" in \"%2\".").arg(name, qs(element.name()))};
}

QString SerializeNode(pugi::xml_node node)
{
    StringWriter writer;
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromUtf8(writer.text);
}

// pugixml adds a declaration of its own only when the document has none, so a document from
// CreateSoapDocument keeps the one with its encoding.
QByteArray SerializeDocument(const pugi::xml_document &document)
{
    StringWriter writer;
    document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.text;
}

bool ParseXml(const QByteArray &text, pugi::xml_document *document)
{
    // Cleared before the empty check, so a refused empty text leaves no earlier content behind.
    document->reset();
    if (text.isEmpty())
        return false;
    // load_buffer parses a copy, so the document does not depend on `text` afterwards; the
    // encoding is detected from the data.
    const pugi::xml_parse_result result =
        document->load_buffer(text.constData(), size_t(text.size()), pugi::parse_default, pugi::encoding_auto);
    return bool(result) && document->document_element();
}

pugi::xml_node ExtractSoapBody(const pugi::xml_document &document)
{
    if (const pugi::xml_node body = SelectFirst(document, u"soap:Envelope/soap:Body"))
        return body;
    const pugi::xml_node root = document.document_element();
    // Accepts other prefixes, such as "env:Envelope" with "env:Body". The colon belongs to the
    // suffix, so a name without a prefix does not match.
    if (root && endsWith(root.name(), ":Envelope")) {
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && endsWith(child.name(), ":Body"))
                return child;
    }
    return {};
}

// A missing body throws while a missing fault returns null, so an answer without a body cannot
// pass for one without a fault.
pugi::xml_node ExtractSoapFaultNode(pugi::xml_node body)
{
    if (!body)
        throw ProcessingFault{kFaultNoBody, QStringLiteral("The service's answer holds no SOAP body.")};
    if (const pugi::xml_node fault = SelectFirst(body, u"soap:Fault"))
        return fault;
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && endsWith(child.name(), ":Fault"))
            return child;
    return {};
}

// Examples: status 500 with the fault string "Bad ticket" gives that string; status 404 with an
// unparsable page gives "Status code of 404 returned from web service."
bool CheckResults(const HttpAnswer &answer, QByteArray *responseText, QString *error)
{
    responseText->clear();
    error->clear();
    bool ok = false;
    try {
        pugi::xml_document document;
        if (answer.status == 200) {
            // The service answered as it should; what it sent is what failed.
            if (!ParseXml(answer.body, &document))
                throw ProcessingFault{kFaultUnreadableAnswer,
                                      QStringLiteral("The web service answered, but its answer could not be read.")};
            // With no body found, this throws, and the outer handler turns it into the text of
            // fault 1010.
            const pugi::xml_node fault = ExtractSoapFaultNode(ExtractSoapBody(document));
            if (!fault) {
                *responseText = answer.body;
                ok = true;
            } else {
                *error = GetElementText(fault, QStringLiteral("faultstring"));
            }
        } else if (!answer.body.isEmpty() && ParseXml(answer.body, &document)) {
            // The service's own fault text says more than its status; an
            // answer without a readable one is told by the status alone.
            try {
                // The body is tested first because ExtractSoapFaultNode throws on null; XML that
                // is no SOAP message then falls through to the status text.
                if (const pugi::xml_node body = ExtractSoapBody(document))
                    if (const pugi::xml_node fault = ExtractSoapFaultNode(body))
                        *error = GetElementText(fault, QStringLiteral("faultstring"));
            } catch (const ProcessingFault &) {
                // A fault without a fault string ends here, so that the status is reported and not
                // fault 1011.
                error->clear();
            }
        }
        // Also reached when the fault string is empty, whatever the status, so a false result
        // still carries a text.
        if (!ok && error->isEmpty())
            *error = QStringLiteral("Status code of %1 returned from web service.").arg(answer.status);
    } catch (const ProcessingFault &fault) {
        *error = fault.text();
        ok = false;
    }
    return ok;
}

// The transport is held by reference and must outlive the client; the endpoint and the progress
// callback are the client's own.
SoapClient::SoapClient(SoapTransport &transport, ServiceEndpoint endpoint, Progress progress)
    : m_transport(transport), m_endpoint(std::move(endpoint)), m_progress(std::move(progress))
{ }

bool SoapClient::post(const QString &service, const QString &operation, const pugi::xml_document &document,
                      QByteArray *responseText, QString *error)
{
    // Reset before the first possible return, so cancelled() never reports an earlier post.
    m_cancelled = false;
    responseText->clear();
    error->clear();
    // Nothing is sent without both values; one made up of spaces counts as not set.
    if (m_endpoint.baseAddress.trimmed().isEmpty() || m_endpoint.namespaceUri.trimmed().isEmpty()) {
        *error = ProcessingFault{kFaultBadServiceAddress,
                                 QStringLiteral("The address or the namespace of the online registration service "
                                                "is not set.")}
                     .text();
        return false;
    }
    HttpRequest request;
    request.url = m_endpoint.serviceAddress(service);
    // Has to come before the headers, since Content-Length is the byte count of this serialised
    // text.
    request.body = SerializeDocument(document);
    request.headers = {
        {"Man", "POST " + request.url.toUtf8() + " HTTP/1.1"},
        {"Content-Type", "text/xml; charset=utf-8"},
        {"Content-Length", QByteArray::number(request.body.size())},
        {"SOAPAction", m_endpoint.soapAction(service, operation).toUtf8()},
    };
    HttpAnswer answer;
    TransportFailure failure;
    // False means there is no answer to examine, so the failure kind picks the fault number, with
    // kFaultTransport for whatever is neither cancelled nor timed out. HTTP statuses are judged
    // later, by CheckResults.
    if (!m_transport.post(request, &answer, &failure, m_progress)) {
        m_cancelled = failure.kind == TransportFailure::Cancelled;
        const int number = failure.kind == TransportFailure::Cancelled ? kFaultCancelled
            : failure.kind == TransportFailure::TimedOut               ? kFaultTimedOut
                                                                       : kFaultTransport;
        *error = ProcessingFault{number, failure.description}.text();
        return false;
    }
    return CheckResults(answer, responseText, error);
}

} // namespace zt::online
