#include "core/error_guard.h"

#include "core/error_state.h"
#include "platform/db/db_error.h"
#include "platform/prompt/scripted_prompter.h"

namespace zt {

ErrorGuard::ErrorGuard(QString context) : m_context(std::move(context))
{ }

ErrorGuard::Outcome ErrorGuard::step(const std::function<void()> &statement)
{
    if (m_abandoned)
        return Outcome::Abandoned;
    int retries = 0;
    int lastNumber = 0;
    for (;;) {
        RunError error;
        try {
            statement();
            return Outcome::Done;
        } catch (const ui::UnscriptedPrompt &) {
            throw; // a test's script ran out: let the test fail, not the reporter answer
        } catch (...) {
            error = runErrorOf(std::current_exception());
        }
        gErrSource = m_context;
        if (retries >= kMaxRetries) {
            // Still failing after the bound: log it and leave the procedure.
            ReportError(error, false);
            gErrAnswer = kErrAbandon;
            m_abandoned = m_failed = true;
            m_abandonedAt = error.number;
            return Outcome::Abandoned;
        }
        const bool repeated = retries > 0 && error.number == lastNumber;
        gErrAnswer = ReportError(error, true, repeated);
        switch (gErrAnswer) {
        case kErrRetry:
            ++retries;
            lastNumber = error.number;
            continue;
        case kErrAbandon:
            m_abandoned = m_failed = true;
            m_abandonedAt = error.number;
            return Outcome::Abandoned;
        default: m_failed = true; return Outcome::Skipped;
        }
    }
}

bool ErrorGuard::closesWindow() const
{
    return m_abandoned && m_abandonedAt != dberr::Locked;
}

bool RunHandler(const QString &context, const std::function<void()> &handler)
{
    for (int retries = 0;; ++retries) {
        RunError error;
        try {
            handler();
            return true;
        } catch (const ui::UnscriptedPrompt &) {
            throw;
        } catch (...) {
            error = runErrorOf(std::current_exception());
        }
        gErrSource = context;
        gErrAnswer = ReportError(error, true, retries > 0);
        // A handler stopped by another workstation's lock had what it wrote
        // rolled back (a transaction that could not begin or commit): Retry
        // runs it again whole. Any other handler has ended part way, so the
        // answer has nothing to retry.
        if (gErrAnswer != kErrRetry || error.number != dberr::Locked || retries >= ErrorGuard::kMaxRetries)
            return false;
    }
}

} // namespace zt
