#pragma once
// The two download steps of the online registration and what lies between
// them: the product step logs on, asks for the organisation's registration
// products and writes them to the products file; the product list reads
// that file; the registrations step logs on again and writes the
// registrations of a date range for one product to the registrations file.
// Both files hold names, addresses and medical data, so they live in a
// private work folder (mode 0700) that goes away with its owner.
#include "core/program_folder.h"
#include "registration/online/service_operations.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace zt::online {

// A user name and password to log on with.
struct LogIn
{
    QString userName;
    QString password;
};

// The service's demonstration log-in, kept in a resource file
// ("<resources>/online_registration/demo_login.ini": User=, Password=) and
// never written anywhere else. Nullopt with `problem` set when the file is
// missing or incomplete.
std::optional<LogIn> DemoLogIn(QString *problem, const QString &resourceFile = {});

// The work folder of one online registration window: made fresh (mode 0700)
// under the per-user cache and removed with both files when the object goes away.
class DownloadFolder
{
public:
    // Throws std::runtime_error when the folder cannot be made.
    DownloadFolder();
    QString path() const { return m_folder.path(); }
    // "products.xml"
    QString productsFile() const;
    // "temp.xml"
    QString registrationsFile() const;
    // Deletes both files.
    void removeFiles();

private:
    WorkFolder m_folder;
};

// How a download step ended. `message` is what the window shows when the
// step failed and the user did not cancel it.
struct StepOutcome
{
    bool ok = false;
    bool cancelled = false;
    QString message;
};

// The product step: LogonAndConnect with `logIn` (application code
// "MANAGEMENT_SYSTEM", no database id), then EventsSelect; the products
// text goes to `productsFile`. An error text with "Database ID" in it is
// shown as "Invalid Login". The file is replaced only after a good answer.
StepOutcome GetProductsFile(SoapClient &client, const LogIn &logIn, const QString &productsFile);

// One row of the product table.
struct Product
{
    QString name;              // EventName: the line of the product list
    QString number;            // the product element's first attribute
    QString startDate;         // StartDate
    QString endDate;           // EndDate
    QString activeRegistrants; // ActiveRegistrants
};

// Reads the products file: every child element of the root is a product,
// its first attribute the product number, its EventName, StartDate, EndDate
// and ActiveRegistrants children (in any order) the rest. False with
// `message` set when the file lists no product or cannot be read; `products`
// is then left as it was.
bool ParseProductFile(const QString &productsFile, QList<Product> *products, QString *message);

// The caption of the explanation above the product list for `count` products.
QString ProductListCaption(qsizetype count);

// The position (from 1) of the first ticked line, or -1 when none is ticked.
int GetEventIndex(const QList<bool> &ticked);

// The date texts sent to the service, in its fixed form whatever the
// locale: the start date "M/d/yyyy", the end date with the last second of
// its day "M/d/yyyy h:mm:ss AP" (5/31/2010 11:59:59 PM).
QString ServiceStartDateText(const QDate &date);
QString ServiceEndDateText(const QDate &date);

// The registrations step for one product: LogonAndConnect with the log-in
// of the product step, then RegistrationInformationSelect for the date
// texts and `productNumber`; the answer goes to `registrationsFile`. An
// answer holding "Incorrect login/password" or "failure" is refused and
// nothing is written.
StepOutcome GetRegistrationsFile(SoapClient &client, const LogIn &logIn, const QString &startDateText,
                                 const QString &endDateText, const QString &productNumber,
                                 const QString &registrationsFile);

} // namespace zt::online
