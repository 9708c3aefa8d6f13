/*
 * Sends HTML mail over SMTP with libcurl, keeping one connection for several messages. connect()
 * does a POP3 log-in first where the settings ask for it, then opens the SMTP session; send()
 * connects by itself if need be, builds the MIME text and uploads it on the same curl handle.
 * Options stay on that handle between transfers, so prepare() sets them again for each one.
 * Failures come back as false with a text in `error`, and curl polls a cancel function while it
 * runs.
 */
#include "platform/net/smtp_client.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QUrl>

#include <cstring>

#include <curl/curl.h>

namespace zt::net {

namespace {

struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The static is built by the first caller alone, even when several threads arrive together, so the
// global set-up runs once.
void ensureCurl()
{
    static CurlGlobal global;
}

bool isPlainAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Control characters (CR and LF among them) become blanks.
QString withoutControls(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return out;
}

// An address as it may stand in the envelope and between angle brackets.
QByteArray cleanAddress(const QString &address)
{
    QString a = withoutControls(address).trimmed();
    a.remove(QLatin1Char('<'));
    a.remove(QLatin1Char('>'));
    return a.toUtf8();
}

// Cuts at 76 characters, the longest base64 line MIME allows: 100 bytes give 136 characters, so
// lines of 76 and 60.
QByteArray foldedBase64(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

struct Upload
{
    QByteArray data;
    qsizetype offset = 0;
};

// Copies the next piece, at most one buffer full: 100 bytes into a buffer of 64 go as 64, then 36.
// The 0 returned after that ends the upload.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t n = std::min(size * count, size_t(u->data.size() - u->offset));
    std::memcpy(buffer, u->data.constData() + u->offset, n);
    u->offset += qsizetype(n);
    return n;
}

// Without it curl would write the server's output to standard output. A count below the full one
// would fail the transfer.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// `user` is the cancel function given to commonOptions; a non-zero return makes curl stop with
// CURLE_ABORTED_BY_CALLBACK.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::function<bool()> *>(user)->operator()() ? 1 : 0;
}

// "host:995" gives "host" and 995; "host:0" gives "host" and `defaultPort`. "host:x" comes back
// whole with the default, since its end is no number.
QString hostPart(const QString &hostAndPort, int &port, int defaultPort)
{
    const QString text = hostAndPort.trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int p = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    port = ok && p > 0 ? p : defaultPort;
    return ok ? text.left(colon) : text;
}

} // namespace

MailSecurity SecurityForPort(int port)
{
    return port == 465 ? MailSecurity::ImplicitTls : MailSecurity::StartTls;
}

QByteArray EncodeHeaderText(const QString &text)
{
    const QString clean = withoutControls(text);
    if (isPlainAscii(clean))
        return clean.toLatin1();
    // Encoded words of at most 45 bytes of UTF-8 each (60 base64 characters),
    // never splitting a character between two words.
    QByteArray out;
    QByteArray chunk;
    // Closes the current word. The line break and blank before a later word fold the header, and
    // mail readers drop them when joining words.
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < clean.size(); ++i) {
        QString one(clean[i]);
        if (clean[i].isHighSurrogate() && i + 1 < clean.size())
            one += clean[++i];
        const QByteArray bytes = one.toUtf8();
        // Tested before the character is added: of 23 Cyrillic letters at 2 bytes each, 22 (44
        // bytes) fill the first word and the last opens a second.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray EncodeMailbox(const MailAddress &mailbox)
{
    const QByteArray address = "<" + cleanAddress(mailbox.address) + ">";
    const QString name = withoutControls(mailbox.name).trimmed();
    if (name.isEmpty())
        return address;
    if (!isPlainAscii(name))
        return EncodeHeaderText(name) + " " + address;
    QByteArray quoted = name.toLatin1();
    // Backslashes go first; in the other order, those put before the quotes would be doubled.
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + quoted + "\" " + address;
}

QByteArray BuildMimeMessage(const MailMessage &message, const QDateTime &date)
{
    const QByteArray sender = cleanAddress(message.from.address);
    const qsizetype at = sender.lastIndexOf('@');
    const QByteArray domain = at >= 0 ? sender.mid(at + 1) : QByteArray("localhost");
    const QByteArray id = QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "."
        + QByteArray::number(date.toMSecsSinceEpoch(), 16);
    QByteArray out;
    // The C locale gives English day and month names whatever the user's language, and the
    // conversion to UTC makes the fixed +0000 true.
    out += "Date: " + QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1()
        + " +0000\r\n";
    out += "From: " + EncodeMailbox(message.from) + "\r\n";
    out += "To: " + EncodeMailbox(message.to) + "\r\n";
    out += "Subject: " + EncodeHeaderText(message.subject) + "\r\n";
    out += "Message-ID: <" + id + "@" + domain + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/html; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    out += foldedBase64(message.html.toUtf8());
    return out;
}

MailTransport::~MailTransport() = default;

// Owns the SMTP curl handle. curl keeps the addresses of `errorBuffer` and `cancel`, so they live
// beside it; the destructor's body runs before members are destroyed, so both still exist while
// curl closes the connection.
struct SmtpClient::Handle
{
    CURL *curl = nullptr;
    // Says that connect() has succeeded, not that the socket is still open: curl opens a new one
    // in the next transfer if the old one is gone.
    bool connected = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::function<bool()> cancel;
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

SmtpClient::SmtpClient(SmtpSettings settings) : m_settings(std::move(settings)), m_handle(std::make_unique<Handle>())
{
    ensureCurl();
    // Holds `this`, so the handle must stay with this client and not be passed to another.
    m_handle->cancel = [this] { return cancelled(); };
}

SmtpClient::~SmtpClient() = default;

namespace {

// What every conversation sets: TLS as asked, verification, time-outs,
// the cancel check, and no logging of what is said.
void commonOptions(CURL *curl, MailSecurity security, const QString &caFile, int connectTimeout, int timeout,
                   char *errorBuffer, const std::function<bool()> *cancel)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going
    // on in clear text; failureText has its own message for that.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(security == MailSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    const bool verify = security != MailSecurity::None;
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(caFile).constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeout));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeout));
    // Turns the progress calls on; left at curl's default, the cancel function would never be
    // asked.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
}

QString failureText(CURLcode code, const char *errorBuffer)
{
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return QStringLiteral("Cancelled");
    if (code == CURLE_OPERATION_TIMEDOUT)
        return QStringLiteral("The mail server did not answer in time");
    // STARTTLS asked for and not offered (or refused) by the server.
    if (code == CURLE_USE_SSL_FAILED)
        return kNoEncryptedConnection;
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

// The secure scheme starts TLS with the first byte; the plain one begins in clear text and leaves
// the upgrade to CURLOPT_USE_SSL. International host names become their ASCII form.
QByteArray serverUrl(const char *plain, const char *secure, MailSecurity security, const QString &host, int port)
{
    return QByteArray(security == MailSecurity::ImplicitTls ? secure : plain) + "://" + QUrl::toAce(host) + ":"
        + QByteArray::number(port);
}

} // namespace

bool SmtpClient::popLogin(QString &error)
{
    int port = 110;
    const QString host = hostPart(m_settings.pop3Server, port, 110);
    // Chosen by the POP3 port, not copied from SMTP: with implicit TLS for SMTP and POP3 on 110,
    // the POP3 side uses STARTTLS. Only None carries over.
    const MailSecurity security = m_settings.security == MailSecurity::None ? MailSecurity::None
        : port == 995                                                       ? MailSecurity::ImplicitTls
                                                                            : MailSecurity::StartTls;
    CURL *curl = curl_easy_init();
    if (!curl) {
        error = QStringLiteral("Out of memory");
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    commonOptions(curl, security, m_settings.caFile, m_settings.connectTimeoutSeconds, m_settings.messageTimeoutSeconds,
                  errorBuffer, &m_handle->cancel);
    const QByteArray url = serverUrl("pop3", "pop3s", security, host, port) + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "pop3,pop3s");
    const QByteArray user = m_settings.userName.toUtf8(), password = m_settings.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // The log-in itself is the purpose; NOOP replaces curl's default command, which would list the
    // mailbox.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        error = failureText(code, errorBuffer);
        return false;
    }
    return true;
}

void SmtpClient::prepare(void *handle, const QByteArray &url, int timeoutSeconds)
{
    CURL *curl = static_cast<CURL *>(handle);
    commonOptions(curl, m_settings.security, m_settings.caFile, m_settings.connectTimeoutSeconds, timeoutSeconds,
                  m_handle->errorBuffer, &m_handle->cancel);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // A POP3 log-in turns the SMTP log-in on too, with the same user.
    if (m_settings.login || m_settings.popLogin) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_settings.userName.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    } else {
        // Null clears the option, as a user name set earlier would otherwise stay on the handle.
        curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
    }
    // Keeps failureText from showing the text of an earlier failure.
    m_handle->errorBuffer[0] = '\0';
}

bool SmtpClient::connect(QString &error)
{
    if (m_handle->connected)
        return true;
    // Comes before any SMTP traffic, and its failure ends the attempt.
    if (m_settings.popLogin && !popLogin(error))
        return false;
    if (!m_handle->curl)
        m_handle->curl = curl_easy_init();
    CURL *curl = m_handle->curl;
    if (!curl) {
        error = QStringLiteral("Out of memory");
        return false;
    }
    // Greeting, EHLO, STARTTLS and AUTH, then a NOOP; the connection stays
    // with the handle for the messages that follow.
    prepare(curl, serverUrl("smtp", "smtps", m_settings.security, m_settings.server, m_settings.port),
            m_settings.connectTimeoutSeconds + m_settings.messageTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_easy_perform(curl);
    // Back to the defaults, since send() uses this same handle for an upload.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    if (code != CURLE_OK) {
        error = failureText(code, m_handle->errorBuffer);
        return false;
    }
    m_handle->connected = true;
    return true;
}

bool SmtpClient::send(const MailMessage &message, QString &error)
{
    if (!m_handle->connected && !connect(error))
        return false;
    const QByteArray from = cleanAddress(message.from.address), to = cleanAddress(message.to.address);
    // cleanAddress turns control characters into blanks, so an address with a line break inside is
    // refused here too. Beyond that, only an @ is asked for.
    if (to.isEmpty() || to.contains(' ') || !to.contains('@')) {
        error = QStringLiteral("Invalid e-mail address");
        return false;
    }
    CURL *curl = m_handle->curl;
    // The same server and port as in connect() let curl reuse the open connection; only the time
    // limit is shorter.
    prepare(curl, serverUrl("smtp", "smtps", m_settings.security, m_settings.server, m_settings.port),
            m_settings.messageTimeoutSeconds);
    const QByteArray envelopeFrom = "<" + from + ">", envelopeTo = "<" + to + ">";
    curl_slist *recipients = curl_slist_append(nullptr, envelopeTo.constData());
    // curl reads through a pointer to this object, so it must outlive curl_easy_perform.
    Upload upload{BuildMimeMessage(message, QDateTime::currentDateTimeUtc()), 0};
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelopeFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    const CURLcode code = curl_easy_perform(curl);
    // curl does not copy the recipient list, so the handle lets go of it before it is freed.
    // Ending upload mode lets a later NOOP run as a plain command.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(recipients);
    if (code != CURLE_OK) {
        error = failureText(code, m_handle->errorBuffer);
        return false;
    }
    return true;
}

// May be called with nothing open. The next connect() then makes a fresh handle and repeats the
// POP3 log-in if one is set.
void SmtpClient::disconnect()
{
    if (m_handle->curl) {
        curl_easy_cleanup(m_handle->curl); // says QUIT on the open connection
        m_handle->curl = nullptr;
    }
    m_handle->connected = false;
}

} // namespace zt::net
