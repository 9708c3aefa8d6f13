/*
 * Runs the two downloads of a registration and prepares what passes between them. GetProductsFile
 * and GetRegistrationsFile have the same shape: log on for a ticket, make one query with it, and
 * store the answer through writeAnswer. ParseProductFile turns the first answer into rows, whose
 * number selects what the second download asks for. The steps share no ticket or other state here;
 * the caller passes the client, the log-in and the file paths to each of them.
 */
#include "registration/online/download_files.h"

#include "schema/resources_path.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTime>

namespace zt::online {

namespace {

// Writes the answer whole, replacing any earlier file only when all of it
// was written; readable by the user alone.
bool writeAnswer(const QString &file, const QString &text, QString *problem)
{
    // Text goes to a temporary file that takes the target's place only at commit, so each early
    // return leaves an earlier answer as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        *problem =
            QStringLiteral("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    const QByteArray bytes = text.toUtf8() + "\r\n";
    // The order matters: a short write stops the condition before commit, and the incomplete text
    // is dropped with the QSaveFile object.
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        *problem =
            QStringLiteral("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Reads the cancelled state from the client, so it fits failures of service calls; refused answers
// and file errors build their outcome directly with cancelled false.
StepOutcome failed(const SoapClient &client, const QString &message)
{
    return {false, client.cancelled(), message};
}

} // namespace

std::optional<LogIn> DemoLogIn(QString *problem, const QString &resourceFile)
{
    const QString file = resourceFile.isEmpty()
        ? QDir(ResourcesPath()).filePath(QStringLiteral("online_registration/demo_login.ini"))
        : resourceFile;
    // QSettings reports a file that does not exist merely as having no values, so without this
    // test a missing file would be reported as an incomplete log-in.
    if (!QFile::exists(file)) {
        *problem = QStringLiteral("The demonstration log-in is missing from the program's resources.");
        return std::nullopt;
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Demo"));
    LogIn logIn{settings.value(QStringLiteral("User")).toString(),
                settings.value(QStringLiteral("Password")).toString()};
    // An absent key reads as an empty string, so this one test covers both missing and blank
    // entries.
    if (logIn.userName.isEmpty() || logIn.password.isEmpty()) {
        *problem = QStringLiteral("The demonstration log-in in the program's resources is incomplete.");
        return std::nullopt;
    }
    problem->clear();
    return logIn;
}

DownloadFolder::DownloadFolder() : m_folder(QStringLiteral("SX5temp"))
{ }

QString DownloadFolder::productsFile() const
{
    return m_folder.file(QStringLiteral("products.xml"));
}

QString DownloadFolder::registrationsFile() const
{
    return m_folder.file(QStringLiteral("temp.xml"));
}

// Can be called before either download has run: removing a file that is not there merely returns
// false, which is ignored.
void DownloadFolder::removeFiles()
{
    QFile::remove(productsFile());
    QFile::remove(registrationsFile());
}

StepOutcome GetProductsFile(SoapClient &client, const LogIn &logIn, const QString &productsFile)
{
    QString ticket, events, error;
    // The second call needs the ticket filled in by the first, and the short circuit keeps it from
    // running after a failed log-on. Whichever call fails leaves its text in the same error
    // variable.
    if (!AuthenticationLogonAndConnect(client, logIn.userName, logIn.password, kApplicationCode, QString(), &ticket,
                                       &error)
        || !SettingsEventsSelect(client, ticket, false, &events, &error)) {
        return failed(client, error.contains(QLatin1String("Database ID")) ? QStringLiteral("Invalid Login") : error);
    }
    QString problem;
    if (!writeAnswer(productsFile, events, &problem))
        return {false, false, problem};
    return {true, false, QString()};
}

bool ParseProductFile(const QString &productsFile, QList<Product> *products, QString *message)
{
    message->clear();
    QFile in(productsFile);
    pugi::xml_document document;
    if (!in.open(QIODevice::ReadOnly) || !ParseXml(in.readAll(), &document)) {
        *message = QStringLiteral("The product list from Team Registration Online cannot be read.");
        return false;
    }
    QList<Product> read;
    // A document without a root element gives a null node here, so the loop is skipped and the
    // empty list is reported below.
    for (pugi::xml_node item = document.document_element().first_child(); item; item = item.next_sibling()) {
        // Comments and text between the products are nodes too and must not become rows.
        if (item.type() != pugi::node_element)
            continue;
        Product product;
        // An element without attributes still gives a row, with an empty number, because pugixml's
        // null attribute has an empty value.
        product.number = QString::fromUtf8(item.first_attribute().value());
        for (pugi::xml_node field = item.first_child(); field; field = field.next_sibling()) {
            if (field.type() != pugi::node_element)
                continue;
            const QByteArray name = field.name();
            // Picks the member that the element's text goes to, by exact, case-sensitive name.
            // Unknown elements give a null target and are passed over; if a name is repeated, the
            // last one stands.
            QString *target = name == "EventName" ? &product.name
                : name == "StartDate"             ? &product.startDate
                : name == "EndDate"               ? &product.endDate
                : name == "ActiveRegistrants"     ? &product.activeRegistrants
                                                  : nullptr;
            if (target)
                *target = NodeText(field);
        }
        read.append(product);
    }
    // Rows are gathered in a local list, so returning here leaves the caller's list untouched.
    if (read.isEmpty()) {
        *message = QStringLiteral("No Products returned for selected date range.");
        return false;
    }
    *products = read;
    return true;
}

QString ProductListCaption(qsizetype count)
{
    if (count > 1)
        return QStringLiteral("Your Organization has more than one set of registration groups available for "
                              "download.\rPlease select which set(s) of athletes that you want downloaded to your "
                              "Zentally database and then click the 'Download' button.");
    return QStringLiteral("Click the 'Download' button to download the athletes in this registration group.");
}

// Turns the zero-based position into one counted from 1: for ticks false, true, true indexOf gives
// 1 and the result is 2.
int GetEventIndex(const QList<bool> &ticked)
{
    const qsizetype at = ticked.indexOf(true);
    return at < 0 ? -1 : int(at) + 1;
}

// Months and days carry no leading zero, so 3 May 2010 becomes 5/3/2010. An invalid date gives an
// empty text.
QString ServiceStartDateText(const QDate &date)
{
    return date.toString(QStringLiteral("M/d/yyyy"));
}

QString ServiceEndDateText(const QDate &date)
{
    return date.toString(QStringLiteral("M/d/yyyy")) + QLatin1Char(' ')
        + QTime(23, 59, 59).toString(QStringLiteral("h:mm:ss AP"));
}

StepOutcome GetRegistrationsFile(SoapClient &client, const LogIn &logIn, const QString &startDateText,
                                 const QString &endDateText, const QString &productNumber,
                                 const QString &registrationsFile)
{
    QString ticket, registrations, error;
    // Logs on afresh, since the product step does not hand its ticket back to the caller.
    if (!AuthenticationLogonAndConnect(client, logIn.userName, logIn.password, kApplicationCode, QString(), &ticket,
                                       &error)
        || !IntegrationRegistrationInformationSelect(client, startDateText, endDateText, productNumber, ticket, false,
                                                     &registrations, &error)) {
        return failed(client, error);
    }
    // A call that succeeded can still carry a refusal as its text, so the answer is searched
    // before anything is written. The log-in phrase is tested first and therefore decides the
    // message when both phrases occur.
    if (registrations.contains(QLatin1String("Incorrect login/password")))
        return {false, false, QStringLiteral("Incorrect login/password")};
    if (registrations.contains(QLatin1String("failure")))
        return {false, false, QStringLiteral("Error returning valid results file.")};
    QString problem;
    if (!writeAnswer(registrationsFile, registrations, &problem))
        return {false, false, problem};
    return {true, false, QString()};
}

} // namespace zt::online
