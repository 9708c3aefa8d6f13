/*
 * Tests queue replies with the add methods, and each post() call takes the one at the front, so
 * the script must be laid out in the order in which the code under test sends its requests. A
 * queued failure makes post() return false with its kind; a queued status, even an HTTP error,
 * counts as an answer and returns true. The requests stay in a public list, to be checked once the
 * calls are over.
 */
#pragma once
// A transport that answers from a script instead of the network, and keeps
// the requests it was given: for tests of the work code above the message layer.
#include "registration/online/soap_transport.h"

#include <QFile>

#include <deque>

namespace zt::test {

class FakeSoapTransport : public online::SoapTransport
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        online::TransportFailure::Kind failure = online::TransportFailure::None;
    };

    void add(int status, const QByteArray &body) { m_replies.push_back({status, body}); }
    void addFile(int status, const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened is queued as an empty body under the same status.
        add(status, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    void addFailure(online::TransportFailure::Kind kind) { m_replies.push_back({0, {}, kind}); }

    bool post(const online::HttpRequest &request, online::HttpAnswer *answer, online::TransportFailure *failure,
              const Progress &) override
    {
        requests.append(request);
        *answer = {};
        *failure = {};
        // A request beyond the script is refused as a failed transport, so the code under test
        // meets an ordinary error.
        if (m_replies.empty()) {
            failure->kind = online::TransportFailure::Failed;
            failure->description = QStringLiteral("no scripted reply");
            return false;
        }
        // Copied, not referenced: the pop below destroys the front element.
        const Reply reply = m_replies.front();
        m_replies.pop_front();
        if (reply.failure != online::TransportFailure::None) {
            failure->kind = reply.failure;
            failure->description = QStringLiteral("scripted failure");
            return false;
        }
        answer->status = reply.status;
        answer->body = reply.body;
        return true;
    }

    QList<online::HttpRequest> requests;

private:
    std::deque<Reply> m_replies;
};

} // namespace zt::test
