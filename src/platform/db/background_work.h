#pragma once
// Work on a connection done on a thread of its own while the thread that
// owns the connection goes on: a window maps and paints itself while its
// list is read. Until the work has finished, every use of the connection on
// the owner's thread waits for it (the statements, transactions and the
// raw handle all pass the connection's gate). The work must touch nothing
// else the owner's thread uses.
#include "platform/db/lock_pauses.h"

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace zt::db {

class Database;
namespace detail {
class ConnectionGate;
}

class BackgroundWork
{
public:
    // Starts `work` at once on a new thread. `finished` is called on that
    // thread once the connection is given back (to post a notice to the
    // owner's thread); it must not use the connection.
    BackgroundWork(Database &db, std::function<void()> work, std::function<void()> finished = {});
    // Cuts the work's waits for another connection's lock short and waits
    // for it (its error, if any, is dropped).
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // Waits until the work has finished and throws what it threw, once.
    void wait();
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }
    // From now on the work waits no longer for a lock that another
    // connection holds: the statement waiting fails at once with 3218, as
    // at the end of the busy time-out (its owner's window is closing).
    void cutWaits();

    // The works begun and not yet collected (their owner has not taken what
    // they read and let them go): a window driven by a script waits until
    // none is left, as a user waits for its lists to show.
    static int uncollected();
    // Whether `db` is lent to a worker now (see isLentToWorker).
    static bool lends(const Database &db);

private:
    std::shared_ptr<detail::ConnectionGate> m_gate;
    std::thread m_thread;
    std::exception_ptr m_error;
    std::atomic<bool> m_finished{false};
};

// A read for an object of the owner's thread (a list model) done as a
// BackgroundWork: what it reads lands in a Result the owner takes once the
// read is done. When the read has finished, `ready` runs on the owner's
// thread through its event loop, unless the owner has taken the read, or
// let it go, before.
//
// A write may follow the read on the same thread (clearing the user's ticks
// on a window's opening): the owner takes the rows as soon as they are read
// and shows them as the write leaves them, while the write goes on; its uses
// of the connection wait for the write at the gate. `written` runs on the
// owner's thread once the write is done; settle() waits for it and hands on
// what it threw. The write must not change which rows the read gives. A read
// that fails is the work's one failure: nothing is written after it.
template <typename Result> class BackgroundRead
{
public:
    BackgroundRead(Database &db, QObject &owner, std::function<void(Result &)> read, std::function<void()> ready,
                   std::function<void()> write = {}, std::function<void()> written = {})
    {
        const std::weak_ptr<bool> pending = m_pending;
        const auto post = [&owner, pending](std::function<void()> notice) {
            if (!notice)
                return;
            QMetaObject::invokeMethod(
                &owner,
                [pending, notice = std::move(notice)] {
                    if (!pending.expired())
                        notice();
                },
                Qt::QueuedConnection);
        };
        // With nothing to write, the one notice comes when the work is done.
        const bool writes = bool(write);
        m_work.emplace(
            db,
            [this, writes, post, read = std::move(read), ready, write = std::move(write)] {
                try {
                    read(m_result);
                } catch (...) {
                    m_read.set_exception(std::current_exception());
                    return;
                }
                m_read.set_value();
                if (writes) {
                    post(ready);
                    write();
                }
            },
            [post, notice = writes ? std::move(written) : std::move(ready)] { post(notice); });
    }

    // The first time it is called, waits for the read (not for a write after
    // it) and hands what it read to `shown`, or what it threw to `failed`;
    // true then. Later calls do nothing and give false.
    bool show(const std::function<void(Result &)> &shown, const std::function<void(std::exception_ptr)> &failed)
    {
        if (m_shown)
            return false;
        m_shown = true;
        try {
            // The owner's thread takes no input while it waits for the read:
            // what is given meanwhile is taken after it.
            waitTold(m_readDone);
            m_readDone.get();
        } catch (...) {
            failed(std::current_exception());
            return true;
        }
        shown(m_result);
        return true;
    }
    bool isShown() const { return m_shown; }
    // The read and the write after it wait no longer for another
    // connection's lock (see BackgroundWork::cutWaits): a closing window
    // settles them at once, and what a cut wait threw is its failure.
    void cutWaits() { m_work->cutWaits(); }
    // Whether the work (the read and any write after it) has finished.
    bool isFinished() const { return m_work->isFinished(); }

    // Lets `reading` (its owner's) go once its work is done: its read is
    // shown first (by `show`, the owner's showing), then the write after it
    // is waited for, and what the write threw is handed to `writeFailed`.
    // Showing may run the event loop (a failure's message) and settle the
    // reading there; nothing is left to do then. True when the write was
    // waited for here.
    static bool settle(std::unique_ptr<BackgroundRead> &reading, const std::function<void()> &show,
                       const std::function<void(std::exception_ptr)> &writeFailed)
    {
        if (!reading)
            return false;
        show();
        if (!reading)
            return false;
        const std::unique_ptr<BackgroundRead> done = std::move(reading);
        try {
            done->m_work->wait();
        } catch (...) {
            writeFailed(std::current_exception());
        }
        return true;
    }

private:
    bool m_shown = false;
    std::shared_ptr<bool> m_pending = std::make_shared<bool>(true);
    Result m_result{};
    std::promise<void> m_read;
    std::future<void> m_readDone = m_read.get_future();
    std::optional<BackgroundWork> m_work; // last: the worker is joined before the result goes
};

} // namespace zt::db
