/*
 * Checks how service requests are written and how answers are read, without a network. The first
 * tests build a message, parse it back and look up values in it; the next run tables of HTTP
 * answers and of event id texts against exact expected results. The last one sends whole
 * operations through a fake transport that supplies recorded answers and keeps the requests for
 * inspection. Lower-level calls report trouble by throwing a processing fault, while the answer
 * check and the operations return false with the fault's number and text in an error string.
 */
#include "fake_transport.h"
#include "registration/online/service_operations.h"
#include "registration/online/soap_message.h"
#include "soap_service.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::online;
using namespace zt::test;

namespace {

// A file that cannot be opened gives an empty array, the same value as an answer without a body.
QByteArray answerFile(const QString &name)
{
    QFile f(SoapServiceFixture::answersFolder() + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SoapMessage, RequestDocumentCarriesEscapedTextIntact)
{
    SoapDocument request;
    CreateSoapDocument(&request);
    SetTextNode(request.body, QStringLiteral("password"), QStringLiteral("a&b<c>\"d'"));
    // An empty value still has to produce an element: reading it back below must give an empty
    // text, whereas a name that is absent raises a fault.
    SetTextNode(request.body, QStringLiteral("empty"), QString());
    const QByteArray text = SerializeDocument(request.document);

    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << text.constData();
    // Compared byte for byte, so the order of the namespace declarations and the self-closed
    // header are part of what is expected.
    EXPECT_TRUE(text.contains("<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                              "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header/>"
                              "<soap:Body>"))
        << text.constData();
    // The expected piece ends before the quotes, leaving open how those are written in the text;
    // the round trip below checks that they survive.
    EXPECT_TRUE(text.contains("a&amp;b&lt;c&gt;")) << text.constData();

    pugi::xml_document back;
    ASSERT_TRUE(ParseXml(text, &back));
    // The node points into the parsed document, so back must outlive it.
    const pugi::xml_node body = ExtractSoapBody(back);
    EXPECT_EQ(GetElementText(body, QStringLiteral("password")), QStringLiteral("a&b<c>\"d'"));
    EXPECT_EQ(GetElementText(body, QStringLiteral("empty")), QString());
}

TEST(SoapMessage, ValuesAreFoundByPathThenAttribute)
{
    pugi::xml_document doc;
    // Only the second a has a b, so a search that gave up after the first a would find nothing for
    // "a/b".
    ASSERT_TRUE(ParseXml("<r><a id=\"1\"/><a id=\"2\"><b>  deep <c>text</c> </b></a><v n=\"attr\"/></r>", &doc));
    const pugi::xml_node root = doc.document_element();
    // The first match in document order, even when it hangs below a later parent.
    EXPECT_EQ(QString::fromUtf8(SelectFirst(root, u"a/b").parent().attribute("id").value()), QStringLiteral("2"));
    EXPECT_EQ(SelectAll(root, u"a").size(), 2u);
    // Text of nested elements is joined and the outer spaces are dropped: "  deep ", "text" and "
    // " give "deep text".
    EXPECT_EQ(NodeText(SelectFirst(root, u"a/b")), QStringLiteral("deep text"));
    // v has no child called n, so the lookup falls through to its attribute.
    EXPECT_EQ(GetElementText(SelectFirst(root, u"v"), QStringLiteral("n")), QStringLiteral("attr"));
    // The fault is caught by hand because its number and text are checked too, which EXPECT_THROW
    // would not allow. FAIL ends the test if nothing is thrown.
    try {
        GetElementText(root, QStringLiteral("missing"));
        FAIL() << "no fault";
    } catch (const ProcessingFault &fault) {
        EXPECT_EQ(fault.number, kFaultMissingValue);
        EXPECT_TRUE(fault.text().startsWith(QStringLiteral("1011: "))) << fault.text().toStdString();
    }
    // An empty node handle has to raise the fault as well, instead of passing for an answer
    // without one.
    EXPECT_THROW(ExtractSoapFaultNode(pugi::xml_node()), ProcessingFault);
}

TEST(SoapMessage, AnswersAreCheckedForHttpAndSoapFaults)
{
    struct Case
    {
        int status;
        QByteArray body;
        bool ok;
        QString error; // exact, or the start of a processing-fault text ending in ": "
    };
    // A readable fault text wins over the status, so fault_login.xml gives the same error with 500
    // and with 200. Without such a text, a status other than 200 is itself the error; with 200 the
    // missing part is reported instead. The envelope without a prefix thus gives the status
    // message at 500 but fault 1010 at 200.
    const Case cases[] = {
        {200, answerFile(QStringLiteral("connect_ok.xml")), true, QString()},
        // Answered, but not readable: said so, not the status that was fine.
        {200, answerFile(QStringLiteral("not_xml.html")), false,
         QStringLiteral("1012: The web service answered, but its answer could not be read.")},
        {200, answerFile(QStringLiteral("truncated.xml")), false,
         QStringLiteral("1012: The web service answered, but its answer could not be read.")},
        {200, QByteArray(), false, QStringLiteral("1012: The web service answered, but its answer could not be read.")},
        {500, answerFile(QStringLiteral("fault_login.xml")), false,
         QStringLiteral("Server was unable to process request. ---> Invalid user name or password: Database ID lookup "
                        "refused.")},
        {200, answerFile(QStringLiteral("fault_login.xml")), false,
         QStringLiteral("Server was unable to process request. ---> Invalid user name or password: Database ID lookup "
                        "refused.")},
        // Another prefix than "soap": found by the name endings.
        {200, answerFile(QStringLiteral("fault_other_prefix.xml")), false, QStringLiteral("Ticket expired")},
        {404, QByteArray(), false, QStringLiteral("Status code of 404 returned from web service.")},
        {503, answerFile(QStringLiteral("not_xml.html")), false,
         QStringLiteral("Status code of 503 returned from web service.")},
        {500, answerFile(QStringLiteral("connect_ok.xml")), false,
         QStringLiteral("Status code of 500 returned from web service.")},
        // Another status without a fault text of its own: the status.
        {500, answerFile(QStringLiteral("unprefixed_envelope.xml")), false,
         QStringLiteral("Status code of 500 returned from web service.")},
        {502, answerFile(QStringLiteral("fault_without_faultstring.xml")), false,
         QStringLiteral("Status code of 502 returned from web service.")},
        // No prefix on the envelope: no body, a processing fault.
        {200, answerFile(QStringLiteral("unprefixed_envelope.xml")), false, QStringLiteral("1010: ")},
        {200, answerFile(QStringLiteral("fault_without_faultstring.xml")), false, QStringLiteral("1011: ")},
    };
    for (const Case &c : cases) {
        // Names the failing case by the start of its body, cut to keep the trace short.
        SCOPED_TRACE(c.body.left(120).toStdString());
        QByteArray text;
        QString error;
        EXPECT_EQ(CheckResults({c.status, c.body}, &text, &error), c.ok);
        // An expected text ending in ": " gives only the fault number, so the error must start
        // with it and go on with some wording. Other texts, including the empty one for success,
        // must match exactly.
        if (c.error.endsWith(QLatin1String(": "))) {
            EXPECT_TRUE(error.startsWith(c.error) && error.size() > c.error.size()) << error.toStdString();
        } else {
            EXPECT_EQ(error, c.error);
        }
        // The answer text is handed out only on success, so a failed check must leave it empty.
        EXPECT_EQ(text.isEmpty(), !c.ok);
    }
}

TEST(SoapMessage, ProductSelectionFromEventIds)
{
    struct Case
    {
        QString eventIds;
        QString productItemId;
        QString paramList;
    };
    const QString item = QStringLiteral("<ParamItem><ParamName>ProductItemID</ParamName><ParamValue>%1</ParamValue>"
                                        "</ParamItem>");
    // A single usable number goes to productItemId and several go to the parameter list; no case
    // fills both. Entries that come to 0 are dropped: in "12,x,0,7.4" the x and the 0 vanish and
    // 7.4 rounds to 7, leaving 12 and 7. "0.5" rounds to the even 0 and so selects nothing. In " 4
    // 021abc" the spaces are skipped and reading stops at the letters, giving 4021.
    const Case cases[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("42"), QStringLiteral("42"), QString()},
        {QStringLiteral("0"), QString(), QString()},
        {QStringLiteral("x"), QString(), QString()},
        {QStringLiteral("2.5"), QStringLiteral("2"), QString()}, // halves to the even number
        {QStringLiteral("3.5"), QStringLiteral("4"), QString()},
        {QStringLiteral("0.5"), QString(), QString()},
        {QStringLiteral(" 4 021abc"), QStringLiteral("4021"), QString()},
        {QStringLiteral("12,x,0,7.4"), QString(),
         QStringLiteral("<ParamList>") + item.arg(12) + item.arg(7) + QStringLiteral("</ParamList>")},
        {QStringLiteral("0,,-3"), QString(), QString()},
    };
    for (const Case &c : cases) {
        const ProductSelection s = BuildProductSelection(c.eventIds);
        EXPECT_EQ(s.productItemId, c.productItemId) << c.eventIds.toStdString();
        EXPECT_EQ(s.paramListXml, c.paramList) << c.eventIds.toStdString();
    }
    // A number out of range throws, unlike unreadable text such as "x", which is quietly left out.
    EXPECT_THROW(BuildProductSelection(QStringLiteral("99999999999")), ProcessingFault);
}

// The request and answer paths of each operation, without a network.
TEST(SoapMessage, OperationsReadTheirAnswersThroughAnyTransport)
{
    // Answers are added and requests are read on this object after the client is built, so the
    // client has to work on this very transport and not on a copy.
    FakeSoapTransport transport;
    // This address ends in a slash, and the URL expected below has just one slash at the join, so
    // the client must not add a second.
    SoapClient client(transport, {QStringLiteral("https://reg.example.org/"), QStringLiteral("urn:reg/")});
    transport.add(200, answerFile(QStringLiteral("events_three.xml")));
    QString events, error;
    ASSERT_TRUE(SettingsEventsSelect(client, QStringLiteral("T"), true, &events, &error)) << error.toStdString();
    // The whole answer root, without its namespace and ticket.
    EXPECT_TRUE(events.startsWith(QStringLiteral("<Root><ResponseRoot>"))) << events.toStdString();

    // Ends the test if the count is wrong, since the next line takes the first element.
    ASSERT_EQ(transport.requests.size(), 1);
    // A reference into the transport's list, so it is used up before the later operations, which
    // could add to that list.
    const HttpRequest &sent = transport.requests[0];
    EXPECT_EQ(sent.url, QStringLiteral("https://reg.example.org/reduveSOA/SettingsWS.asmx"));
    EXPECT_TRUE(sent.body.contains("<AuthenticationHeader xmlns=\"urn:reg/SettingsWS/\"><ticket>T</ticket>"))
        << sent.body.constData();
    // The call passes true, yet includeMetaModel is expected to be false, so that argument does
    // not control this field. Empty parameters are still sent, as a start and an end tag, and the
    // exact match fixes their order.
    EXPECT_TRUE(sent.body.contains("<EventsSelect xmlns=\"urn:reg/SettingsWS/\"><includeMetaModel>false"
                                   "</includeMetaModel><requestedFieldsXML></requestedFieldsXML>"
                                   "<eventItemID></eventItemID></EventsSelect>"))
        << sent.body.constData();

    // A product number too large for the service is a processing fault, and nothing is sent.
    QString registrations;
    // "1e12" is read with its exponent, as a million million. The operation turns the resulting
    // fault into a false return and an error text, so no exception reaches its caller.
    EXPECT_FALSE(IntegrationRegistrationInformationSelect(client, QStringLiteral("8/20/2026"), QStringLiteral("x"),
                                                          QStringLiteral("1e12"), QStringLiteral("T"), false,
                                                          &registrations, &error));
    EXPECT_EQ(error, QStringLiteral("6: Overflow"));
    // The count is still that of the first operation, which shows that the ids are converted
    // before the transport is used.
    EXPECT_EQ(transport.requests.size(), 1);

    // An address or namespace that is not set stops the request before it is sent.
    SoapClient unset(transport, {QString(), QStringLiteral("urn:reg/")});
    // Only the address is empty here; the namespace is set, so the missing address alone must be
    // enough to stop the request.
    EXPECT_FALSE(SettingsEventsSelect(unset, QStringLiteral("T"), false, &events, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("1013: "))) << error.toStdString();
    EXPECT_EQ(transport.requests.size(), 1);
}

} // namespace
