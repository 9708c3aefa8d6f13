#pragma once
// Private helpers of the database layer: mapping SQLite's result codes onto
// the program's error numbers, and the names the layer gives to its own
// constraints and bookkeeping table.
#include "platform/db/db_error.h"

#include <QString>

#include <functional>

struct sqlite3;

namespace zt::db {
class Database;
}

namespace zt::db::detail {

// A write of `db` has landed in its file (see WritesLanded).
void noteLanded(const Database &db);

// Table in which the layer keeps index names and flags that SQLite cannot hold.
inline constexpr const char *IndexTable = "_zt_indexes";
// Constraint name prefixes; the error mapping recognises them in SQLite's message.
inline constexpr const char *SizeCheckPrefix = "zt_size_";
inline constexpr const char *NonEmptyCheckPrefix = "zt_nonempty_";

// The program's error number for an SQLite result code and message.
int mapError(int extendedCode, const QString &message);

// Throws DbError for rc on connection db (its message), with context before it when given.
[[noreturn]] void throwError(sqlite3 *db, int rc, const QString &context = {});

// Makes a double-quoted name that matches no column an error instead of a
// text literal, so that a misspelt quoted column cannot write its own name.
// Schemas already stored in a file are still read as they stand.
void refuseQuotedStrings(sqlite3 *db);

// Runs SQL without rows or parameters; throws on failure.
void exec(sqlite3 *db, const QString &sql);

// Marks, on the thread that runs it, the COMMIT of connection `db` for its
// life: the connection's busy wait leaves the commit's wait for the readers
// to the commit itself (see Transaction). A statement outside a transaction
// is marked the same way while it waits between tries of its own
// (waitOutLocks). The engine counts a connection
// that is committing as out of its transaction, so the busy wait cannot
// tell a commit by the connection's state alone.
class CommitInProgress
{
public:
    explicit CommitInProgress(sqlite3 *db);
    ~CommitInProgress();
    CommitInProgress(const CommitInProgress &) = delete;
    CommitInProgress &operator=(const CommitInProgress &) = delete;
    static bool on(sqlite3 *db);

private:
    sqlite3 *m_previous;
};

// The description the user sees for a few numbers whose own wording the program keeps.
QString describe(int number, const QString &engineMessage);
// What a statement that another connection's lock kept out was doing.
enum class LockedWork {
    Save, // a write: it was rolled back whole
    Read, // a read: it read nothing
};
// The one error of a statement that another connection's lock kept out
// (3218): a write's description says that nothing was saved, a read's that
// the list could not be read.
DbError lockedError(LockedWork work);
// Whether connection `db`, in no transaction, can take a read lock at once:
// no other connection holds a lock that keeps readers out. Waits for nothing.
bool canReadNow(sqlite3 *db);

// Runs `attempt`, one try of a statement of connection `db` in no
// transaction (it returns the engine's result code and leaves the statement
// ready to be tried again when that is busy), with the connection's busy wait
// taken here between tries instead of inside the engine: `pause` sleeps
// pause number n of the busy time-out (false once it is used up), and each
// is told to the lock wait listener (see transaction.h), so that the program
// shows that it waits. Returns the last try's code: busy when the wait was
// given up.
int waitOutLocks(sqlite3 *db, const std::function<bool(int)> &pause, const std::function<int()> &attempt);
// Tells the lock wait listener how long a wait has lasted (-1: it is over).
void tellLockWait(qint64 waitedMs);

} // namespace zt::db::detail
