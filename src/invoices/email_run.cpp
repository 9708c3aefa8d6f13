#include "invoices/email_run.h"

#include "core/error_guard.h"
#include "invoices/invoice_run.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/table_cursor.h"

namespace zt {

namespace {

QString fit(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

const QString kSuccessful = QStringLiteral("Successful");
const QString kNoEmail = QStringLiteral("No Email");
const QString kNotSent = QStringLiteral("Not sent");
// The first account's status when the run never reached it.
const QString kNoneSent = QStringLiteral("None sent");
// A message that went out whose invoice date could not be stored.
const QString kSentUnstamped = QStringLiteral("Sent");

// The first account not reached says "None sent", the later ones "Not sent".
QString notReached(const QList<EmailStatusRow> &rowsSoFar, const QString &why)
{
    const QString status = rowsSoFar.isEmpty() ? kNoneSent : kNotSent;
    return why.isEmpty() ? status : status + QStringLiteral(": ") + why;
}

// "Not sent: why", "None sent: why" or "Sent: why": the status without the reason.
QString notReachedStatus(const QString &status)
{
    for (const QString &label : {kNotSent, kNoneSent, kSentUnstamped})
        if (status.startsWith(label + QLatin1Char(':')))
            return label;
    return QString();
}

} // namespace

int MailPortFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 25;
    qsizetype digits = 0;
    while (digits < t.size() && digits < 9 && t[digits].isDigit())
        ++digits;
    return digits ? t.left(digits).toInt() : 0;
}

InvoiceMailSettings ReadInvoiceMailSettings(db::Database &club, const QStringList &plainServers)
{
    const db::ResultSet r = club.select(QStringLiteral(
        "SELECT invoice_smtpserver, invoice_emailpop3server, invoice_email, invoice_emaillogin, "
        "invoice_emailpoplogin, invoice_emailusername, invoice_emailport, default_country FROM OPTIONS"));
    InvoiceMailSettings s;
    if (r.isEmpty())
        return s;
    const auto text = [&](const char *field) {
        const QVariant v = r.value(0, QString::fromLatin1(field));
        return v.isNull() ? QString() : v.toString();
    };
    s.smtp.server = text("invoice_smtpserver");
    s.smtp.pop3Server = text("invoice_emailpop3server");
    s.smtp.senderAddress = text("invoice_email");
    s.smtp.login = r.value(0, QStringLiteral("invoice_emaillogin")).toBool();
    s.smtp.popLogin = r.value(0, QStringLiteral("invoice_emailpoplogin")).toBool();
    s.smtp.userName = text("invoice_emailusername");
    s.smtp.port = MailPortFromText(text("invoice_emailport"));
    s.smtp.security = net::SecurityForPort(s.smtp.port);
    for (const QString &plain : plainServers)
        if (!plain.trimmed().isEmpty() && plain.trimmed().compare(s.smtp.server.trimmed(), Qt::CaseInsensitive) == 0)
            s.smtp.security = net::MailSecurity::None;
    s.currency = InvoiceCurrencySymbol(text("default_country"));
    return s;
}

EmailRunResult SendEmails(db::Database &rpt, net::MailTransport &transport, const QString &senderAddress,
                          const QString &currency, const InvoiceCaptions &captions, int escrowRow,
                          const Progress &progress, const std::function<EmailRunWrite(qint64 &number)> &takeNumber,
                          const std::function<EmailRunWrite(qint32 familyNo)> &sent)
{
    EmailRunResult result;
    db::TableCursor parameters(rpt, QStringLiteral("RPTWINSX"));
    const InvoiceRunTexts texts = parameters.hasRow() ? ReadInvoiceRunTexts(parameters) : InvoiceRunTexts{};
    const QString heading = BuildEmailHeading(texts);
    const QStringList messageLines = LoadInvoiceMessageLines(texts);
    db::TableCursor lines(rpt, QStringLiteral("RTRANSACTION"), QStringLiteral("familyno"));
    db::TableCursor accounts(rpt, QStringLiteral("RACCOUNT"));
    transport.setProgress(progress);

    bool connected = false;
    bool stopped = false;
    // Stopped by a failure rather than by the user.
    bool failed = false;
    int counter = 0;
    QString whyNotSent;
    for (; accounts.hasRow(); accounts.moveNext()) {
        InvoiceAccount account = ReadInvoiceAccount(accounts);
        EmailStatusRow row{account.mailTo.trimmed(), account.email, QString(), account.acctNo, account.familyNo};
        if (account.email.trimmed().isEmpty()) {
            row.address = QStringLiteral(" ");
            row.status = kNoEmail;
            result.rows.append(row);
            continue;
        }
        if (stopped || !progress.keepGoing()) {
            result.cancelled = result.cancelled || !failed;
            stopped = true;
            row.status = notReached(result.rows, whyNotSent);
            result.rows.append(row);
            continue;
        }
        if (!connected) {
            QString error;
            if (!transport.connect(error)) {
                result.connectFailed = progress.keepGoing();
                failed = result.connectFailed;
                if (result.connectFailed) {
                    result.connectError = error;
                    // Every account not reached says why.
                    whyNotSent = error;
                } else {
                    result.cancelled = true;
                }
                stopped = true;
                row.status = notReached(result.rows, whyNotSent);
                result.rows.append(row);
                continue;
            }
            connected = true;
        }
        if (takeNumber) {
            // The number is the message's from here on, sent or not.
            qint64 number = 0;
            const EmailRunWrite taken = takeNumber(number);
            if (taken.outcome != EmailRunWrite::Done) {
                if (taken.outcome == EmailRunWrite::Stopped) {
                    whyNotSent = taken.why;
                    failed = true;
                    stopped = true;
                }
                row.status = notReached(result.rows, taken.why);
                result.rows.append(row);
                continue;
            }
            account.invoiceNo = number;
        }
        QString html = AppendInvoiceTop(heading, texts, account, captions, currency);
        AppendInvoiceBody(html, texts, account, GatherInvoiceTransactions(lines, account.familyNo), messageLines,
                          captions, escrowRow, currency);
        ++counter;
        progress.detail(QStringLiteral("(%1) Sending Email to %2").arg(counter).arg(row.name));
        progress.step(counter - 1);
        const net::MailMessage message{{senderAddress, account.returnName.trimmed()},
                                       {account.email, row.name},
                                       texts.subject + QStringLiteral(" - ")
                                           + InvoiceAccountLabel(captions, account.acctNo),
                                       html};
        QString error;
        if (transport.send(message, error)) {
            row.status = kSuccessful;
            result.sent.append(account.familyNo);
            if (sent) {
                // The message has gone whatever happens here; the accounts
                // after it wait until what it records can be written.
                const EmailRunWrite recorded = sent(account.familyNo);
                if (recorded.outcome != EmailRunWrite::Done)
                    row.status = kSentUnstamped + QStringLiteral(": invoice date not stored: ") + recorded.why;
                if (recorded.outcome == EmailRunWrite::Stopped) {
                    whyNotSent = recorded.why;
                    failed = true;
                    stopped = true;
                }
            }
        } else if (!progress.keepGoing()) {
            row.status = notReached(result.rows, QString());
            result.cancelled = true;
            stopped = true;
        } else {
            row.status = error.isEmpty() ? QStringLiteral("Failed") : error;
        }
        result.rows.append(row);
    }
    if (connected)
        transport.disconnect();
    // With no statement at all the list still has its one row.
    if (result.rows.isEmpty())
        result.rows.append({QStringLiteral(" "), QStringLiteral(" "), kNoneSent, QStringLiteral("0"), 0});
    return result;
}

namespace {

// The width of a status's reason under its account's line.
constexpr int kReasonWidth = 79;

// The reason a status gives below its account's line: the status itself, or
// what follows "Not sent:" and the like.
QString reasonOf(const EmailStatusRow &r)
{
    const QString notSent = notReachedStatus(r.status);
    return notSent.isEmpty() ? r.status : r.status.mid(notSent.size() + 1).trimmed();
}

// A reason over as many lines as it takes, broken at blanks (a word longer
// than a line inside it), each line as wide as the column.
QStringList reasonLines(const QString &reason)
{
    QStringList lines;
    QString line;
    for (QString word : reason.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() <= kReasonWidth) {
            line += QLatin1Char(' ') + word;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        for (; word.size() > kReasonWidth; word = word.mid(kReasonWidth))
            lines << word.left(kReasonWidth);
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    for (QString &l : lines)
        l = fit(l, kReasonWidth);
    return lines;
}

} // namespace

GridArray EmailStatusLines(const QList<EmailStatusRow> &rows)
{
    int count = 0;
    for (const EmailStatusRow &r : rows)
        count += r.status.trimmed().size() > 10 ? 1 + int(reasonLines(reasonOf(r)).size()) : 1;
    GridArray lines(1, count + 2, 0, 2);
    for (int i = 1; i <= count + 2; ++i) {
        lines.setValue(i, 0, QStringLiteral(" "));
        lines.setValue(i, 1, false);
    }
    lines.setValue(1, 0,
                   QStringLiteral("  Acct# Sent To") + QString(23, QLatin1Char(' ')) + QStringLiteral("Status     ")
                       + QStringLiteral("Email Address"));
    lines.setValue(1, 1, true);
    lines.setValue(2, 0,
                   QString(7, QLatin1Char('-')) + QLatin1Char(' ') + QString(29, QLatin1Char('-')) + QLatin1Char(' ')
                       + QString(10, QLatin1Char('-')) + QLatin1Char(' ') + QString(40, QLatin1Char('-')));
    lines.setValue(2, 1, true);
    int line = 3;
    for (const EmailStatusRow &r : rows) {
        const bool long_ = r.status.trimmed().size() > 10;
        // "Not sent: why" shows "Not sent" with the reason on the lines below.
        const QString notSent = notReachedStatus(r.status);
        const bool notSentWhy = !notSent.isEmpty();
        const QString acct = r.acctNo.right(7).rightJustified(7, QLatin1Char(' '));
        lines.setValue(line++, 0,
                       acct + QLatin1Char(' ') + fit(r.name, 29) + QLatin1Char(' ')
                           + fit(notSentWhy  ? notSent
                                     : long_ ? QStringLiteral("Error")
                                             : r.status,
                                 10)
                           + QLatin1Char(' ') + fit(r.address, 40));
        if (long_)
            for (const QString &reason : reasonLines(reasonOf(r)))
                lines.setValue(line++, 0, QString(9, QLatin1Char(' ')) + reason);
    }
    return lines;
}

InvoiceMailSettings InvoiceMailForRun(db::Database &club, const QStringList &plainServers)
{
    InvoiceMailSettings mail = ReadInvoiceMailSettings(club, plainServers);
    mail.smtp.login = mail.smtp.login || mail.smtp.popLogin;
    return mail;
}

EmailRunResult SendInvoiceEmails(db::Database &club, db::Database &rpt, net::MailTransport &transport,
                                 const InvoiceMailSettings &mail, const InvoiceCaptions &captions, QDate today,
                                 const Progress &progress)
{
    const int total = rpt.scalar(QStringLiteral("SELECT COUNT(*) FROM RACCOUNT")).toInt();
    const qint16 escrowRow =
        qint16(club.scalar(QStringLiteral("SELECT COALESCE(EntryFeeEscrow_row, 0) FROM OPTIONS")).toInt());
    progress.stage(QStringLiteral("Preparing the invoice e-mails..."), total);
    // Each write is one guarded step: Retry writes it again; Ignore and
    // Abort stop the run. What kept one write out (another workstation
    // holding the club) keeps the next account's out too, so the run asks
    // once, never once per account.
    ErrorGuard guard(QStringLiteral("frmRptInvoices.SendEmails"));
    // The box says what the run has done so far (`landed`, empty when
    // nothing); the status list gives each account the failure's own words.
    const auto write = [&guard](const QString &landed, const std::function<void()> &statement) {
        EmailRunWrite w;
        const ErrorGuard::Outcome outcome = guard.step([&] {
            const auto run = [&] {
                try {
                    statement();
                } catch (...) {
                    w.why = runErrorOf(std::current_exception()).description;
                    throw;
                }
            };
            if (landed.isEmpty())
                run();
            else
                SayingOutcome(landed, run);
        });
        if (outcome != ErrorGuard::Outcome::Done)
            w.outcome = EmailRunWrite::Stopped;
        return w;
    };
    int wentOut = 0;
    const auto before = [&wentOut] {
        return wentOut == 0 ? QString()
                            : QStringLiteral("%1 invoice e-mails went out before this and are saved as sent; this one "
                                             "and the rest were not sent.")
                                  .arg(wentOut);
    };
    // Only the statements that went out carry the invoice date, each from
    // the moment it went.
    return SendEmails(
        rpt, transport, mail.smtp.senderAddress, mail.currency, captions, escrowRow, progress,
        [&club, &write, &before](qint64 &number) {
            return write(before(), [&] { number = TakeInvoiceNumbers(club, 1); });
        },
        [&club, today, &write, &wentOut](qint32 familyNo) {
            ++wentOut;
            return write(QStringLiteral("The invoice e-mail went out; its invoice date was not saved."),
                         [&] { StampInvoiceDate(club, {familyNo}, today); });
        });
}

} // namespace zt
