#include "platform/db/no_lock_wait.h"

#include "platform/db/database.h"
#include "platform/db/sqlite_support.h"

namespace zt::db {

// The connection's busy wait gives up at once while it is marked as
// waiting on its own (as a commit does between its own tries); a read then
// fails with the lock's error where it would have waited.
struct NoLockWait::Mark
{
    explicit Mark(sqlite3 *handle) : mark(handle) { }
    detail::CommitInProgress mark;
};

NoLockWait::NoLockWait(Database &db) : m_mark(std::make_unique<Mark>(db.handle()))
{ }

NoLockWait::~NoLockWait() = default;

} // namespace zt::db
