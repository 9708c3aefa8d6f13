#include "core/error_guard.h"

#include "core/error_state.h"
#include "platform/db/transaction.h"
#include "platform/prompt/scripted_prompter.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

namespace zt {

namespace {

thread_local std::vector<QString> t_contexts;

// A commit kept waiting past the busy time-out by another workstation's
// read: the transaction is still open and holds all its work. The user is
// asked under the running procedure's name: Retry waits and commits again;
// any other answer gives the transaction up (rolled back) and is acted on
// by the guard around it. A commit on a worker thread cannot ask: it gives
// up, and its owner reports the failure.
bool AskAboutBusyCommit(const DbError &busy)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const RunError error{busy.number(), busy.description()};
    gErrSource = CurrentErrorContext();
    gErrAnswer = ReportError(error, true);
    if (gErrAnswer == kErrRetry)
        return true;
    throw AnsweredError(error, gErrAnswer);
}

// Every program that runs guarded steps asks about its busy commits.
[[maybe_unused]] const bool g_busyCommitsAsked = [] {
    db::setBusyCommitHandler(&AskAboutBusyCommit);
    return true;
}();

} // namespace

AnsweredError::AnsweredError(const RunError &error, int answer)
    : NumberedError(error.number, error.description), m_answer(answer)
{ }

QString CurrentErrorContext()
{
    return t_contexts.empty() ? QString() : t_contexts.back();
}

ErrorContext::ErrorContext(const QString &context)
{
    t_contexts.push_back(context);
}

ErrorContext::~ErrorContext()
{
    t_contexts.pop_back();
}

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
            const ErrorContext current(m_context);
            statement();
            return Outcome::Done;
        } catch (const ui::UnscriptedPrompt &) {
            throw; // a test's script ran out: let the test fail, not the reporter answer
        } catch (const AnsweredError &e) {
            m_failed = true;
            if (e.answer() != kErrAbandon)
                return Outcome::Skipped;
            m_abandoned = true;
            return Outcome::Abandoned;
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
        const ErrorContext current(context);
        handler();
        return true;
    } catch (const ui::UnscriptedPrompt &) {
        throw;
    } catch (const AnsweredError &) {
        return false;
    } catch (...) {
        error = runErrorOf(std::current_exception());
    }
    gErrSource = context;
    // The handler has already ended, so the answer has nothing to retry.
    gErrAnswer = ReportError(error, true);
    return false;
}

} // namespace zt
