#include "transactions/ui/rest_of_list.h"

#include "core/error_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/no_lock_wait.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace zt {

namespace {

// The wait before a rest kept out is read again. Another workstation's
// commit keeps readers out for a few milliseconds and its next commit
// follows soon after: tried again this soon and steadily, the rest goes on
// in the gap right after each commit, however many commits follow.
constexpr int kRetryMs = 2;
// Kept out at this many tries in a row (a second and more), the lock is
// held for long, not for a commit's moment: the tries come this far apart
// at most, so that the rest still goes on soon after it is let go.
constexpr int kSteadyRetries = 500;
constexpr int kLongHeldRetryMs = 50;

} // namespace

RestOfList::RestOfList(QWidget *viewport, db::Database &club, std::function<void()> readRest,
                       std::function<bool()> pending)
    : QObject(viewport),
      m_viewport(viewport),
      m_club(club),
      m_readRest(std::move(readRest)),
      m_pendingOf(std::move(pending)),
      m_retry(new QTimer(this)),
      m_next(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setTimerType(Qt::PreciseTimer); // a gap between commits lasts a few milliseconds
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (++m_retries >= kSteadyRetries)
            m_retry->setInterval(kLongHeldRetryMs);
        readSoon();
    });
    // A timer of no interval runs when the event loop has nothing else to
    // do: the user's keys, clicks and paints go before each next slice.
    m_next->setSingleShot(true);
    m_next->setInterval(0);
    connect(m_next, &QTimer::timeout, this, [this] { readSoon(); });
    viewport->installEventFilter(this);
}

void RestOfList::setPending(bool pending)
{
    m_pending = pending;
    m_retry->stop();
}

void RestOfList::read()
{
    if (!pending())
        return;
    m_retry->stop();
    if (m_pendingOf) {
        // A list that reads its rest in slices: all of them now.
        while (pending())
            m_readRest();
        return;
    }
    // Not pending while the rows go in: the list they change repaints.
    m_pending = false;
    try {
        m_readRest();
    } catch (...) {
        m_pending = true;
        throw;
    }
}

void RestOfList::readSoon()
{
    if (!pending())
        return;
    try {
        db::NoLockWait noWait(m_club); // the window is drawing: no wait for another workstation
        if (m_pendingOf) {
            // One slice now, the next once the events that came meanwhile
            // are handled: the screen never waits for the whole rest.
            m_readRest();
            m_retry->setInterval(kRetryMs);
            m_retries = 0;
            if (pending())
                m_next->start();
            return;
        }
        read();
        m_retry->setInterval(kRetryMs);
        m_retries = 0;
    } catch (const DbError &) {
        m_retry->start();
    }
}

bool RestOfList::settled(const QString &context)
{
    if (!pending())
        return true;
    ErrorGuard guard(context);
    return guard.step([this] { read(); }) == ErrorGuard::Outcome::Done;
}

int RestOfList::retryInterval() const
{
    return m_retry->interval();
}

bool RestOfList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_viewport && !m_asked && pending()) {
        m_asked = true;
        QTimer::singleShot(0, this, [this] {
            m_asked = false;
            readSoon();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zt
