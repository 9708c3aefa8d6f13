/*
 * Sends one SOAP request by HTTPS POST through libcurl and hands back either an HTTP answer or the
 * reason there was none. CurlSoapTransport::post checks the address, sets up an easy handle and
 * passes it to performPolled, which drives it through a multi handle on the calling thread. A
 * Transfer on post's stack is the state they share: libcurl's callbacks fill the answer body and
 * the byte counts through it, and the polling loop reads the counts and marks a cancel. Once the
 * loop ends, post turns the curl code and the Transfer's flags into the outcome.
 */
#include "registration/online/soap_transport.h"

#include <QFile>
#include <QUrl>

#include <memory>

#include <curl/curl.h>

namespace zt::online {

namespace {

// The function-local static makes the global set-up run once, on the first request, and C++ makes
// a second thread wait until it is done.
void ensureCurl()
{
    struct Global
    {
        Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    };
    static Global global;
}

struct Transfer
{
    QByteArray *sink = nullptr;
    qint64 limit = 0;
    const Progress *progress = nullptr;
    qint64 done = 0;
    qint64 total = 0;
    bool cancelled = false;
    bool tooLong = false;
};

// libcurl may call this many times for one answer, so the limit is tested against what is already
// stored plus the new piece, before anything is appended. With a limit of 100 and 90 bytes held,
// 10 more fit and 11 do not. Returning 0 for a non-empty piece makes libcurl end the transfer with
// a write error; tooLong lets post tell that from other failures.
size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (t->sink->size() + qint64(n) > t->limit) {
        t->tooLong = true;
        return 0;
    }
    t->sink->append(data, qsizetype(n));
    return n;
}

int onProgress(void *user, curl_off_t downTotal, curl_off_t downNow, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    t->done = qint64(downNow);
    t->total = qint64(downTotal);
    return t->cancelled ? 1 : 0;
}

// Runs the transfer, asking the progress callback at least ten times a
// second whether to go on, so that a window stays painted and its Cancel
// button answers while the service is silent.
CURLcode performPolled(CURL *c, Transfer *transfer)
{
    CURLM *multi = curl_multi_init();
    if (!multi)
        return curl_easy_perform(c);
    curl_multi_add_handle(multi, c);
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        // The end is tested before the caller is asked, so a transfer that has just completed is
        // not turned into a cancelled one.
        if (finished)
            break;
        if (transfer->progress && !transfer->progress->step(transfer->done, transfer->total)) {
            transfer->cancelled = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    // The easy handle has to leave the multi handle before that one is cleaned up; post still owns
    // it and reads the status code from it afterwards.
    curl_multi_remove_handle(multi, c);
    curl_multi_cleanup(multi);
    return result;
}

struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

SoapTransport::~SoapTransport() = default;

CurlSoapTransport::CurlSoapTransport(TransportOptions options) : m_options(std::move(options))
{ }

bool CurlSoapTransport::post(const HttpRequest &request, HttpAnswer *answer, TransportFailure *failure,
                             const Progress &progress)
{
    ensureCurl();
    *answer = {};
    *failure = {};
    const QUrl url(request.url);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        failure->kind = TransportFailure::Failed;
        failure->description = QStringLiteral("The service address is not an https address: %1").arg(request.url);
        return false;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        failure->kind = TransportFailure::Failed;
        failure->description = QStringLiteral("The network library cannot start.");
        return false;
    }
    CURL *c = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    transfer.sink = &answer->body;
    transfer.limit = m_options.maxAnswerBytes;
    transfer.progress = &progress;

    curl_slist *list = nullptr;
    for (const auto &[name, value] : request.headers)
        list = curl_slist_append(list, (name + ": " + value).constData());
    // The body goes at once; no waiting for a "100 Continue" that some servers never send.
    list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, ListDeleter> headers(list);

    const QByteArray address = url.toEncoded();
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is not followed: its 3xx status comes back as the answer, and the request body
    // goes to no second address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = QFile::encodeName(m_options.caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_options.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m_options.totalTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps a pointer to the body and does not copy it, so request.body has to stay
    // unchanged until the transfer ends. The explicit size keeps a zero byte from cutting it
    // short.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = performPolled(c, &transfer);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        answer->status = int(status);
        return true;
    }
    // Part of an answer may already be stored, so it is dropped. tooLong is tested before the
    // general case because the curl code alone would only say that writing failed.
    answer->body.clear();
    if (transfer.cancelled) {
        failure->kind = TransportFailure::Cancelled;
        failure->description = QStringLiteral("The request was cancelled.");
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        failure->kind = TransportFailure::TimedOut;
        failure->description = QStringLiteral("The service did not answer in time.");
    } else if (transfer.tooLong) {
        failure->kind = TransportFailure::Failed;
        failure->description = QStringLiteral("The service's answer is longer than %1 bytes.").arg(transfer.limit);
    } else {
        failure->kind = TransportFailure::Failed;
        QString text = QString::fromUtf8(errorBuffer);
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(code));
        failure->description = QStringLiteral("The service cannot be reached: %1").arg(text);
    }
    return false;
}

} // namespace zt::online
