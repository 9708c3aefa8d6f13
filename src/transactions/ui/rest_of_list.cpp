#include "transactions/ui/rest_of_list.h"

#include "core/error_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/no_lock_wait.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zt {

namespace {

// The waits before a rest kept out is read again: the first, and the
// longest they grow to. Another workstation's commit keeps readers out for
// a few milliseconds: the first try comes soon, so that the rest goes on
// right after the commit.
constexpr int kFirstRetryMs = 2;
constexpr int kLastRetryMs = 1000;
// The retries at the first wait before they grow: a commit's moment.
constexpr int kQuickRetries = 10;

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
    m_retry->setInterval(kFirstRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        // Tried again soon, since another workstation's commit keeps readers
        // out only for a moment; later and later while it goes on.
        if (++m_retries >= kQuickRetries)
            m_retry->setInterval(std::min(m_retry->interval() * 2, kLastRetryMs));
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
            m_retry->setInterval(kFirstRetryMs);
            m_retries = 0;
            if (pending())
                m_next->start();
            return;
        }
        read();
        m_retry->setInterval(kFirstRetryMs);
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
