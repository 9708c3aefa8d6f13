#pragma once
// Sending mail over SMTP with libcurl: one connection for a whole run of
// messages (the easy handle and its connection are kept between sends), log-in,
// TLS (STARTTLS or TLS from the first byte, the certificate verified unless
// the user turned that off for the server), an optional POP3 log-in before the
// first message, time-outs on the connection and on each whole message, and
// the MIME text of an HTML message with headers that cannot be forged.
#include "platform/progress/progress.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace zt::net {

enum class MailSecurity {
    StartTls,    // plain connection, upgraded with STARTTLS before anything else; refused when the server cannot
    ImplicitTls, // TLS from the first byte (port 465)
    None,        // no TLS at all: only when the user asked for it for this server
};

struct SmtpSettings
{
    QString server;
    int port = 25;
    MailSecurity security = MailSecurity::StartTls;
    QString caFile; // certificates to trust instead of the system's (tests)
    bool login = false;
    QString userName;
    QString password;
    QString pop3Server; // "host" or "host:port"; logged in to first when popLogin
    bool popLogin = false;
    QString senderAddress; // the envelope sender
    int connectTimeoutSeconds = 30;
    int messageTimeoutSeconds = 120;
};

// The security a port implies: TLS from the first byte on 465, else STARTTLS.
MailSecurity SecurityForPort(int port);

// Why a connection with STARTTLS failed when the server does not offer it.
inline const QString kNoEncryptedConnection = QStringLiteral("the server offers no encrypted connection");

struct MailAddress
{
    QString address;
    QString name;
};

struct MailMessage
{
    MailAddress from;
    MailAddress to;
    QString subject;
    QString html;
};

// A header's text as it may stand in a header: CR and LF become blanks, and a
// text with anything but printable ASCII is written as RFC 2047 encoded words
// (UTF-8, base64), split so that no word passes 75 characters.
QByteArray EncodeHeaderText(const QString &text);
// An address header value: `"name" <address>` or `<address>`, the name
// encoded as above (quoted when it holds specials), CR/LF removed from both.
QByteArray EncodeMailbox(const MailAddress &mailbox);
// The whole message: Date, From, To, Subject, MIME-Version, Message-ID and a
// text/html body in UTF-8, base64 in lines of 76, lines ending in CR LF.
QByteArray BuildMimeMessage(const MailMessage &message, const QDateTime &date);

// What a run sends through; tests of the work put a fake in its place.
class MailTransport
{
public:
    virtual ~MailTransport();
    // Opens the connection (and the POP3 log-in first when asked). False with
    // `error` set when it cannot be opened.
    virtual bool connect(QString &error) = 0;
    // Sends one message over the open connection. False with `error` set.
    virtual bool send(const MailMessage &message, QString &error) = 0;
    virtual void disconnect() = 0;
    // Asked while a conversation waits on the server whether to go on; a
    // stop there ends the conversation.
    void setProgress(Progress progress) { m_progress = std::move(progress); }

protected:
    bool cancelled() const { return !m_progress.keepGoing(); }

private:
    Progress m_progress;
};

class SmtpClient : public MailTransport
{
public:
    explicit SmtpClient(SmtpSettings settings);
    ~SmtpClient() override;
    bool connect(QString &error) override;
    bool send(const MailMessage &message, QString &error) override;
    void disconnect() override;

private:
    struct Handle;
    bool popLogin(QString &error);
    void prepare(void *curl, const QByteArray &url, int timeoutSeconds);

    SmtpSettings m_settings;
    std::unique_ptr<Handle> m_handle;
};

} // namespace zt::net
