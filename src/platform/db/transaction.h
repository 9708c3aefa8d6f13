#pragma once
// Scope guards for transactions. Work that writes several rows runs inside
// one: it lands whole with commit(), or not at all when the scope is left
// without it (an exception, an early return).
#include "platform/db/database.h"

#include <functional>

namespace zt::db {

// A commit that other connections' reads keep from landing waits for them
// to end, trying again after each pause of the busy wait, for as long as the
// busy time-out. Meanwhile the listener is told, on the committing thread,
// how long the commit has waited so far (ms), and once with -1 when the wait
// is over. Still kept waiting at the end of it, the commit rolls its
// transaction back, which frees the file for every other workstation at
// once, and throws DbError 3218 (whose description says that nothing was
// saved): the caller runs the whole work again if the user asks for it.
using CommitWaitListener = std::function<void(qint64 waitedMs)>;
void setCommitWaitListener(CommitWaitListener listener);

// BEGIN IMMEDIATE ... COMMIT. Taking the write lock at the start keeps two
// workstations from deadlocking on a read lock each. Throws DbError (3218
// after the busy time-out) when the lock cannot be had. Begun while another
// transaction runs on the connection, it becomes a savepoint of it, so that
// an operation that runs in a transaction of its own may be called from
// inside a larger one: its commit then lands with the outer commit.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction(); // rolls back unless committed; never throws
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Throws DbError when the commit fails; the work is then rolled back
    // whole (see CommitWaitListener for a commit kept waiting by reads).
    void commit();
    void rollback(); // ends the transaction without its changes
    bool isActive() const { return m_active; }

private:
    Database &m_db;
    QString m_savepoint; // set when nested in an outer transaction
    bool m_active = false;
};

// A read of several statements that must see one state of the file (BEGIN
// DEFERRED ... COMMIT): while it lasts no other connection's commit lands
// between its reads. It takes no write lock, so it does not wait for another
// workstation's long write (only, within the busy time-out, for the moment
// that write commits; then it throws DbError 3218). Begun inside another
// transaction it does nothing: the outer one already holds the state. Write
// nothing through the connection while it lasts.
class ReadTransaction
{
public:
    explicit ReadTransaction(Database &db);
    ~ReadTransaction(); // ends the read; never throws
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database &m_db;
    bool m_own = false;
};

// A named savepoint, usable inside or outside a transaction, for nested
// steps that may be undone on their own.
class Savepoint
{
public:
    explicit Savepoint(Database &db);
    ~Savepoint(); // rolls back to the savepoint and releases it unless released; never throws
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void release();  // keeps the changes (they commit with the outer transaction)
    void rollback(); // undoes the changes since the savepoint and releases it
    bool isActive() const { return m_active; }

private:
    Database &m_db;
    QString m_name;
    bool m_active = false;
    bool m_nested = false; // begun inside a transaction: its release lands with that one
};

} // namespace zt::db
