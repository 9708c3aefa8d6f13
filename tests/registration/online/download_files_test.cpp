/*
 * Checks the download steps, which fetch a product list and then registrations from a SOAP service
 * into files, together with the product parser and the small date, caption and log-in helpers. The
 * DownloadSteps tests talk over loopback to one service shared by the suite: a test sets the
 * routes that service will answer, runs a step through a client, then looks at the outcome, the
 * file on disk and the requests received. Since the service and its request log outlive a single
 * test, each test remembers how long the log was when it began. The ProductList tests need no
 * service and work on files they write themselves or on plain values.
 */
#include "registration/online/download_files.h"
#include "soap_service.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::online;
using namespace zt::test;

namespace {

// Gives a null string when the file cannot be opened, which compares equal to the text of an empty
// file. Tests that care whether the file is there ask QFile::exists instead.
QString readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Replaces the whole content of the file. ASSERT_TRUE needs a function returning void, and its
// failure leaves only this helper: the calling test is marked failed but runs on.
void writeText(const QString &file, const QByteArray &text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Starts the service once for the suite, but gives each test a new transport and client, so no
// client state passes from one test to the next. Routes do stay on the shared service, so a test
// sets its own before it runs a step.
class DownloadSteps : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_service = new SoapServiceFixture; }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs against a
        // service that is down.
        ASSERT_TRUE(s_service->ok()) << "the loopback service did not start";
        m_transport = std::make_unique<CurlSoapTransport>(s_service->transportOptions());
        m_client = std::make_unique<SoapClient>(*m_transport, s_service->settings().endpoint());
        m_before = s_service->requests().size();
    }
    // Returns only the requests of the current test: if earlier tests left 12 in the log, m_before
    // is 12 and index 0 here is the thirteenth. Each call takes the list anew, so requests sent
    // since the last call are included.
    QList<ReceivedRequest> sent() const { return s_service->requests().mid(m_before); }

    static SoapServiceFixture *s_service;
    std::unique_ptr<CurlSoapTransport> m_transport;
    // Declared after the transport it is built on, so it is destroyed first. Keep this order.
    std::unique_ptr<SoapClient> m_client;
    qsizetype m_before = 0;
    const LogIn m_logIn{QStringLiteral("club@example.org"), QStringLiteral("s3cret")};
};
SoapServiceFixture *DownloadSteps::s_service = nullptr;

TEST_F(DownloadSteps, FilesLiveInAPrivateFolderThatGoesAwayWithItsOwner)
{
    s_service->setHappyRoutes();
    // Both strings are declared outside the inner block because the path is needed after the
    // folder object has been destroyed.
    QString folderPath, products;
    {
        DownloadFolder folder;
        folderPath = folder.path();
        // Qt keeps one hex digit per class of user: 0x7000 owner, 0x0700 current user, 0x0070
        // group, 0x0007 others. The mask 0x0077 therefore picks the last two, and both must be
        // empty.
        EXPECT_EQ(QFileInfo(folderPath).permissions() & 0x0077, QFileDevice::Permissions()); // no group or other bits
        EXPECT_EQ(QFileInfo(folder.productsFile()).fileName(), QStringLiteral("products.xml"));
        EXPECT_EQ(QFileInfo(folder.registrationsFile()).fileName(), QStringLiteral("temp.xml"));

        const StepOutcome step = GetProductsFile(*m_client, m_logIn, folder.productsFile());
        ASSERT_TRUE(step.ok) << step.message.toStdString();
        products = readAll(folder.productsFile());
        // The file holds the list element itself, with no SOAP envelope around it, and closes with
        // CR LF. ParseProductFile is tested below on text of the same shape.
        EXPECT_TRUE(products.startsWith(QStringLiteral("<EventList><EventItem EventItemID=\"4021\">")));
        EXPECT_TRUE(products.endsWith(QStringLiteral("</EventList>\r\n")));
        // The file must be private in its own right, not just by lying in a private folder.
        EXPECT_EQ(QFileInfo(folder.productsFile()).permissions() & 0x0077, QFileDevice::Permissions());

        const StepOutcome registrations = GetRegistrationsFile(
            *m_client, m_logIn, ServiceStartDateText(QDate(2026, 8, 20)), ServiceEndDateText(QDate(2026, 12, 13)),
            QStringLiteral("4021"), folder.registrationsFile());
        ASSERT_TRUE(registrations.ok) << registrations.message.toStdString();
        EXPECT_TRUE(readAll(folder.registrationsFile()).contains(QStringLiteral("<LASTNAME>O'Neil</LASTNAME>")));

        // Removes both files while the folder object lives on. The file written next makes the
        // folder non-empty again, so the check after the block proves that the destructor also
        // clears away content that is still there.
        folder.removeFiles();
        EXPECT_FALSE(QFile::exists(folder.productsFile()));
        EXPECT_FALSE(QFile::exists(folder.registrationsFile()));
        writeText(folder.registrationsFile(), "left behind");
    }
    EXPECT_FALSE(QFileInfo::exists(folderPath));

    // Both steps log on with the same pair, then ask their question.
    QStringList actions;
    // Keeps the part of each SOAPAction header after the last slash, so a value ending in "/Logon"
    // counts as "Logon". The joined text then checks the number and the order of the calls at
    // once.
    for (const ReceivedRequest &r : sent())
        actions << r.header(QStringLiteral("SOAPAction")).section(QLatin1Char('/'), -1);
    EXPECT_EQ(actions.join(QLatin1Char(',')),
              QStringLiteral("Logon,SystemConnect,EventsSelect,Logon,SystemConnect,RegistrationInformationSelect"));
    // Index 3 is the Logon of the second step and index 5 its final question, following the order
    // checked above. The dates travel without leading zeros, and the end date carries the last
    // second of its day.
    EXPECT_TRUE(sent()[3].body.contains(QStringLiteral("<password>s3cret</password>")));
    EXPECT_TRUE(sent()[5].body.contains(QStringLiteral("<startDate>8/20/2026</startDate><endDate>12/13/2026 11:59:59 "
                                                       "PM</endDate><productItemID>4021</productItemID>")))
        << sent()[5].body.toStdString();
}

TEST_F(DownloadSteps, EachProductOfARunGetsItsOwnRegistrations)
{
    // One folder serves both rounds, so the second answer is written over the first in the same
    // file.
    DownloadFolder folder;
    // The two "once" routes answer the same action, and the test relies on their being used up in
    // order: the first for product 4021, the second for 4022. The log-on routes lack the word
    // because both rounds need them.
    s_service->setRoutes({QStringLiteral("Logon 200 logon_two_systems.xml"),
                          QStringLiteral("SystemConnect 200 connect_ok.xml"),
                          QStringLiteral("RegistrationInformationSelect 200 registrations_two.xml once"),
                          QStringLiteral("RegistrationInformationSelect 200 registrations_second_product.xml once")});
    QStringList lastNames;
    for (const QString &product : {QStringLiteral("4021"), QStringLiteral("4022")}) {
        const StepOutcome step =
            GetRegistrationsFile(*m_client, m_logIn, QStringLiteral("8/20/2026"),
                                 QStringLiteral("12/13/2026 11:59:59 PM"), product, folder.registrationsFile());
        ASSERT_TRUE(step.ok) << step.message.toStdString();
        // Each step replaces the file whole.
        const QString text = readAll(folder.registrationsFile());
        // The answers hold two registrations and one. Had the second step appended to the file,
        // the count for 4022 would be 3 instead of 1.
        EXPECT_EQ(text.count(QStringLiteral("<Registration>")), product == QLatin1String("4021") ? 2 : 1);
        // Takes the text between the first and second "<LASTNAME>", then cuts it at the next "<",
        // so "O'Neil</LASTNAME>..." becomes "O'Neil". Only the first registrant of each answer is
        // collected.
        lastNames << text.section(QStringLiteral("<LASTNAME>"), 1, 1).section(QLatin1Char('<'), 0, 0);
    }
    EXPECT_EQ(lastNames, (QStringList{QStringLiteral("O'Neil"), QStringLiteral("Natarajan")}));
    EXPECT_TRUE(sent().last().body.contains(QStringLiteral("<productItemID>4022</productItemID>")));
}

TEST_F(DownloadSteps, AFailedStepShowsItsTextAndLeavesTheFileAsItWas)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("products.xml"));
    struct Case
    {
        QStringList routes;
        QString message;
    };
    const QString fault = QStringLiteral("500 fault_login.xml"); // its fault string names "Database ID"
    // The rows fail at different depths: a fault at log-on, a fault at the last call, a log-on
    // answer without a system, a plain HTTP error, and a good status whose body lacks the list. A
    // fault gives "Invalid Login" rather than its own wording, although it too arrives with an
    // error status, while the 404 is reported by its number.
    const Case cases[] = {
        {{QStringLiteral("Logon ") + fault}, QStringLiteral("Invalid Login")},
        {{QStringLiteral("Logon 200 logon_two_systems.xml"), QStringLiteral("SystemConnect 200 connect_ok.xml"),
          QStringLiteral("EventsSelect ") + fault},
         QStringLiteral("Invalid Login")},
        {{QStringLiteral("Logon 200 logon_no_system.xml")}, QStringLiteral("Invalid Login")},
        {{QStringLiteral("Logon 404 -")}, QStringLiteral("Status code of 404 returned from web service.")},
        {{QStringLiteral("Logon 200 logon_two_systems.xml"), QStringLiteral("SystemConnect 200 connect_ok.xml"),
          QStringLiteral("EventsSelect 200 events_no_list.xml")},
         QStringLiteral("Unable to process response text in SOAP_SettingsWS_EventsSelect.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.routes.join(QLatin1Char(';')).toStdString());
        // Written afresh for each row, so a row that damaged the file cannot make the following
        // ones fail as well.
        writeText(file, "earlier products");
        s_service->setRoutes(c.routes);
        const StepOutcome step = GetProductsFile(*m_client, m_logIn, file);
        EXPECT_FALSE(step.ok);
        EXPECT_FALSE(step.cancelled);
        EXPECT_EQ(step.message, c.message);
        EXPECT_EQ(readAll(file), QStringLiteral("earlier products"));
    }

    // A good answer that cannot be written says so.
    s_service->setHappyRoutes();
    // Nothing creates the folder "gone", so the service answers well and only the writing can
    // fail.
    const StepOutcome step = GetProductsFile(*m_client, m_logIn, dir.file(QStringLiteral("gone/products.xml")));
    EXPECT_FALSE(step.ok);
    EXPECT_TRUE(step.message.contains(QStringLiteral("cannot be written"))) << step.message.toStdString();
}

TEST_F(DownloadSteps, RegistrationAnswersThatReportAFailureAreRefused)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("temp.xml"));
    struct Case
    {
        QString answer;
        bool ok;
        QString message;
    };
    // The last two rows are accepted and must leave a file, even when the answer holds no
    // registrations. An empty result is a success, not an error.
    const Case cases[] = {
        {QStringLiteral("registrations_failure.xml"), false, QStringLiteral("Error returning valid results file.")},
        {QStringLiteral("registrations_incorrect_login.xml"), false, QStringLiteral("Incorrect login/password")},
        {QStringLiteral("registrations_capital_failure.xml"), true, QString()}, // "Failure" is not refused
        {QStringLiteral("registrations_empty.xml"), true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // Without this, a file left by an accepted row would make the existence check below pass
        // or fail for the wrong reason.
        QFile::remove(file);
        s_service->setRoutes({QStringLiteral("Logon 200 logon_two_systems.xml"),
                              QStringLiteral("SystemConnect 200 connect_ok.xml"),
                              QStringLiteral("RegistrationInformationSelect 200 ") + c.answer});
        // The dates and the product number are arbitrary texts: the accepted rows show that the
        // step passes on what it is given without checking its form.
        const StepOutcome step = GetRegistrationsFile(*m_client, m_logIn, QStringLiteral("a"), QStringLiteral("b"),
                                                      QStringLiteral("7"), file);
        EXPECT_EQ(step.ok, c.ok);
        EXPECT_EQ(step.message, c.message);
        EXPECT_EQ(QFile::exists(file), c.ok);
    }

    // A service that stops answering can be cancelled; the outcome says so.
    s_service->setRoutes({QStringLiteral("Logon hang -")});
    QElapsedTimer timer;
    timer.start();
    // This client shares the fixture's transport but adds a progress callback, which returns true
    // to go on and false to cancel. Here it turns false after 200 ms, ending a wait the hanging
    // route would never end. The callback holds the timer by reference, so the timer must be
    // declared before the client.
    SoapClient client(*m_transport, s_service->settings().endpoint(),
                      Progress([&](const Progress::State &) { return timer.elapsed() < 200; }));
    const StepOutcome step =
        GetRegistrationsFile(client, m_logIn, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("7"), file);
    EXPECT_FALSE(step.ok);
    EXPECT_TRUE(step.cancelled);
}

TEST(ProductList, ProductsAreReadInFileOrder)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("products.xml"));
    // The three items differ on purpose: the number stands under the attribute EventItemID, Id or
    // Number, the second item has a further attribute after it, and the third element is not
    // called EventItem. All must be read, and the escaped ampersand must come out as a plain one.
    writeText(file,
              "<EventList>"
              "<EventItem EventItemID=\"4021\"><EventName>Fall</EventName><StartDate>8/20/2026</StartDate>"
              "<EndDate>12/15/2026</EndDate><ActiveRegistrants>57</ActiveRegistrants></EventItem>"
              "<EventItem Id=\"4022\" Other=\"x\"><StartDate>1/5/2027</StartDate><Notes>n</Notes>"
              "<EventName>Winter</EventName></EventItem>"
              "<Product Number=\"4030\"><EventName>Summer &amp; Camp</EventName></Product>"
              "</EventList>\r\n");
    QList<Product> products;
    QString message;
    ASSERT_TRUE(ParseProductFile(file, &products, &message)) << message.toStdString();
    ASSERT_EQ(products.size(), 3);
    EXPECT_EQ(products[0].name, QStringLiteral("Fall"));
    EXPECT_EQ(products[0].number, QStringLiteral("4021"));
    EXPECT_EQ(products[0].endDate, QStringLiteral("12/15/2026"));
    EXPECT_EQ(products[0].activeRegistrants, QStringLiteral("57"));
    // EventName after StartDate still names the product; other children are passed over.
    EXPECT_EQ(products[1].name, QStringLiteral("Winter"));
    EXPECT_EQ(products[1].number, QStringLiteral("4022"));
    EXPECT_EQ(products[1].startDate, QStringLiteral("1/5/2027"));
    EXPECT_EQ(products[2].name, QStringLiteral("Summer & Camp"));
    EXPECT_EQ(products[2].number, QStringLiteral("4030"));

    EXPECT_EQ(ProductListCaption(3),
              QStringLiteral("Your Organization has more than one set of registration groups available for download.\r"
                             "Please select which set(s) of athletes that you want downloaded to your Zentally "
                             "database and then click the 'Download' button."));
    EXPECT_EQ(ProductListCaption(1),
              QStringLiteral("Click the 'Download' button to download the athletes in this registration group."));

    // No product, or no XML: a message, and the earlier list stays.
    for (const QByteArray &text : {QByteArray("<EventList/>\r\n"), QByteArray("<EventList><a>"), QByteArray()}) {
        // The three texts are a list without items, XML that breaks off, and an empty file. The
        // size of 3 checked below comes from the successful parse above, so a failed parse must
        // not clear the caller's list.
        writeText(file, text);
        EXPECT_FALSE(ParseProductFile(file, &products, &message));
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(products.size(), 3);
    }
    // Parsed once more because the loop ended on the empty file, and its message is not the one
    // compared here.
    writeText(file, "<EventList/>");
    ParseProductFile(file, &products, &message);
    EXPECT_EQ(message, QStringLiteral("No Products returned for selected date range."));

    // The result is the one-based place of the first true value: index 2 gives 3, and the later
    // true at index 4 is ignored. Nothing chosen and an empty list both give -1.
    EXPECT_EQ(GetEventIndex({false, false, true, false, true}), 3);
    EXPECT_EQ(GetEventIndex({false, false}), -1);
    EXPECT_EQ(GetEventIndex({}), -1);
}

TEST(ProductList, DateTextsKeepTheServiceFormInAnyLocale)
{
    // A default-constructed QLocale takes on the current default. That default is shared by the
    // whole process, so it is put back at the end. The checks inside the loop are non-fatal, so a
    // failing one cannot skip the restoring line.
    const QLocale before;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        // German dates put the day first and use dots, so formatting through the default locale
        // would fail the second round.
        QLocale::setDefault(locale);
        EXPECT_EQ(ServiceStartDateText(QDate(2007, 8, 20)), QStringLiteral("8/20/2007"));
        EXPECT_EQ(ServiceEndDateText(QDate(2010, 5, 31)), QStringLiteral("5/31/2010 11:59:59 PM"));
    }
    QLocale::setDefault(before);
}

TEST(ProductList, TheDemonstrationLogInComesFromTheResources)
{
    QString problem;
    // Called without a path, the function reads its built-in source; the calls below name a file.
    // The checks look only at the form of the values, so the account can change without touching
    // this test.
    const std::optional<LogIn> demo = DemoLogIn(&problem);
    ASSERT_TRUE(demo) << problem.toStdString();
    EXPECT_TRUE(demo->userName.contains(QLatin1Char('@')));
    EXPECT_FALSE(demo->password.isEmpty());

    TempDir dir;
    EXPECT_FALSE(DemoLogIn(&problem, dir.file(QStringLiteral("missing.ini"))));
    EXPECT_FALSE(problem.isEmpty());
    // A user without a password is refused just like a missing file: the log-in is returned
    // complete or not at all.
    writeText(dir.file(QStringLiteral("half.ini")), "[Demo]\nUser=someone@example.org\n");
    EXPECT_FALSE(DemoLogIn(&problem, dir.file(QStringLiteral("half.ini"))));
    EXPECT_FALSE(problem.isEmpty());
}

} // namespace
