#pragma once
// The gate every use of a connection passes. A connection belongs to the
// thread that opened it; that thread may lend it to one worker at a time
// (BackgroundWork). While it is lent, a use on the owner's thread waits at
// the gate until the worker gives it back; the worker passes freely. When
// nothing is lent, passing costs one atomic read. The owner may cut the
// worker's waits for another connection's lock short (its window closes):
// the worker's statement then fails at once as if the busy time-out had passed.
//
// The gate also knows when a statement of the connection runs, or the
// connection waits for another connection's lock, and on which thread (see
// RunOfConnection). A wait lets the windows repaint and timers fire in a
// loop nested inside it: nothing run from there may use the connection
// whose statement is still on the stack below it.
#include "platform/db/lock_pauses.h"
#include "platform/db/lock_retry.h"
#include "platform/db/sqlite_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zt::db {
class Database;
}

namespace zt::db::detail {

class ConnectionGate;
// The gate of `db`, for the layer's own classes; throws DbError when the
// connection is gone.
std::shared_ptr<ConnectionGate> gateOf(const Database &db);

class ConnectionGate
{
public:
    // On the owner's thread: the connection is the worker's from now until
    // giveBack(). A loan still running is waited for first.
    void lend()
    {
        pass();
        std::lock_guard lock(m_mutex);
        m_owner = std::this_thread::get_id();
        m_cutWaits.store(false, std::memory_order_release);
        m_lent.store(true, std::memory_order_release);
    }

    // On the owner's thread: the worker waits no longer for a lock that
    // another connection holds, from now until it gives the connection back.
    void cutWaits() { m_cutWaits.store(true, std::memory_order_release); }

    // In the connection's busy wait: whether to give up waiting at once
    // (the waits of a worker that its owner cut short).
    bool waitsCut() const
    {
        if (!m_cutWaits.load(std::memory_order_acquire) || !m_lent.load(std::memory_order_acquire))
            return false;
        std::lock_guard lock(m_mutex);
        return std::this_thread::get_id() != m_owner;
    }

    // On the worker's thread, as its last use of the connection.
    void giveBack()
    {
        {
            std::lock_guard lock(m_mutex);
            m_lent.store(false, std::memory_order_release);
        }
        m_returned.notify_all();
    }

    // Whether the connection is lent to a worker now.
    bool lent() const { return m_lent.load(std::memory_order_acquire); }

    // Before each use of the connection.
    void pass() const
    {
        if (m_lent.load(std::memory_order_acquire))
            waitForReturn();
    }

    // How long a wait for another connection's lock lasts at most.
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs.store(std::max(0, milliseconds)); }
    int busyTimeout() const { return m_busyTimeoutMs.load(); }

    // On the calling thread: whether a read kept out by another
    // connection's lock waits the busy time-out (`wait`) or fails at once
    // (its failure would not be asked about, so waiting only freezes the
    // thread). Writes, and reads on other threads, wait as before.
    void setReadsWait(bool wait)
    {
        std::lock_guard lock(m_mutex);
        m_readsFailAtOnce = wait ? std::thread::id() : std::this_thread::get_id();
    }
    // The busy time-out of a read on the calling thread.
    int readBusyTimeout() const
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_readsFailAtOnce != std::thread::id() && m_readsFailAtOnce == std::this_thread::get_id())
                return 0;
        }
        return busyTimeout();
    }

    // Sleeps pause number `step` (from 0) of a wait for another connection's
    // lock: a short sleep spaced as every try kept out is (LockRetry), cut
    // to what is left of the busy time-out since the wait's first pause.
    // False, without sleeping, when nothing is left of it or the owner has
    // cut this worker's waits short.
    bool pause(int step) const { return pause(step, busyTimeout()); }
    // The same for a read (readBusyTimeout()).
    bool pauseRead(int step) const { return pause(step, readBusyTimeout()); }
    // How many pauses have been slept.
    long long lockPauses() const { return m_lockPauses.load(); }

    // A statement's run or a wait for a lock begins on the calling thread.
    // False, with nothing changed, when one is under way on this thread
    // already: what asks then runs inside that one's wait.
    bool beginRun() const
    {
        const std::thread::id me = std::this_thread::get_id();
        if (m_runner.load(std::memory_order_acquire) == me)
            return false;
        m_runner.store(me, std::memory_order_release);
        return true;
    }
    void endRun() const { m_runner.store(std::thread::id(), std::memory_order_release); }
    // Whether a statement of the connection runs, or it waits for a lock,
    // on the calling thread now.
    bool runningHere() const { return m_runner.load(std::memory_order_acquire) == std::this_thread::get_id(); }

    // A write of the connection has landed in the file (a commit, or a
    // statement of its own outside a transaction).
    void noteLanded() const { m_landed.fetch_add(1); }
    long long landed() const { return m_landed.load(); }

private:
    bool pause(int step, int timeout) const
    {
        if (waitsCut())
            return false;
        std::chrono::microseconds delay;
        {
            // One thread at a time waits on a connection (its owner, or the
            // worker it is lent to): the lock only makes that plain.
            std::lock_guard lock(m_waitMutex);
            const auto now = std::chrono::steady_clock::now();
            if (step == 0) {
                m_retry.reset();
                m_waitBegan = now;
            }
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::milliseconds(timeout)
                                                                                    - (now - m_waitBegan));
            if (left.count() <= 0)
                return false;
            delay = std::min(m_retry.next(), left);
        }
        // Told before the pause is counted: whoever watches the count sees
        // the wait only once its listener knows of it.
        tellLockPause(true, step == 0);
        m_lockPauses.fetch_add(1);
        std::this_thread::sleep_for(delay);
        tellLockPause(false, step == 0);
        return true;
    }

    void waitForReturn() const
    {
        std::unique_lock lock(m_mutex);
        if (std::this_thread::get_id() != m_owner || !m_lent.load(std::memory_order_acquire))
            return;
        // The owner's thread takes no input while it waits for the worker.
        const ToldWait told(WaitFor::OwnWorker);
        m_returned.wait(lock, [this] { return !m_lent.load(std::memory_order_acquire); });
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_returned;
    // The thread on which a statement of the connection runs or waits, if any
    // (one thread uses a connection at a time: its owner, or its worker).
    mutable std::atomic<std::thread::id> m_runner{};
    std::atomic<bool> m_lent{false};
    std::atomic<bool> m_cutWaits{false};
    std::thread::id m_owner;
    std::thread::id m_readsFailAtOnce;      // the thread whose reads do not wait, if any
    std::atomic<int> m_busyTimeoutMs{5000}; // the club's default busy time-out
    mutable std::atomic<long long> m_lockPauses{0};
    mutable std::atomic<long long> m_landed{0};
    mutable std::mutex m_waitMutex;
    mutable LockRetry m_retry; // the spacing of the pauses of the wait going on
    mutable std::chrono::steady_clock::time_point m_waitBegan;
};

// For its life, a statement of the connection runs or the connection waits
// for a lock (see ConnectionGate::beginRun). One begun while another is
// under way on the same thread, from a loop nested in that one's wait (a
// timer, a repaint's read, a list's refill), is refused with the error of a
// statement kept out by another connection's lock, which every such reader
// takes for "try again later": the statement under way, its bindings and
// its place in the statement cache stay as they were.
class RunOfConnection
{
public:
    RunOfConnection(const ConnectionGate &gate, LockedWork work) : m_gate(gate)
    {
        if (!m_gate.beginRun())
            throw lockedError(work);
    }
    ~RunOfConnection() { m_gate.endRun(); }
    RunOfConnection(const RunOfConnection &) = delete;
    RunOfConnection &operator=(const RunOfConnection &) = delete;

private:
    const ConnectionGate &m_gate;
};

// Throws as RunOfConnection does, without beginning a run: for what would
// touch a statement under way before its own run begins (the statement
// cache hands out, resets and evicts statements).
inline void refuseInsideRun(const ConnectionGate &gate, LockedWork work)
{
    if (gate.runningHere())
        throw lockedError(work);
}

} // namespace zt::db::detail
