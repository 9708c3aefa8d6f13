#include "platform/db/transaction.h"

#include "platform/db/connection_gate.h"
#include "platform/db/lock_pauses.h"
#include "platform/db/sqlite_support.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <sqlite3.h>

namespace zt::db {

namespace {
std::atomic<int> savepointCounter{0};

CommitWaitListener &commitWaitListener()
{
    static CommitWaitListener listener;
    return listener;
}

void rollbackSavepoint(sqlite3 *db, const QString &name) noexcept
{
    const QByteArray n = name.toUtf8();
    sqlite3_exec(db, ("ROLLBACK TO " + n).constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("RELEASE " + n).constData(), nullptr, nullptr, nullptr);
}

// Runs the statement that lands a write transaction (its COMMIT, or the
// RELEASE of a savepoint begun outside a transaction). A statement that
// finds other connections reading leaves the transaction open with all its
// work, and is tried again after each pause of the busy wait. Given up, or
// failed otherwise, the transaction is rolled back before the error leaves.
void landWrite(Database &database, const QByteArray &sql)
{
    sqlite3 *const db = database.handle();
    const std::shared_ptr<detail::ConnectionGate> gate = detail::gateOf(database);
    const detail::RunOfConnection run(*gate, detail::LockedWork::Save);
    QElapsedTimer waited;
    const auto waitOver = qScopeGuard([&waited] {
        if (waited.isValid())
            detail::tellLockWait(-1);
    });
    try {
        for (int step = 0;; ++step) {
            const int rc = [&] {
                const detail::CommitInProgress committing(db);
                return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
            }();
            if (rc == SQLITE_OK) {
                detail::noteLanded(database);
                return;
            }
            const bool busy = (rc & 0xff) == SQLITE_BUSY && !sqlite3_get_autocommit(db);
            if (!busy)
                detail::throwError(db, rc);
            if (!waited.isValid())
                waited.start();
            if (!database.pauseForLock(step))
                throw detail::lockedError(detail::LockedWork::Save);
            detail::tellLockWait(waited.elapsed());
        }
    } catch (...) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
} // namespace

namespace {
std::atomic<LockPauseListener> lockPauseListener{nullptr};
} // namespace

void setLockPauseListener(LockPauseListener listener)
{
    lockPauseListener.store(listener, std::memory_order_release);
}

namespace {
thread_local long long t_waitsBegun = 0;
thread_local long long t_everyWaitBegun = 0;
} // namespace

void detail::tellLockPause(bool sleeping, bool first) noexcept
{
    if (sleeping && first) {
        ++t_waitsBegun;
        ++t_everyWaitBegun;
    }
    if (const LockPauseListener listener = lockPauseListener.load(std::memory_order_acquire))
        listener(sleeping, first);
}

namespace {
std::atomic<long long> g_toldWaits{0};
std::atomic<WorkerWaitListener> workerWaitListener{nullptr};
} // namespace

void setWorkerWaitListener(WorkerWaitListener listener)
{
    workerWaitListener.store(listener, std::memory_order_release);
}

void detail::tellWorkerWait(bool waiting) noexcept
{
    if (waiting)
        ++t_everyWaitBegun;
    if (const WorkerWaitListener listener = workerWaitListener.load(std::memory_order_acquire))
        listener(waiting);
}

ToldWait::ToldWait(WaitFor what) : m_for(what)
{
    // Told before it is counted: whoever watches the count sees the wait
    // only once the listener knows of it.
    if (m_for == WaitFor::AnotherWorkstation)
        detail::tellLockPause(true, true);
    else
        detail::tellWorkerWait(true);
    g_toldWaits.fetch_add(1);
}

void waitTold(const std::future<void> &done)
{
    if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        return;
    const ToldWait told(WaitFor::OwnWorker);
    done.wait();
}

long long toldWaitsBegun()
{
    return g_toldWaits.load();
}

long long waitsBegunOnThisThread()
{
    return t_waitsBegun;
}

long long everyWaitBegunOnThisThread()
{
    return t_everyWaitBegun;
}

ToldWait::~ToldWait()
{
    if (m_for == WaitFor::AnotherWorkstation)
        detail::tellLockPause(false, true);
    else
        detail::tellWorkerWait(false);
}

void setCommitWaitListener(CommitWaitListener listener)
{
    commitWaitListener() = std::move(listener);
}

// The listener is told in the same way of the wait of a statement outside a
// transaction and of a transaction's beginning (see detail::waitOutLocks).
void detail::tellLockWait(qint64 waitedMs)
{
    if (commitWaitListener())
        commitWaitListener()(waitedMs);
}

Transaction::Transaction(Database &db) : m_db(db)
{
    if (m_db.inTransaction()) {
        // One name for every nested transaction: they end in the reverse
        // order of their beginning, and the engine's savepoint of a name is
        // the innermost of that name, so the statements are prepared once
        // for a bulk write that nests one per row.
        m_savepoint = QStringLiteral("zt_tx");
        m_db.execute(QStringLiteral("SAVEPOINT zt_tx"));
    } else {
        // Another workstation writing keeps the write lock from us: the
        // wait shows as a commit's does.
        sqlite3 *const handle = m_db.handle();
        const std::shared_ptr<detail::ConnectionGate> gate = detail::gateOf(m_db);
        const detail::RunOfConnection run(*gate, detail::LockedWork::Save);
        const int rc = detail::waitOutLocks(
            handle, [this](int step) { return m_db.pauseForLock(step); },
            [handle] { return sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); });
        // Kept out by another workstation for the busy time-out: the work
        // the transaction was for saved nothing, and its box says so.
        if ((rc & 0xff) == SQLITE_BUSY)
            throw detail::lockedError(detail::LockedWork::Save);
        if (rc != SQLITE_OK)
            detail::throwError(handle, rc);
    }
    m_active = true;
}

Transaction::~Transaction()
{
    if (!m_active || !m_db.handle() || sqlite3_get_autocommit(m_db.handle()))
        return;
    if (m_savepoint.isEmpty())
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    else
        rollbackSavepoint(m_db.handle(), m_savepoint);
}

void Transaction::commit()
{
    if (!m_active)
        throw DbError(dberr::General, QStringLiteral("Commit without an active transaction."));
    if (!m_savepoint.isEmpty()) {
        m_db.execute(QStringLiteral("RELEASE zt_tx"));
        m_active = false;
        return;
    }
    m_active = false;
    landWrite(m_db, QByteArrayLiteral("COMMIT"));
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (sqlite3_get_autocommit(m_db.handle()))
        return;
    if (m_savepoint.isEmpty()) {
        detail::exec(m_db.handle(), QStringLiteral("ROLLBACK"));
    } else {
        detail::exec(m_db.handle(), QStringLiteral("ROLLBACK TO ") + m_savepoint);
        detail::exec(m_db.handle(), QStringLiteral("RELEASE ") + m_savepoint);
    }
}

ReadTransaction::ReadTransaction(Database &db) : m_db(db)
{
    detail::refuseInsideRun(*detail::gateOf(m_db), detail::LockedWork::Read);
    if (m_db.inTransaction())
        return;
    detail::exec(m_db.handle(), QStringLiteral("BEGIN DEFERRED"));
    m_own = true;
}

ReadTransaction::~ReadTransaction()
{
    if (m_own && m_db.handle() && !sqlite3_get_autocommit(m_db.handle()))
        sqlite3_exec(m_db.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

Savepoint::Savepoint(Database &db) : m_db(db), m_name(QStringLiteral("zt_sp_%1").arg(++savepointCounter))
{
    detail::refuseInsideRun(*detail::gateOf(m_db), detail::LockedWork::Save);
    m_nested = m_db.inTransaction();
    detail::exec(m_db.handle(), QStringLiteral("SAVEPOINT ") + m_name);
    m_active = true;
}

Savepoint::~Savepoint()
{
    if (!m_active || !m_db.handle())
        return;
    rollbackSavepoint(m_db.handle(), m_name);
}

void Savepoint::release()
{
    if (!m_active)
        return;
    m_active = false;
    // Begun outside a transaction, its release is the commit.
    if (m_nested)
        detail::exec(m_db.handle(), QStringLiteral("RELEASE ") + m_name);
    else
        landWrite(m_db, "RELEASE " + m_name.toUtf8());
}

void Savepoint::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    detail::exec(m_db.handle(), QStringLiteral("ROLLBACK TO ") + m_name);
    detail::exec(m_db.handle(), QStringLiteral("RELEASE ") + m_name);
}

} // namespace zt::db
