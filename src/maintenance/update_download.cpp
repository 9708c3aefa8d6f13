/*
 * Talks to the maker's servers through libcurl's blocking easy interface: one https query whose
 * reply is sorted into empty, up to date or newer, and an FTP session over TLS. Both paths hand
 * libcurl a stack-held Transfer, through which onData stores the bytes and onProgress passes on a
 * cancel. Session calls all run through perform, which keeps one curl handle between them so that
 * a connection can be reused, and turns libcurl's codes into the numbers callers branch on. That
 * mapping depends on the stage: the same code means "cannot connect" at log-on and "data
 * connection failed" afterwards.
 */
#include "maintenance/update_download.h"

#include "platform/text/cp1252.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>

#include <cstdio>

#include <curl/curl.h>

namespace zt::maintenance {

namespace {

struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The function-local static makes curl_global_init run once, at the first call, even when threads
// arrive together. It has to come before any curl_easy_init.
void ensureCurl()
{
    static CurlGlobal global;
}

// Shared by both callbacks for one request. The two flags record why a callback stopped the
// transfer, because libcurl's own code only says that one did.
struct Transfer
{
    QByteArray *sink = nullptr;
    QFile *file = nullptr;
    const Progress *progress = nullptr;
    bool cancelled = false;
    bool writeFailed = false;
};

// libcurl takes a return value other than the number of bytes offered as a failure and ends the
// transfer, so the 0 after a short write stops the download at once.
size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (t->sink)
        t->sink->append(data, qsizetype(n));
    if (t->file && t->file->write(data, qint64(n)) != qint64(n)) {
        t->writeFailed = true;
        return 0;
    }
    return n;
}

// A non-zero return makes libcurl abort. Callers test the cancelled flag rather than the resulting
// code, so a cancel is not reported as a network error.
int onProgress(void *user, curl_off_t downTotal, curl_off_t downNow, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->progress && !t->progress->step(qint64(downNow), qint64(downTotal))) {
        t->cancelled = true;
        return 1;
    }
    return 0;
}

// The buffer must start out zeroed: libcurl does not fill it for every failure, and an empty one
// selects the generic text for the code.
NetError curlError(CURLcode code, const char *buffer)
{
    QString text = QString::fromUtf8(buffer);
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(code));
    return {int(code), text};
}

bool isUnreachable(CURLcode code)
{
    return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY
        || code == CURLE_OPERATION_TIMEDOUT;
}

// Overlaps isUnreachable in CURLE_COULDNT_CONNECT and CURLE_OPERATION_TIMEDOUT, so perform must
// settle the log-on stage before it asks this.
bool isDataConnection(CURLcode code)
{
    return code == CURLE_FTP_ACCEPT_FAILED || code == CURLE_FTP_ACCEPT_TIMEOUT || code == CURLE_FTP_CANT_GET_HOST
        || code == CURLE_FTP_WEIRD_PASV_REPLY || code == CURLE_FTP_WEIRD_227_FORMAT || code == CURLE_FTP_PORT_FAILED
        || code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT;
}

// Settings every request shares: TLS verified, time-outs, no signals, errors in a buffer.
void commonOptions(CURL *curl, const UpdateServers &servers, char *errorBuffer)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(servers.connectTimeoutSeconds));
    if (!servers.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(servers.caFile).constData());
    // libcurl leaves the progress callback uncalled by default; without this line Cancel would
    // have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

} // namespace

// Cuts the version by position, not at its dots. "7.1.23" with 5 March 2024 gives DATE=20240305,
// FULLVERSION=7.1.23, VERSION=71 (characters one and three) and SUBVERSION=.23 (from the fourth
// on, dot included).
QString VersionQueryString(const QString &version, const QDate &programDate)
{
    const auto enc = [](const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    const QString major = version.left(1) + version.mid(2, 1);
    return QStringLiteral("?DATE=") + programDate.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("&FULLVERSION=")
        + enc(version) + QStringLiteral("&VERSION=") + enc(major) + QStringLiteral("&SUBVERSION=")
        + enc(version.mid(3));
}

VersionReply ParseVersionReply(const QString &reply)
{
    VersionReply result;
    if (reply.trimmed().isEmpty())
        return result;
    // The match is case-sensitive and includes the full stop. Any other reply that is not blank
    // counts as a newer version.
    if (reply.contains(QLatin1String("current."))) {
        result.kind = VersionReply::UpToDate;
        result.text = reply;
        return result;
    }
    result.kind = VersionReply::Newer;
    result.text = reply;
    const qsizetype colon = reply.indexOf(QLatin1Char(':'));
    // Drops the colon, the 11 characters before it and all that follows. With the colon at index
    // 30, left(19) keeps indexes 0 to 18; a colon at index 11 or lower leaves an empty text,
    // though the kind stays Newer.
    if (colon >= 0)
        result.text = reply.left(qMax<qsizetype>(0, colon + 1 - 12));
    return result;
}

NetError FetchVersionReply(const UpdateServers &servers, const QString &query, QString *reply, const Progress &progress)
{
    ensureCurl();
    reply->clear();
    const QUrl page(servers.versionPage);
    if (!page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return {kCannotConnect,
                QStringLiteral("The version page is not an https address: %1").arg(servers.versionPage)};
    CURL *curl = curl_easy_init();
    if (!curl)
        return {kCannotConnect, QStringLiteral("The network library cannot start.")};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray body;
    Transfer transfer;
    transfer.sink = &body;
    transfer.progress = &progress;
    const QByteArray url = (servers.versionPage + query).toUtf8();
    commonOptions(curl, servers, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Both protocol lists are needed: the first governs the address given here, the second the
    // targets of redirects, so a redirect cannot lead to plain http.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // 1 << 20 is 1,048,576 bytes, the largest reply size accepted.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(1) << 20);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    NetError error;
    // Cancel is tested first because a cancelled request also ends with a code other than
    // CURLE_OK. An HTTP error page still counts as CURLE_OK, so the status needs its own test; a
    // 404 becomes error number 404.
    if (transfer.cancelled)
        error = {kCancelledByUser, QStringLiteral("Cancelled.")};
    else if (code != CURLE_OK)
        error = isUnreachable(code) ? NetError{kCannotConnect, curlError(code, errorBuffer).description}
                                    : curlError(code, errorBuffer);
    else if (status != 200)
        error = {int(status), QStringLiteral("The version page answered with HTTP status %1.").arg(status)};
    curl_easy_cleanup(curl);
    if (error)
        return error;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() is lazy: the conversion to QString does the work, so hasError() means something
    // only after this line.
    const QString text = utf8.decode(body);
    *reply = utf8.hasError() ? decodeCp1252(body) : text;
    return {};
}

QList<ListedFile> ParseFtpListing(const QByteArray &listing)
{
    QList<ListedFile> files;
    for (QByteArray line : listing.split('\n')) {
        // Trimming also removes the carriage return that is left when lines end in CR LF.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        ListedFile file;
        if (line.startsWith('d'))
            continue; // a Unix folder
        // "-rw-r--r-- 1 ftp ftp 2048 Mar 05 10:22 My File.zip" splits into ten parts: size 2048,
        // date text "Mar 05 10:22", and the parts from index 8 on joined again as "My File.zip".
        if (parts.size() >= 9 && (line.startsWith('-') || line.startsWith('l'))) {
            // Unix: mode links owner group size month day time-or-year name...
            file.size = parts[4].toLongLong();
            file.dateText = QString::fromUtf8(parts[5] + ' ' + parts[6] + ' ' + parts[7]);
            file.name = QString::fromUtf8(parts.mid(8).join(' '));
        } else if (parts.size() >= 4 && parts[0].count('-') == 2) {
            // Windows: date time size-or-<DIR> name...
            if (parts[2] == "<DIR>")
                continue;
            // "03-05-24 10:22AM 2048 a.zip" comes here because its first part holds two hyphens.
            // toLongLong gives 0 for a size that is not a number.
            file.size = parts[2].toLongLong();
            file.dateText = QString::fromUtf8(parts[0] + ' ' + parts[1]);
            file.name = QString::fromUtf8(parts.mid(3).join(' '));
        } else {
            // In a bare list the whole line is the name; the size stays 0 and the date text empty.
            file.name = QString::fromUtf8(line);
        }
        files << file;
    }
    return files;
}

// Owns the curl handle, so resetting m_handle also closes the connection that the handle keeps.
struct FtpSession::Handle
{
    CURL *curl = nullptr;
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

FtpSession::FtpSession(UpdateServers servers) : m_servers(std::move(servers))
{
    ensureCurl();
}

FtpSession::~FtpSession()
{
    logOff();
}

namespace {
// Passed to perform as a plain int. Only LogOn changes its behaviour; Listing and Download are
// handled alike.
enum Stage {
    LogOn,
    Listing,
    Download
};
} // namespace

// Creates the handle when there is none, then sets the options anew on each call, since several
// point to locals of this call and the passive setting may have changed in between. A non-empty
// file name sends the bytes to that file, a non-null sink to memory.
NetError FtpSession::perform(const QString &path, int timeoutSeconds, int stage, const Progress &progress,
                             QByteArray *sink, const QString &file)
{
    if (!m_handle) {
        m_handle = std::make_unique<Handle>();
        m_handle->curl = curl_easy_init();
        if (!m_handle->curl) {
            m_handle.reset();
            return {kCannotConnect, QStringLiteral("The network library cannot start.")};
        }
    }
    CURL *curl = m_handle->curl;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(m_servers.ftpHost);
    url.setPort(m_servers.ftpPort);
    url.setPath(path);
    const QByteArray address = url.toEncoded();
    const QByteArray user = m_servers.ftpUser.toUtf8(), password = m_servers.ftpPassword.toUtf8();
    commonOptions(curl, m_servers, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // With CURLUSESSL_ALL a server that refuses TLS fails the request instead of getting the
    // account over a plain connection.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL)); // explicit TLS, control and data
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // A null value selects passive mode; "-" selects active mode with the machine's default
    // address.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, m_passive ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(m_servers.connectTimeoutSeconds) * 1000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeoutSeconds));
    // Log-on asks for no body, so it proves the connection and the account without fetching a
    // listing.
    curl_easy_setopt(curl, CURLOPT_NOBODY, stage == LogOn ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);

    QFile out(file);
    Transfer transfer;
    transfer.sink = sink;
    transfer.progress = &progress;
    if (!file.isEmpty()) {
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {int(CURLE_WRITE_ERROR), out.errorString()};
        transfer.file = &out;
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    // The flush comes before the result is judged because buffered bytes may fail to reach the
    // disk only now, even when libcurl reports success.
    if (out.isOpen() && (!out.flush() || transfer.writeFailed)) {
        out.close();
        return {int(CURLE_WRITE_ERROR), QStringLiteral("The download cannot be written: %1").arg(out.errorString())};
    }
    out.close();
    if (transfer.cancelled)
        return {kCancelledByUser, QStringLiteral("Cancelled.")};
    if (code == CURLE_OK) {
        m_connected = true;
        return {};
    }
    const NetError error = curlError(code, errorBuffer);
    if (stage == LogOn) {
        m_connected = false;
        // A failed log-on drops the handle, so the next attempt starts with a new connection.
        m_handle.reset();
        if (isUnreachable(code))
            return {kCannotConnect, error.description};
        if (code == CURLE_FTP_CANT_GET_HOST || code == CURLE_FTP_WEIRD_PASV_REPLY)
            return {kCannotOpenData, error.description};
        return error;
    }
    // Failures after log-on leave m_connected and the handle as they are, so a caller can switch
    // with setPassive and repeat the request.
    if (isDataConnection(code))
        return {kDataConnection, error.description};
    if (code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING)
        return {kTransferBroken, error.description};
    return error;
}

NetError FtpSession::logOn(const Progress &progress)
{
    if (m_connected)
        return {};
    if (m_servers.ftpHost.isEmpty())
        return {kCannotConnect, QStringLiteral("No update server is set up.")};
    // The limit covers connecting, TLS and the account together: twice the connect time-out, 40
    // seconds with the default of 20.
    return perform(QStringLiteral("/"), m_servers.connectTimeoutSeconds * 2, LogOn, progress, nullptr, {});
}

NetError FtpSession::list(QList<ListedFile> *files, const Progress &progress)
{
    files->clear();
    QByteArray listing;
    const NetError error = perform(QStringLiteral("/"), m_servers.listTimeoutSeconds, Listing, progress, &listing, {});
    if (!error)
        *files = ParseFtpListing(listing);
    return error;
}

NetError FtpSession::download(const QString &remoteName, const QString &localFile, const Progress &progress)
{
    const QString part = localFile + QStringLiteral(".part");
    NetError error =
        perform(QStringLiteral("/") + remoteName, m_servers.downloadTimeoutSeconds, Download, progress, nullptr, part);
    if (!error) {
        // Reached only once the ".part" file is complete, so a failed or cancelled transfer leaves
        // an earlier localFile in place.
        QFile::remove(localFile);
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(localFile).constData()) != 0)
            error = {int(CURLE_WRITE_ERROR), QStringLiteral("The download cannot be put in place.")};
    }
    if (error)
        QFile::remove(part);
    return error;
}

void FtpSession::logOff()
{
    // libcurl says QUIT when the handle goes; it gives up after its own
    // time-out, so the log-off is bounded.
    if (m_handle && m_handle->curl)
        curl_easy_setopt(m_handle->curl, CURLOPT_TIMEOUT, 5L);
    // Calling this again does nothing more. m_passive is kept, so a later log-on uses the mode
    // last chosen.
    m_handle.reset();
    m_connected = false;
}

} // namespace zt::maintenance
