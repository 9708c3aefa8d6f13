/*
 * Runs the online registration operations over a real connection to a loopback service that
 * answers from prepared files. A test first sets routes, each giving an operation, a status or
 * behaviour and an answer file, then calls an operation through SoapClient and CurlSoapTransport,
 * and finally reads back the requests the service received. The service and its request log are
 * shared by the suite, so a test counts from the position noted in SetUp. Failed operations return
 * false with a text, which for transport and processing faults starts with a four-digit code. The
 * settings test at the end works on a file alone and needs no service.
 */
#include "registration/online/service_operations.h"
#include "soap_service.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::online;
using namespace zt::test;

namespace {

// One service for the whole suite: making its certificate takes a moment.
class ServiceOperations : public ::testing::Test
{
protected:
    // Called by the test framework once before the first test of the suite, with the counterpart
    // below called after the last, so one certificate serves them all.
    static void SetUpTestSuite() { s_service = new SoapServiceFixture; }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test goes on against
        // a service that is not there.
        ASSERT_TRUE(s_service->ok()) << "the loopback service did not start";
        m_transport = std::make_unique<CurlSoapTransport>(s_service->transportOptions(m_totalSeconds));
        m_client = std::make_unique<SoapClient>(*m_transport, s_service->settings().endpoint());
        // The log still holds the requests of earlier tests; its length now is where this test's
        // own begin.
        m_before = s_service->requests().size();
    }
    // The requests of this test.
    QList<ReceivedRequest> sent() const { return s_service->requests().mid(m_before); }

    static SoapServiceFixture *s_service;
    // The time-out in seconds for a whole request, used when SetUp builds the transport. The tests
    // of waiting requests measure themselves against it.
    int m_totalSeconds = 10;
    // Declared before the client that is built on it, so it is destroyed after the client.
    std::unique_ptr<CurlSoapTransport> m_transport;
    std::unique_ptr<SoapClient> m_client;
    qsizetype m_before = 0;
};
SoapServiceFixture *ServiceOperations::s_service = nullptr;

// Logging on takes two requests: Logon yields a ticket, a server and a database, and SystemConnect
// trades them for the ticket handed to the caller. The password contains characters that XML
// reserves, so it shows the escaping as well.
TEST_F(ServiceOperations, LogOnAndConnectSendsTheFourHeadersAndCarriesTheTicket)
{
    s_service->setHappyRoutes();
    QString ticket, error;
    ASSERT_TRUE(AuthenticationLogonAndConnect(*m_client, QStringLiteral("club@example.org"),
                                              QStringLiteral("p&ss<word>"), kApplicationCode, QString(), &ticket,
                                              &error))
        << error.toStdString();
    // This is the ticket of the second answer; the one from Logon serves the second request and is
    // not given out.
    EXPECT_EQ(ticket, QStringLiteral("SYSTEM-TICKET-91c2"));
    EXPECT_TRUE(error.isEmpty());

    const QList<ReceivedRequest> requests = sent();
    ASSERT_EQ(requests.size(), 2);
    const ReceivedRequest &logon = requests[0];
    const QString address = s_service->settings().baseAddress + QStringLiteral("/reduveSOA/AuthenticationWS.asmx");
    EXPECT_EQ(logon.path, QStringLiteral("/reduveSOA/AuthenticationWS.asmx"));
    EXPECT_EQ(logon.header(QStringLiteral("Man")), QStringLiteral("POST ") + address + QStringLiteral(" HTTP/1.1"));
    EXPECT_EQ(logon.header(QStringLiteral("Content-Type")), QStringLiteral("text/xml; charset=utf-8"));
    // The length counts UTF-8 bytes and not characters; the two differ as soon as a name has an
    // accented letter.
    EXPECT_EQ(logon.header(QStringLiteral("Content-Length")), QString::number(logon.body.toUtf8().size()));
    EXPECT_EQ(logon.header(QStringLiteral("SOAPAction")),
              SoapServiceFixture::namespaceUri() + QStringLiteral("AuthenticationWS/Logon"));
    // The four headers in their order.
    QStringList names;
    // Keeps just the four names of interest, since an HTTP library adds headers of its own, such
    // as Host. What remains is in the order in which it arrived.
    for (const auto &[name, value] : logon.headers)
        if (QStringList{QStringLiteral("Man"), QStringLiteral("Content-Type"), QStringLiteral("Content-Length"),
                        QStringLiteral("SOAPAction")}
                .contains(name))
            names << name;
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("Man,Content-Type,Content-Length,SOAPAction"));
    EXPECT_TRUE(logon.body.contains(
        QStringLiteral("<soap:Header/><soap:Body><Logon xmlns=\"http://service.example.org/AuthenticationWS/\">"
                       "<userName>club@example.org</userName><password>p&amp;ss&lt;word&gt;</password>"
                       "<applicationCode>MANAGEMENT_SYSTEM</applicationCode></Logon>")))
        << logon.body.toStdString();

    const ReceivedRequest &connect = requests[1];
    EXPECT_EQ(connect.header(QStringLiteral("SOAPAction")),
              SoapServiceFixture::namespaceUri() + QStringLiteral("AuthenticationWS/SystemConnect"));
    // The ticket from Logon travels in the SOAP header of the second request, not among its
    // parameters.
    EXPECT_TRUE(connect.body.contains(
        QStringLiteral("<AuthenticationHeader xmlns=\"http://service.example.org/AuthenticationWS/\">"
                       "<ticket>LOGON-TICKET-7f3a</ticket></AuthenticationHeader>")))
        << connect.body.toStdString();
    // With no database ID given, the server and database are those of the first system in the
    // Logon answer.
    EXPECT_TRUE(connect.body.contains(
        QStringLiteral("<serverName>reg-sql-04</serverName><databaseName>Club_Otters</databaseName></SystemConnect>")))
        << connect.body.toStdString();
}

// Calls Logon alone, without the connect step, to see what is taken from its answer. An empty
// database ID picks the first system listed and a given one must be found: "club-db-2" leads to
// the second system, while "club-db-7" fails with the ID in the text.
TEST_F(ServiceOperations, LogOnAnswersAndTheirTexts)
{
    struct Case
    {
        // The file the service sends back, with status 200 in each case here; the failures come
        // from the content.
        QString answer;
        QString databaseId;
        // When the requested ID is empty the message has two blanks in a row, because the ID is
        // set in between them as it is.
        QString error; // empty: succeeds; ending in ": " a processing fault
        // The defaults let a failing case leave out server and database, which are compared after
        // a success alone.
        QString server = {};
        QString database = {};
    };
    const Case cases[] = {
        {QStringLiteral("logon_two_systems.xml"), QString(), QString(), QStringLiteral("reg-sql-04"),
         QStringLiteral("Club_Otters")},
        {QStringLiteral("logon_two_systems.xml"), QStringLiteral("club-db-2"), QString(), QStringLiteral("reg-sql-09"),
         QStringLiteral("Club_Otters_Archive")},
        {QStringLiteral("logon_two_systems.xml"), QStringLiteral("club-db-7"),
         QStringLiteral("Database ID club-db-7 not returned in SOAP_AuthenticationWS_Logon.")},
        {QStringLiteral("logon_server_attribute.xml"), QString(), QString(), QStringLiteral("reg-sql-attr"),
         QStringLiteral("Club_Otters")},
        {QStringLiteral("logon_no_system.xml"), QString(),
         QStringLiteral("Database ID  not returned in SOAP_AuthenticationWS_Logon.")},
        {QStringLiteral("logon_empty_ticket.xml"), QString(),
         QStringLiteral("Unable to obtain authentication ticket in SOAP_AuthenticationWS_Logon.")},
        {QStringLiteral("logon_no_ticket_attribute.xml"), QString(), QStringLiteral("1011: ")},
        {QStringLiteral("logon_no_root.xml"), QString(),
         QStringLiteral("Unable to process response text in SOAP_AuthenticationWS_Logon.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + " " + c.databaseId.toStdString());
        s_service->setRoutes({QStringLiteral("Logon 200 ") + c.answer});
        LogonResult result;
        QString error;
        const bool ok = AuthenticationLogon(*m_client, QStringLiteral("u"), QStringLiteral("p"), kApplicationCode,
                                            c.databaseId, &result, &error);
        EXPECT_EQ(ok, c.error.isEmpty());
        // Of a processing fault just the code and its separator are compared, as the text behind
        // them is not laid down here.
        if (c.error.endsWith(QLatin1String(": "))) {
            EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        } else {
            EXPECT_EQ(error, c.error);
        }
        if (ok) {
            EXPECT_EQ(result.ticket, QStringLiteral("LOGON-TICKET-7f3a"));
            EXPECT_EQ(result.serverName, c.server);
            EXPECT_EQ(result.databaseName, c.database);
        }
    }
}

// Shows which failure wins. A status of 500 with a readable fault gives the fault's own text;
// without one it gives the status code. A fault sent with status 200 is a failure as well. An
// answer that is not well-formed XML gives 1012, and a connection closed without an answer gives
// 1001.
TEST_F(ServiceOperations, FaultsAndBrokenAnswersOverTheWire)
{
    struct Case
    {
        // Operation, then status or behaviour, then answer file, with "-" where no file is sent.
        QString route;
        QString error;
    };
    const Case cases[] = {
        {QStringLiteral("Logon 500 fault_login.xml"),
         QStringLiteral("Server was unable to process request. ---> Invalid user name or password: Database ID lookup "
                        "refused.")},
        {QStringLiteral("Logon 404 -"), QStringLiteral("Status code of 404 returned from web service.")},
        {QStringLiteral("Logon 200 not_xml.html"),
         QStringLiteral("1012: The web service answered, but its answer could not be read.")},
        {QStringLiteral("Logon 200 truncated.xml"),
         QStringLiteral("1012: The web service answered, but its answer could not be read.")},
        {QStringLiteral("Logon 500 unprefixed_envelope.xml"),
         QStringLiteral("Status code of 500 returned from web service.")},
        {QStringLiteral("Logon 200 fault_other_prefix.xml"), QStringLiteral("Ticket expired")},
        {QStringLiteral("Logon 200 unprefixed_envelope.xml"), QStringLiteral("1010: ")},
        {QStringLiteral("Logon 200 fault_without_faultstring.xml"), QStringLiteral("1011: ")},
        {QStringLiteral("Logon 500 fault_without_faultstring.xml"),
         QStringLiteral("Status code of 500 returned from web service.")},
        {QStringLiteral("Logon close -"), QStringLiteral("1001: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        // SystemConnect would succeed: it must not even be asked after a failed Logon.
        s_service->setRoutes({c.route, QStringLiteral("SystemConnect 200 connect_ok.xml")});
        // Taken anew for each case, since the log runs on through the loop and the count below
        // must cover one case.
        const qsizetype before = s_service->requests().size();
        QString ticket, error;
        EXPECT_FALSE(AuthenticationLogonAndConnect(*m_client, QStringLiteral("u"), QStringLiteral("p"),
                                                   kApplicationCode, QString(), &ticket, &error));
        if (c.error.endsWith(QLatin1String(": "))) {
            EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        } else {
            EXPECT_EQ(error, c.error);
        }
        // A failed logon must leave no ticket that the caller could go on with.
        EXPECT_TRUE(ticket.isEmpty());
        const QList<ReceivedRequest> requests = s_service->requests().mid(before);
        ASSERT_EQ(requests.size(), 1);
        // The action is a path ending in the operation's name, so its last section tells which
        // operation was asked.
        EXPECT_EQ(requests[0].header(QStringLiteral("SOAPAction")).section(QLatin1Char('/'), -1),
                  QStringLiteral("Logon"));
    }

    // Here Logon succeeds and the second step fails. The error names SystemConnect, so the two
    // steps can be told apart by their texts.
    s_service->setRoutes({QStringLiteral("Logon 200 logon_two_systems.xml"),
                          QStringLiteral("SystemConnect 200 connect_empty_ticket.xml")});
    QString ticket, error;
    EXPECT_FALSE(AuthenticationLogonAndConnect(*m_client, QStringLiteral("u"), QStringLiteral("p"), kApplicationCode,
                                               QString(), &ticket, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to obtain authentication ticket in SOAP_AuthenticationWS_SystemConnect."));
}

// Each operation hands back the list element of the answer as XML text, without the SOAP envelope
// round it, ready for a parser of its own.
TEST_F(ServiceOperations, ProductsAndRegistrationsComeBackAsTheirListElements)
{
    s_service->setHappyRoutes();
    QString events, error;
    ASSERT_TRUE(SettingsEventsSelect(*m_client, QStringLiteral("SYSTEM-TICKET-91c2"), false, &events, &error))
        << error.toStdString();
    EXPECT_TRUE(events.startsWith(QStringLiteral("<EventList><EventItem EventItemID=\"4021\"><EventName>Fall Season "
                                                 "2026</EventName>")))
        << events.toStdString();
    // The ampersand is still escaped: the text is a piece of XML, and unescaping it here would
    // make it unreadable as such.
    EXPECT_TRUE(events.contains(QStringLiteral("Summer Clinic &amp; Camp")));
    EXPECT_TRUE(events.endsWith(QStringLiteral("</EventList>")));

    QString registrations;
    ASSERT_TRUE(IntegrationRegistrationInformationSelect(
        *m_client, QStringLiteral("8/20/2026"), QStringLiteral("12/13/2026 11:59:59 PM"), QStringLiteral("4021"),
        QStringLiteral("SYSTEM-TICKET-91c2"), false, &registrations, &error))
        << error.toStdString();
    EXPECT_TRUE(registrations.startsWith(QStringLiteral("<RegistrationInformationList><Registration>")));
    EXPECT_TRUE(registrations.contains(QStringLiteral("<LASTNAME>O'Neil</LASTNAME>")));

    const QList<ReceivedRequest> requests = sent();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].path, QStringLiteral("/reduveSOA/IntegrationWS.asmx"));
    // The dates go out exactly as given. Parameters without a value are sent as empty elements and
    // not left out.
    EXPECT_TRUE(requests[1].body.contains(QStringLiteral(
        "<RegistrationInformationSelect xmlns=\"http://service.example.org/IntegrationWS/\"><includeMetaModel>false"
        "</includeMetaModel><startDate>8/20/2026</startDate><endDate>12/13/2026 11:59:59 PM</endDate>"
        "<productItemID>4021</productItemID><requestedFieldsXML></requestedFieldsXML><paramListXML></paramListXML>"
        "</RegistrationInformationSelect>")))
        << requests[1].body.toStdString();

    // Several products travel as an escaped parameter list.
    EXPECT_TRUE(IntegrationRegistrationInformationSelect(*m_client, QStringLiteral("a"), QStringLiteral("b"),
                                                         QStringLiteral("12,7"), QStringLiteral("T"), false,
                                                         &registrations, &error));
    // A comma in the product ID changes the request: for "12,7" productItemID stays empty and the
    // IDs go into paramListXML. That list is XML inside a text element, hence the escaped angle
    // brackets.
    EXPECT_TRUE(sent().last().body.contains(
        QStringLiteral("<productItemID></productItemID><requestedFieldsXML></requestedFieldsXML><paramListXML>"
                       "&lt;ParamList&gt;&lt;ParamItem&gt;&lt;ParamName&gt;ProductItemID")))
        << sent().last().body.toStdString();

    // A well-received answer without the list element is a failure, and it also clears the text
    // that events still held from the first call.
    s_service->setRoutes({QStringLiteral("EventsSelect 200 events_no_list.xml")});
    EXPECT_FALSE(SettingsEventsSelect(*m_client, QStringLiteral("T"), false, &events, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to process response text in SOAP_SettingsWS_EventsSelect."));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ServiceOperations, AServiceThatNeverAnswersTimesOut)
{
    s_service->setRoutes({QStringLiteral("Logon hang -")});
    // A transport of its own with a limit of 2 seconds, so the test need not wait out the
    // fixture's 10.
    CurlSoapTransport transport(s_service->transportOptions(2));
    SoapClient client(transport, s_service->settings().endpoint());
    QElapsedTimer timer;
    timer.start();
    LogonResult result;
    QString error;
    EXPECT_FALSE(AuthenticationLogon(client, QStringLiteral("u"), QStringLiteral("p"), kApplicationCode, QString(),
                                     &result, &error));
    // Well above the 2 seconds, for a slow machine, but below the fixture's 10, so a limit that
    // was not passed on would show.
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_TRUE(error.startsWith(QStringLiteral("1002: "))) << error.toStdString();
    // Running out of time is not a cancel by the user; code 1002 stands for the one and 1003 for
    // the other.
    EXPECT_FALSE(client.cancelled());
}

TEST_F(ServiceOperations, TheUserCanCancelAWaitingRequest)
{
    s_service->setRoutes({QStringLiteral("Logon hang -")});
    QElapsedTimer timer;
    timer.start();
    int calls = 0;
    // Returning true lets the request go on. After 300 ms the callback returns false, which stands
    // for the user pressing cancel while the service is silent.
    SoapClient client(*m_transport, s_service->settings().endpoint(), Progress([&](const Progress::State &) {
        ++calls;
        return timer.elapsed() < 300;
    }));
    LogonResult result;
    QString error;
    EXPECT_FALSE(AuthenticationLogon(client, QStringLiteral("u"), QStringLiteral("p"), kApplicationCode, QString(),
                                     &result, &error));
    EXPECT_TRUE(client.cancelled());
    EXPECT_TRUE(error.startsWith(QStringLiteral("1003: "))) << error.toStdString();
    // Asked often while the service is silent, so the cancel takes effect at
    // once: well before the transport's own time-out of 10 s, which a cancel
    // not heard would wait out, with room for a loaded machine.
    EXPECT_GT(calls, 2);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(ServiceOperations, OnlyAVerifiedHttpsServiceIsSpokenTo)
{
    // With routes that would succeed, a failure below can come from nothing but the connection.
    s_service->setHappyRoutes();
    LogonResult result;
    QString error;
    // The test certificate is not trusted without its file.
    CurlSoapTransport untrusting(s_service->settings().transportOptions());
    // Uses the plain settings without the certificate file that the fixture's transport options
    // bring along.
    SoapClient client(untrusting, s_service->settings().endpoint());
    EXPECT_FALSE(AuthenticationLogon(client, QStringLiteral("u"), QStringLiteral("p"), kApplicationCode, QString(),
                                     &result, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("1001: "))) << error.toStdString();

    // Plain http is refused before anything goes out.
    SoapClient plain(
        *m_transport,
        {QStringLiteral("http://127.0.0.1:%1").arg(s_service->port()), SoapServiceFixture::namespaceUri()});
    EXPECT_FALSE(AuthenticationLogon(plain, QStringLiteral("u"), QStringLiteral("p"), kApplicationCode, QString(),
                                     &result, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("1001: "))) << error.toStdString();
    // Neither attempt reached the service as a request: the first ended while the secure
    // connection was being set up, so the user name and password were not sent.
    EXPECT_TRUE(sent().isEmpty());
}

// Problems are reported one at a time, in the order address, https, namespace, and an empty text
// means that the settings can be used. The test fills them in step by step and then saves and
// reloads them.
TEST(ServiceSettingsStore, SettingsRoundTripAndAreChecked)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("settings.ini"));
    // The directory is new and the file does not exist yet, so this gives the defaults, among them
    // a connect time-out of 20 seconds.
    ServiceSettings s = LoadServiceSettings(file);
    EXPECT_EQ(s.connectTimeoutSeconds, 20);
    EXPECT_EQ(ServiceSettingsProblem(s), QStringLiteral("The address of the online registration service is not set."));
    s.baseAddress = QStringLiteral("http://reg.example.org");
    EXPECT_TRUE(ServiceSettingsProblem(s).contains(QStringLiteral("https")));
    s.baseAddress = QStringLiteral("https://reg.example.org");
    EXPECT_EQ(ServiceSettingsProblem(s),
              QStringLiteral("The namespace of the online registration service is not set."));
    // A namespace is an identifier that nobody connects to, so plain http is accepted here
    // although the address must be https.
    s.namespaceUri = QStringLiteral("http://reg.example.org/ws/");
    s.userName = QStringLiteral("club@example.org");
    s.totalTimeoutSeconds = 60;
    EXPECT_TRUE(ServiceSettingsProblem(s).isEmpty());
    SaveServiceSettings(s, file);
    const ServiceSettings back = LoadServiceSettings(file);
    EXPECT_EQ(back.baseAddress, s.baseAddress);
    EXPECT_EQ(back.namespaceUri, s.namespaceUri);
    EXPECT_EQ(back.userName, s.userName);
    EXPECT_EQ(back.totalTimeoutSeconds, 60);
    // No password among the settings.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().toLower().contains("password"));
    // The key joins the club file, the host in lower case and the user name, so each club and
    // account has its own entry. The path of the address plays no part, and the double slash comes
    // from the leading slash of the club file.
    EXPECT_EQ(OnlineServiceSecretKey(QStringLiteral("/clubs/otters.db"), QStringLiteral("https://Reg.Example.org/x"),
                                     QStringLiteral("club@example.org")),
              QStringLiteral("online-registration//clubs/otters.db/reg.example.org/club@example.org"));
}

} // namespace
