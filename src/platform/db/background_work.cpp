#include "platform/db/background_work.h"

#include "platform/db/connection_gate.h"
#include "platform/db/database.h"

namespace zt::db {

BackgroundWork::BackgroundWork(Database &db, std::function<void()> work, std::function<void()> finished)
{
    detail::ConnectionGate &gate = db.gate();
    gate.lend();
    try {
        m_thread = std::thread([this, &gate, work, finished] {
            try {
                work();
            } catch (...) {
                m_error = std::current_exception();
            }
            gate.giveBack();
            m_finished.store(true, std::memory_order_release);
            if (finished)
                finished();
        });
    } catch (...) {
        // No thread to be had: the work is done here and now.
        gate.giveBack();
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
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundWork::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

} // namespace zt::db
