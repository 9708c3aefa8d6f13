#pragma once
// Reads that must not wait for another connection's lock: those made while
// the screen paints, which the busy time-out would hold for seconds at a
// time. A read kept out fails at once with the lock's error (3218), as it
// does at the end of the busy time-out; its caller shows what it has and
// reads again later.
#include <memory>

namespace zt::db {

class Database;

// Whether `db` is lent to a worker (BackgroundWork) now: a use of it on its
// own thread would wait for the work, which may itself wait for a lock.
bool isLentToWorker(const Database &db);

// Whether a statement of `db` runs, or `db` waits for another connection's
// lock (the engine's busy wait, a write's or a transaction's wait for the
// write lock, a commit's wait for readers), on the calling thread now. Such
// a wait lets the windows repaint and timers fire in a loop nested inside
// it: work started from there (a timer's look, a refill, a retry of a cell
// or of a block kept out) finds the connection running and steps aside, to
// try again on its next turn. It cannot do otherwise: every statement,
// transaction, script or worker begun on `db` while it runs on the same
// thread is refused with the error of work kept out by another
// connection's lock (3218), and the statement under way below is left as it
// was (none in use is reset, rebound or freed).
bool isRunningHere(const Database &db);

// For its life, a statement of `db` in no transaction, run on this thread,
// that another connection's lock keeps from reading fails at once instead
// of waiting out the busy time-out. (A write of its own still waits.)
class NoLockWait
{
public:
    explicit NoLockWait(Database &db);
    ~NoLockWait();
    NoLockWait(const NoLockWait &) = delete;
    NoLockWait &operator=(const NoLockWait &) = delete;

private:
    struct Mark;
    std::unique_ptr<Mark> m_mark;
};

} // namespace zt::db
