/*
 * Writes each report into a state shared by all copies, then asks the listener through tell(),
 * whose result says whether the work goes on.
 */
#include "platform/progress/progress.h"

namespace zt {

int Progress::State::percent() const
{
    if (total <= 0)
        return 0;
    // Held within 0 to total: 7 done of 5 gives 100, and 2 of 3 gives 66 because the division
    // truncates.
    const qint64 d = done < 0 ? 0 : done > total ? total : done;
    return int(d * 100 / total);
}

Progress::Progress(Listener listener) : m_shared(std::make_shared<Shared>())
{
    m_shared->listener = std::move(listener);
}

bool Progress::tell() const
{
    if (!m_shared)
        return true;
    // A stop is final: the listener is not called again, so a later yes cannot revive the work.
    if (m_shared->stopped)
        return false;
    if (m_shared->listener && !m_shared->listener(m_shared->state))
        m_shared->stopped = true;
    return !m_shared->stopped;
}

bool Progress::stage(const QString &text, qint64 total) const
{
    if (!m_shared)
        return true;
    State &s = m_shared->state;
    s.stage = text;
    s.detail.clear();
    s.itemPercent = -1;
    s.done = 0;
    s.total = total;
    return tell();
}

bool Progress::detail(const QString &text, int itemPercent) const
{
    if (!m_shared)
        return true;
    m_shared->state.detail = text;
    m_shared->state.itemPercent = itemPercent;
    return tell();
}

bool Progress::step(qint64 done, qint64 total) const
{
    if (!m_shared)
        return true;
    State &s = m_shared->state;
    s.done = done;
    if (total > 0)
        s.total = total;
    return tell();
}

bool Progress::keepGoing() const
{
    return tell();
}

void Progress::detach() const
{
    // Only the listener goes; with none set, tell() answers from the stop flag alone.
    if (m_shared)
        m_shared->listener = nullptr;
}

bool Progress::stopped() const
{
    return m_shared && m_shared->stopped;
}

Progress::State Progress::state() const
{
    return m_shared ? m_shared->state : State{};
}

} // namespace zt
