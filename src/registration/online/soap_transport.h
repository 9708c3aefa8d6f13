#pragma once
// How a SOAP request reaches the online registration service: an HTTP POST
// behind a small interface, so that the work code can be driven by a test or
// by the real network. The real transport speaks HTTPS only, verifies the
// server's certificate and host name, gives up after its connect and total
// time-outs, and asks its progress callback whether to go on.
#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/progress/progress.h"

#include <functional>
#include <utility>

namespace zt::online {

// A request reports the bytes received so far of the expected total (0
// unknown) through a Progress. The real transport tells it at least ten
// times a second while it waits, so a window can repaint and answer its
// Cancel button; a stop there cancels the request.

struct HttpRequest
{
    QString url;
    QList<std::pair<QByteArray, QByteArray>> headers; // sent in this order
    QByteArray body;
};

struct HttpAnswer
{
    int status = 0;
    QByteArray body;
};

// Why a request brought no answer at all.
struct TransportFailure
{
    enum Kind {
        None,
        Cancelled, // the progress callback said stop
        TimedOut,  // the connect or total time-out ran out
        Failed,    // anything else: no connection, a bad certificate, a broken transfer
    } kind = None;
    QString description;
};

class SoapTransport
{
public:
    virtual ~SoapTransport();
    // Sends `request` and waits for the answer. False with `failure` filled
    // when no HTTP answer arrived; any HTTP status is an answer.
    virtual bool post(const HttpRequest &request, HttpAnswer *answer, TransportFailure *failure,
                      const Progress &progress) = 0;
};

struct TransportOptions
{
    int connectTimeoutSeconds = 20;
    int totalTimeoutSeconds = 180;
    QString caFile;                           // certificates to trust besides the system's (the tests' own)
    qint64 maxAnswerBytes = qint64(64) << 20; // a longer answer is refused
};

// The real transport over libcurl.
class CurlSoapTransport : public SoapTransport
{
public:
    explicit CurlSoapTransport(TransportOptions options = {});
    bool post(const HttpRequest &request, HttpAnswer *answer, TransportFailure *failure,
              const Progress &progress) override;

private:
    TransportOptions m_options;
};

} // namespace zt::online
