#pragma once
// The e-mail stage of the invoice run in its window: the mail password from
// the keyring, a progress window with Cancel while the messages go out, the
// "Unable to connect" box, the invoice date on the accounts whose message was
// sent, and the "Email Status" report.
#include "invoices/email_run.h"

#include <functional>
#include <memory>

class QWidget;

namespace zt {

// Makes the transport a run sends through (tests point it at their own server).
using MailTransportFactory = std::function<std::unique_ptr<net::MailTransport>(const net::SmtpSettings &)>;
void setMailTransportFactory(MailTransportFactory factory); // empty restores the SMTP client

// The box shown when the mail connection cannot be opened: "Unable to
// connect", then why, and for a server without TLS where it may be allowed.
QString UnableToConnectMessage(const QString &error);

// Sends the statements now in RACCOUNT and RTRANSACTION, stamps the accounts
// reached with today's invoice date and prints the status report. Returns the
// run's outcome (empty when the user gave no password).
EmailRunResult RunInvoiceEmails(db::Database &club, QWidget *parent);

} // namespace zt
