#include "platform/db/background_work.h"

#include "platform/db/connection_gate.h"
#include "platform/db/database.h"
#include "platform/db/no_lock_wait.h"

namespace zt::db {

namespace {

std::atomic<int> g_uncollected{0};

} // namespace

bool BackgroundWork::lends(const Database &db)
{
    return db.gate()->lent();
}

bool isLentToWorker(const Database &db)
{
    return BackgroundWork::lends(db);
}

int BackgroundWork::uncollected()
{
    return g_uncollected.load(std::memory_order_acquire);
}

BackgroundWork::BackgroundWork(Database &db, std::function<void()> work, std::function<void()> finished)
{
    // A connection whose statement runs below on this thread is lent to no
    // worker: the two would use it at once.
    detail::refuseInsideRun(*db.gate(), detail::LockedWork::Read);
    g_uncollected.fetch_add(1, std::memory_order_acq_rel);
    // The worker keeps the gate alive: the connection may close the moment
    // it is given back, while the worker is still inside giveBack().
    std::shared_ptr<detail::ConnectionGate> gate = db.gate();
    m_gate = gate;
    gate->lend();
    try {
        m_thread = std::thread([this, gate, work, finished] {
            try {
                work();
            } catch (...) {
                m_error = std::current_exception();
            }
            // Finished before the connection is given back: an owner that
            // passes the gate finds the work finished.
            m_finished.store(true, std::memory_order_release);
            gate->giveBack();
            if (finished)
                finished();
        });
    } catch (...) {
        // No thread to be had: the work is done here and now.
        gate->giveBack();
        try {
            work();
        } catch (...) {
            m_error = std::current_exception();
        }
        m_finished.store(true, std::memory_order_release);
        if (finished)
            finished();
    }
}

BackgroundWork::~BackgroundWork()
{
    if (m_thread.joinable()) {
        cutWaits();
        m_thread.join();
    }
    g_uncollected.fetch_sub(1, std::memory_order_acq_rel);
}

void BackgroundWork::cutWaits()
{
    if (!isFinished())
        m_gate->cutWaits();
}

void BackgroundWork::wait()
{
    if (m_thread.joinable()) {
        // The owner's thread takes no input while it waits for the work.
        const ToldWait told(WaitFor::OwnWorker);
        m_thread.join();
    }
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

} // namespace zt::db
