#include "core/error_guard.h"

#include "core/error_state.h"
#include "core/event_loop_errors.h"
#include "platform/db/db_error.h"
#include "platform/prompt/scripted_prompter.h"

namespace zt {

namespace {

// What the user is told when a step is still failing after the last Retry.
// A step stopped by another workstation's lock had its write rolled back (or
// read nothing), and the lock's description says so; any other step may
// have ended part way, so only the work given up is named.
QString givenUpText(const RunError &error)
{
    const QString said =
        gErrSource.isEmpty() ? error.description : gErrSource + QStringLiteral(": ") + error.description;
    if (error.number == dberr::Locked) {
        if (error.description.contains(QLatin1String("Nothing was saved."))
            || error.description.contains(QLatin1String("could not be read")))
            return said;
        return said + QStringLiteral(" Nothing was saved.");
    }
    return said + QStringLiteral("\n\nThe work was given up after %1 tries.").arg(ErrorGuard::kMaxRetries + 1);
}

} // namespace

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
            // Still failing after the bound: log it, tell the user once that
            // the work was given up, and leave the procedure.
            ReportError(error, false);
            ui::msgBox(givenUpText(error), ui::Buttons::Ok, ui::Icon::Exclamation);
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
        if (gErrAnswer != kErrRetry || error.number != dberr::Locked)
            return false;
        if (retries >= ErrorGuard::kMaxRetries) {
            // Retry answered once more than the bound: say that the work was given up.
            ui::msgBox(givenUpText(error), ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        }
    }
}

bool ReportEscapedError(const QString &context, const std::exception_ptr &error, bool repeated)
{
    const RunError run = runErrorOf(error);
    gErrSource = context;
    gErrAnswer = ReportError(run, true, repeated);
    // Only what another workstation's lock stopped is worth running again:
    // it wrote nothing (a read, or a write rolled back whole).
    return gErrAnswer == kErrRetry && run.number == dberr::Locked;
}

} // namespace zt
