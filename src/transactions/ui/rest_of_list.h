#pragma once
// A long list that shows its first rows at once: the rest is read once the
// first screen is drawn, waiting for no other workstation (one that keeps it
// out has it tried again a moment later), and at once, with the error box,
// before a command that works on the whole list.
#include "platform/db/lock_retry.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

namespace zt {

namespace db {
class Database;
}

class RestOfList final : public QObject
{
public:
    // `readRest` reads from `club` the rows after those shown and puts them
    // in the list (throws DbError); `viewport` is the grid's, whose paint
    // tells that the first screen is drawn. With `pending`, the list itself
    // tells whether rows are still to be read (readRest then says so no
    // more once it has read them); without, setPending() does. A list with
    // `pending` may read its rest in slices: readRest reads the next one,
    // readSoon() reads one slice and leaves the next for after the events
    // that came meanwhile, read() reads slices until none is left.
    RestOfList(QWidget *viewport, db::Database &club, std::function<void()> readRest,
               std::function<bool()> pending = {});

    // Whether rows are still to be read: set as the first rows are shown.
    void setPending(bool pending);
    bool pending() const { return m_pendingOf ? m_pendingOf() : m_pending; }
    // Reads the rest now, when still to be read. Throws DbError.
    void read();
    // The same without waiting for another workstation: one that keeps the
    // rest out has it tried again a moment later, without a box.
    void readSoon();
    // readSoon() once the events that came meanwhile are handled; however
    // often it is asked for, one read comes (none while a try kept out
    // waits for its retry).
    void readAfterEvents();
    // The whole list read, for a command that works on all of it: false
    // when the reading failed (said in the error box under `context`).
    bool settled(const QString &context);
    // The wait before the next try of a rest kept out by another
    // workstation, in milliseconds, and how many tries it has been kept out
    // in a row.
    int retryInterval() const;
    int triesKeptOut() const { return m_spacing.tries(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_viewport;
    db::Database &m_club;
    std::function<void()> m_readRest;
    std::function<bool()> m_pendingOf;
    QTimer *m_retry;
    db::LockRetry m_spacing; // the tries kept out since the rest was last read
    QTimer *m_next;          // the next slice, once the events that came meanwhile are handled
    bool m_pending = false;
};

} // namespace zt
