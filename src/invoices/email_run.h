#pragma once
// The invoice e-mail run without its window: every statement of RACCOUNT
// with an e-mail address goes out as one HTML message over one mail
// connection, and each account gets its line in the status list that the
// "Email Status" report prints.
#include "invoices/html_invoice.h"
#include "platform/array/grid_array.h"
#include "platform/net/smtp_client.h"
#include "platform/progress/progress.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace zt::db {
class Database;
}

namespace zt {

// The club's mail settings of the OPTIONS row, as the run uses them.
struct InvoiceMailSettings
{
    net::SmtpSettings smtp; // the password is not read here: it comes from the keyring
    QString currency;       // "$", "R" or empty, from the club's country
};
// Reads the mail settings: port = the port text's leading number (25 when it
// is blank), TLS as the port implies unless the user turned it off for this
// server (`plainServers`, names compared without regard to case).
InvoiceMailSettings ReadInvoiceMailSettings(db::Database &club, const QStringList &plainServers = {});
// The port text's leading number; 25 when the text is blank, 0 when it starts with no digit.
int MailPortFromText(const QString &text);

struct EmailStatusRow
{
    QString name;    // mail_to, trimmed
    QString address; // e_mail as read
    QString status;  // "Successful", "No Email", "None sent"/"Not sent", or the server's explanation
    QString acctNo;
    qint32 familyNo = 0;
};

struct EmailRunResult
{
    QList<EmailStatusRow> rows;
    QList<qint32> sent; // family_no of the accounts whose message went out
    bool connectFailed = false;
    QString connectError; // why the connection could not be opened
    bool cancelled = false;
};

// What became of one write of the run to the club database (an invoice
// number taken, an invoice date stamped): done, given up for this account
// alone, or given up with the run; `why` says what failed.
struct EmailRunWrite
{
    enum Outcome {
        Done,
        Skipped,
        Stopped,
    };
    Outcome outcome = Done;
    QString why;
};

// Sends the statements of RACCOUNT (in stored order) over `transport`, from
// `senderAddress`, telling `progress` of each message before it goes ("(n)
// Sending Email to <name>", n - 1 done) and asking it between accounts and
// while the server is waited on whether to go on. After a failed connection
// or a cancel, the accounts not reached are listed as "Not sent" ("No Email"
// when they have no address), the first account as "None sent"; with no
// statement at all the list is the one row " ", " ", "None sent", "0".
// `takeNumber`, when given, is asked for each message's invoice number just
// before the message is made (0: the message carries none); `sent`, when
// given, records each account (family_no) as soon as its message has gone.
// A number not taken leaves its account "Not sent"; a record not written
// lists its account as sent with the reason its record is missing. Either
// given up with the run leaves the accounts after it "Not sent", saying why.
// Throws DbError when the work tables cannot be read.
EmailRunResult SendEmails(db::Database &rpt, net::MailTransport &transport, const QString &senderAddress,
                          const QString &currency, const InvoiceCaptions &captions, int escrowRow,
                          const Progress &progress = {},
                          const std::function<EmailRunWrite(qint64 &number)> &takeNumber = {},
                          const std::function<EmailRunWrite(qint32 familyNo)> &sent = {});

// The mail settings of a run: as read, with a log-in wherever the server
// wants one for sending or for the POP check before it.
InvoiceMailSettings InvoiceMailForRun(db::Database &club, const QStringList &plainServers);

// The e-mail stage of the invoice run without its window: sends the
// statements now in RACCOUNT and RTRANSACTION of `rpt` over `transport`
// (one progress step per statement, stage "Preparing the invoice
// e-mails...") and stamps each account with `today` as its invoice date as
// soon as its message has gone, in a short write of its own, so that a run
// stopped at any point leaves exactly the accounts mailed so far stamped.
// When the club numbers its invoices, each message takes the next number
// from the club database just before it is sent (TakeInvoiceNumbers), so
// that a run stopped at any point never gives a number twice; a message that
// then fails leaves a gap. A write that fails is reported under
// "frmRptInvoices.SendEmails", once for the run: Retry writes it again,
// Ignore and Abort stop the run; the status list says of each account
// whether it went and was stamped, went unstamped, or did not go.
// Throws DbError when a table cannot be read.
EmailRunResult SendInvoiceEmails(db::Database &club, db::Database &rpt, net::MailTransport &transport,
                                 const InvoiceMailSettings &mail, const InvoiceCaptions &captions, QDate today,
                                 const Progress &progress = {});

// The lines of the "Email Status" report (rows 1.., columns text, bold, look-ahead).
GridArray EmailStatusLines(const QList<EmailStatusRow> &rows);

} // namespace zt
