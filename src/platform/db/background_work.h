#pragma once
// Work on a connection done on a thread of its own while the thread that
// owns the connection goes on: a window maps and paints itself while its
// list is read. Until the work has finished, every use of the connection on
// the owner's thread waits for it (the statements, transactions and the
// raw handle all pass the connection's gate). The work must touch nothing
// else the owner's thread uses.
#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace zt::db {

class Database;

class BackgroundWork
{
public:
    // Starts `work` at once on a new thread. `finished` is called on that
    // thread once the connection is given back (to post a notice to the
    // owner's thread); it must not use the connection.
    BackgroundWork(Database &db, std::function<void()> work, std::function<void()> finished = {});
    // Waits for the work (its error, if any, is dropped).
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // Waits until the work has finished and throws what it threw, once.
    void wait();
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }

    // The works begun and not yet collected (their owner has not taken what
    // they read and let them go): a window driven by a script waits until
    // none is left, as a user waits for its lists to show.
    static int uncollected();

private:
    std::thread m_thread;
    std::exception_ptr m_error;
    std::atomic<bool> m_finished{false};
};

} // namespace zt::db
