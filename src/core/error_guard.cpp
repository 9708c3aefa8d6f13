#include "core/error_guard.h"

#include "core/error_state.h"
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
        m_failed = true;
        gErrSource = m_context;
        if (retries >= kMaxRetries) {
            // Still failing after the bound: log it and leave the procedure.
            ReportError(error, false);
            gErrAnswer = kErrAbandon;
            m_abandoned = true;
            return Outcome::Abandoned;
        }
        const bool repeated = retries > 0 && error.number == lastNumber;
        gErrAnswer = ReportError(error, true, repeated);
        switch (gErrAnswer) {
        case kErrRetry:
            ++retries;
            lastNumber = error.number;
            continue;
        case kErrAbandon: m_abandoned = true; return Outcome::Abandoned;
        default: return Outcome::Skipped;
        }
    }
}

bool RunHandler(const QString &context, const std::function<void()> &handler)
{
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
    // The handler has already ended, so the answer has nothing to retry.
    gErrAnswer = ReportError(error, true);
    return false;
}

} // namespace zt
