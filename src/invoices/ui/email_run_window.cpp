/*
 * Runs the e-mail stage on statements already built in the report work database. RunInvoiceEmails
 * gathers the mail settings, asks for a password only if the server needs a login, picks a
 * transport and hands the sending to SendInvoiceEmails under a progress window. The result then
 * drives the connection box, the refresh of account data and the status report. A replacement
 * transport factory must be set before the run starts.
 */
#include "invoices/ui/email_run_window.h"

#include "core/error_guard.h"
#include "core/session_state.h"
#include "languages/translation_db.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "settings/invoice_settings.h"
#include "shell/ui/menu_commands.h"

#include <QApplication>

namespace zt {

namespace {

MailTransportFactory &transportFactory()
{
    // An empty std::function tests false, which is how a run falls back to the SMTP client.
    static MailTransportFactory factory;
    return factory;
}

} // namespace

QString UnableToConnectMessage(const QString &error)
{
    QString text = QStringLiteral("Unable to connect");
    if (error.trimmed().isEmpty())
        return text;
    // "host not found" becomes "Host not found." below the heading; a reason already ending in a
    // full stop gets no second one. The blank case has returned above, so why[0] exists.
    QString why = error.trimmed();
    why[0] = why[0].toUpper();
    text += QStringLiteral(":\n\n") + why + (why.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
    if (error == net::kNoEncryptedConnection)
        text += QStringLiteral("\n\nInvoices go out only over an encrypted connection. A server on your own network "
                               "that cannot encrypt may be allowed in Facility and Invoice Setup, Emailing Invoices: "
                               "\"")
            + settings::kAllowWithoutTlsCaption + QStringLiteral("\".");
    return text;
}

void setMailTransportFactory(MailTransportFactory factory)
{
    transportFactory() = std::move(factory);
}

EmailRunResult RunInvoiceEmails(db::Database &club, QWidget *parent)
{
    EmailRunResult result;
    const QString context = QStringLiteral("frmRptInvoices.SendEmails");
    RunHandler(context, [&] {
        // The work database must be open here; CreateIinvoices returns early when it is null.
        db::Database &rpt = *reports::gRptDB;
        // Servers for which the user turned TLS off, one by one.
        InvoiceMailSettings mail = InvoiceMailForRun(club, settings::ServersWithoutTls());
        if (mail.smtp.login) {
            const settings::InvoiceSettingsEntry entry = settings::LoadInvoiceSettings(club);
            const std::optional<QString> password = settings::InvoiceMailPasswordForRun(club, gDBPath, entry);
            // This leaves only the lambda: nothing is sent, no status report appears, and the
            // caller gets the empty result.
            if (!password)
                return;
            mail.smtp.password = *password;
        }
        // Built after the password is filled in, because the settings are passed at construction.
        std::unique_ptr<net::MailTransport> transport =
            transportFactory() ? transportFactory()(mail.smtp) : std::make_unique<net::SmtpClient>(mail.smtp);
        {
            // One step per statement; Cancel stops after the message on its
            // way (or at once while the server is waited on).
            ui::ProgressDisplay::Options options;
            options.title = QStringLiteral("Email Invoices");
            options.stage = QStringLiteral("Preparing the invoice e-mails...");
            options.delayMs = 0;
            // Scoped to this block so that it is gone before the boxes and the report.
            ui::ProgressDisplay progress(parent, options);
            result =
                SendInvoiceEmails(club, rpt, *transport, mail, LoadInvoiceCaptions(lang::gWordsRS, lang::gPhrasesRS),
                                  QDate::currentDate(), progress.progress());
        }
        if (result.connectFailed)
            ui::msgBox(UnableToConnectMessage(result.connectError));
        // Tested apart from connectFailed, so messages that did go out still refresh the accounts.
        if (!result.sent.isEmpty())
            commandRegistry().reportDataChanged({DataChange::Kind::AccountFields});
        // The list is made of what the run knows, with the headings the
        // invoice run wrote: it shows whatever another workstation holds.
        reports::RunReport({.kind = reports::ReportKind::PlainLines,
                            .title = QStringLiteral("Email Status"),
                            .lines = EmailStatusLines(result.rows),
                            .headingsWritten = true});
    });
    return result;
}

} // namespace zt
