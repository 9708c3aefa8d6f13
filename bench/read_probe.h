#pragma once
// Another workstation during a long write: a second connection to the club,
// opened as the program opens a club (shared, with the club's page cache),
// that tries a short read every 50 ms from its start until stop(). A try
// waits for no lock (a busy time-out of 0), so it is refused at once for as
// long as the writer keeps readers out. A refusal lasts from the start of
// the first try refused to the end of the next try that reads (or to the
// stop); stop() gives the longest, which is how long a read at another
// workstation could not be had.
#include "platform/db/database.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace zt::bench {

class ReadProbe
{
public:
    explicit ReadProbe(const QString &club)
    {
        std::atomic<bool> open{false};
        m_thread = std::thread([this, club, &open] {
            db::Database other(club, db::OpenMode::Shared);
            other.setPageCache(db::ClubPageCacheKiB);
            other.setBusyTimeout(0);
            open = true;
            using Clock = std::chrono::steady_clock;
            std::optional<Clock::time_point> refusedSince;
            while (!m_stop) {
                const Clock::time_point tried = Clock::now();
                bool read = true;
                try {
                    other.scalar(QStringLiteral("SELECT COUNT(*) FROM Family"));
                } catch (const db::DbError &) {
                    read = false;
                }
                if (!read && !refusedSince)
                    refusedSince = tried;
                if (read && refusedSince) {
                    note(Clock::now() - *refusedSince);
                    refusedSince.reset();
                }
                std::this_thread::sleep_until(tried + std::chrono::milliseconds(50));
            }
            if (refusedSince)
                note(Clock::now() - *refusedSince);
        });
        while (!open)
            std::this_thread::yield();
    }
    ~ReadProbe() { stop(); }
    ReadProbe(const ReadProbe &) = delete;
    ReadProbe &operator=(const ReadProbe &) = delete;

    // Ends the probe; the longest refusal in milliseconds.
    qint64 stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_longestMs;
    }

private:
    void note(std::chrono::steady_clock::duration refused)
    {
        m_longestMs =
            std::max<qint64>(m_longestMs, std::chrono::duration_cast<std::chrono::milliseconds>(refused).count());
    }

    std::atomic<bool> m_stop{false};
    qint64 m_longestMs = 0;
    std::thread m_thread;
};

} // namespace zt::bench
