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
