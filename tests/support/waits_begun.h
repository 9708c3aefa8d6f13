#pragma once
// The waits of every kind that steps run on the calling thread begin: for
// another workstation's lock, and for the program's own worker (a use of
// the connection held at its gate while it is lent, which lasts as long as
// the worker is kept out). A paint or a turn of the event loop that began
// none did not wait, however long a loaded machine made it take; one that
// began a wait would have lasted the busy time-out. What a test counts here does not hang on the machine's load.
#include "platform/db/lock_pauses.h"

#include <QString>

#include <functional>

namespace zt::test {

class WaitsBegun
{
public:
    WaitsBegun() : m_before(db::everyWaitBegunOnThisThread()) { }

    // Runs `work`, noting it as `step` when it is the first to begin a wait.
    void step(const QString &step, const std::function<void()> &work)
    {
        const long long before = db::everyWaitBegunOnThisThread();
        work();
        if (db::everyWaitBegunOnThisThread() != before && m_first.isEmpty())
            m_first = step;
    }
    // The waits begun on this thread since the count was made.
    long long count() const { return db::everyWaitBegunOnThisThread() - m_before; }
    // The first step that began one; empty when none did.
    const QString &firstWaiting() const { return m_first; }

private:
    long long m_before;
    QString m_first;
};

} // namespace zt::test
