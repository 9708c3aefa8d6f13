#include "transactions/ui/rest_of_list.h"

#include "core/error_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/no_lock_wait.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace zt {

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
    // Tried again as every read kept out by another workstation is: a few
    // milliseconds later, spread so as never to keep step with a run of
    // its commits, and never further apart than one of them lasts.
    m_retry->setSingleShot(true);
    m_retry->setTimerType(Qt::PreciseTimer); // a gap between commits lasts a few milliseconds
    connect(m_retry, &QTimer::timeout, this, [this] { readSoon(); });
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
    // Read now: a try asked for after the events is the next one.
    m_next->stop();
    m_retry->stop();
    // Asked for inside a wait of the connection's own (a statement that
    // runs or waits for a lock below): tried again a moment later.
    if (db::isRunningHere(m_club)) {
        m_retry->start(m_spacing.nextMs());
        return;
    }
    try {
        db::NoLockWait noWait(m_club); // the window is drawing: no wait for another workstation
        if (m_pendingOf) {
            // One slice now, the next once the events that came meanwhile
            // are handled: the screen never waits for the whole rest.
            m_readRest();
            m_spacing.reset();
            if (pending())
                m_next->start();
            return;
        }
        read();
        m_spacing.reset();
    } catch (const DbError &) {
        m_retry->start(m_spacing.nextMs());
    }
}

void RestOfList::readAfterEvents()
{
    // One read at a time asked for: a try kept out comes when its retry is due.
    if (pending() && !m_retry->isActive())
        m_next->start();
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
    if (event->type() == QEvent::Paint && watched == m_viewport)
        readAfterEvents();
    return QObject::eventFilter(watched, event);
}

} // namespace zt
