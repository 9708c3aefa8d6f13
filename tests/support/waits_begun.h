#pragma once
// The waits for another workstation (or for a worker holding the
// connection) that steps run on the calling thread begin. A paint or a turn
// of the event loop that began none did not wait, however long a loaded
// machine made it take; one that began a wait would have lasted the busy
// time-out. What a test counts here does not hang on the machine's load.
#include "platform/db/lock_pauses.h"

#include <QString>

#include <functional>

namespace zt::test {

class WaitsBegun
{
public:
    WaitsBegun() : m_before(db::waitsBegunOnThisThread()) { }

    // Runs `work`, noting it as `step` when it is the first to begin a wait.
    void step(const QString &step, const std::function<void()> &work)
    {
        const long long before = db::waitsBegunOnThisThread();
        work();
        if (db::waitsBegunOnThisThread() != before && m_first.isEmpty())
            m_first = step;
    }
    // The waits begun on this thread since the count was made.
    long long count() const { return db::waitsBegunOnThisThread() - m_before; }
    // The first step that began one; empty when none did.
    const QString &firstWaiting() const { return m_first; }

private:
    long long m_before;
    QString m_first;
};

} // namespace zt::test
