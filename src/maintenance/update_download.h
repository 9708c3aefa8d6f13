#pragma once
// Check for Updates without its window: the version query to the maker's
// web site over HTTPS, the reading of its reply, and the update server over
// FTP with explicit TLS (log-on, the listing of its root folder, the download
// of the package with progress). Certificates and host names are always
// verified; every request has connect and total time-outs. Failures carry
// the numbers that the window tells apart.
#include "platform/progress/progress.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

namespace zt::maintenance {

// The failure numbers the window branches on.
enum DownloadError : int {
    kCannotConnect = 26005,  // the site or server cannot be reached
    kDataConnection = 20302, // the FTP data connection failed (passive: try active)
    kCannotOpenData = 25062, // the FTP data connection cannot be opened at log-on
    kTransferBroken = 35754, // the transfer broke off
    kCancelledByUser = 1,    // Cancel was pressed
};

struct NetError
{
    int number = 0; // 0: none
    QString description;
    explicit operator bool() const { return number != 0; }
};

// The maker's servers, from the settings; the FTP password from the keyring.
struct UpdateServers
{
    QString versionPage; // "https://host/Updates/ZentallyAutoUpdatesFTP.asp"
    QString ftpHost;
    int ftpPort = 21;
    QString ftpUser;
    QString ftpPassword;
    QString caFile; // certificates to trust besides the system's (the tests' own)
    int connectTimeoutSeconds = 20;
    int listTimeoutSeconds = 20;
    int downloadTimeoutSeconds = 600;
};

// The version query: "?DATE=yyyymmdd&FULLVERSION=<v>&VERSION=<1st and 3rd
// character>&SUBVERSION=<4th character on>" (the pieces percent-encoded).
QString VersionQueryString(const QString &version, const QDate &programDate);

// The version page's reply as the window reads it.
struct VersionReply
{
    enum Kind {
        Empty,
        UpToDate,
        Newer
    } kind = Empty;
    QString text; // the text shown: the whole reply, or cut before its colon
};
VersionReply ParseVersionReply(const QString &reply);

// A request tells its Progress the bytes so far of the expected total (0
// unknown); a stop there cancels the request.

// Sends the version query (HTTPS only) and returns the reply's text (UTF-8,
// Windows-1252 when it is not valid UTF-8). 26005 when the site cannot be reached.
NetError FetchVersionReply(const UpdateServers &servers, const QString &query, QString *reply,
                           const Progress &progress = {});

// A listed file.
struct ListedFile
{
    QString name;
    qint64 size = 0;
    QString dateText;
};

// Reads the lines of an FTP listing (Unix or Windows form); names only for a bare list.
QList<ListedFile> ParseFtpListing(const QByteArray &listing);

// The update server session: log-on, listing, download, log-off, each a
// blocking call on the calling thread that reports progress as it goes.
class FtpSession
{
public:
    explicit FtpSession(UpdateServers servers);
    ~FtpSession();
    FtpSession(const FtpSession &) = delete;
    FtpSession &operator=(const FtpSession &) = delete;

    // Passive (the default) or active data connections for what follows.
    void setPassive(bool passive) { m_passive = passive; }
    bool isPassive() const { return m_passive; }
    bool isConnected() const { return m_connected; }

    // Logs on (TLS first, then the account). Errors: 26005 / 25062 when the
    // server cannot be reached, others with libcurl's number and text.
    NetError logOn(const Progress &progress = {});
    // Lists the root folder "/" (time-out 20 s).
    NetError list(QList<ListedFile> *files, const Progress &progress = {});
    // Downloads "/<remoteName>" into `localFile` (time-out 600 s): the bytes go
    // to "<localFile>.part", which is renamed when complete and removed otherwise.
    NetError download(const QString &remoteName, const QString &localFile, const Progress &progress = {});
    // Ends the connection; a bounded number of tries, then the handle is dropped.
    void logOff();

private:
    struct Handle;
    NetError perform(const QString &path, int timeoutSeconds, int stage, const Progress &progress, QByteArray *sink,
                     const QString &file);
    UpdateServers m_servers;
    std::unique_ptr<Handle> m_handle;
    bool m_passive = true;
    bool m_connected = false;
};

} // namespace zt::maintenance
