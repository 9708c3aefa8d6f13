#pragma once
// The calling protocol of the error reporter, for procedures that can fail.
// A procedure runs each statement that may fail as a guarded step; when a
// step throws, the error is reported under the procedure's context text and
// the answer decides: retry the step, skip just that step and go on, or
// abandon the procedure (every later step is then passed over, and the
// procedure does its clean-up and returns its failure result).
//
//   ErrorGuard guard(QStringLiteral("basUtil.GetOptions"));
//   guard.step([&] { readOptionsRow(); });
//   guard.step([&] { readLocalOptions(); });
//   if (guard.abandoned()) { closeWhatWasOpened(); return false; }
#include "core/error_reporter.h"
#include "platform/db/db_error.h"

#include <functional>

namespace zt {

class ErrorGuard
{
public:
    enum class Outcome {
        Done,
        Skipped,
        Abandoned
    };

    // `context`: the module's or form's name, a dot and the procedure's name.
    explicit ErrorGuard(QString context);

    // Runs `statement`; on failure reports it and acts on the answer. A
    // step retried this many times in a row without success gives up and
    // abandons the procedure, whatever the user answers.
    static constexpr int kMaxRetries = 5;
    Outcome step(const std::function<void()> &statement);

    // As step(), for a statement with a result: nullopt unless it succeeded.
    template <class T> std::optional<T> value(const std::function<T()> &statement)
    {
        std::optional<T> result;
        step([&] { result = statement(); });
        return result;
    }

    // For a long command whose steps go over many rows or accounts (an
    // import): once an error other than another workstation's lock has been
    // answered Ignore, a later failing step with such an error is logged and
    // skipped without asking again, so that a full disk or a failing disk is
    // asked about once for the run, not once per row; the command's ending
    // says what was not done. (A lock is asked about as before: each step
    // it stops has waited the busy time-out.)
    void askOnceForTheRun() { m_askOnce = true; }

    // Whether the procedure has been abandoned (by the answer or by the retry bound).
    bool abandoned() const { return m_abandoned; }
    // Whether it was abandoned by the retry bound: a step still failing
    // after its last Retry, the user told that the work was given up.
    bool givenUp() const { return m_givenUp; }
    // Whether the window whose procedure this is should close: it was
    // abandoned at an error other than another workstation's lock. A step
    // stopped by a lock had what it wrote rolled back and left the window as
    // it was, so abandoning it keeps the window and what was typed in it.
    bool closesWindow() const;
    // Whether any step ended without doing its work, skipped or abandoned (for
    // procedures that record a failure in their result and go on whatever
    // the answer). A step that failed and then succeeded on Retry did its
    // work: it is not counted.
    bool failed() const { return m_failed; }
    const QString &context() const { return m_context; }

private:
    QString m_context;
    bool m_abandoned = false;
    bool m_givenUp = false;
    bool m_failed = false;
    int m_abandonedAt = 0; // the number of the error the procedure was abandoned at
    bool m_askOnce = false;
    bool m_ignored = false; // an error has been answered Ignore
};

// Runs `statement`; a database error that leaves it says `outcome` (what
// became of the work the statement is part of: "The account was saved...",
// "The transaction was not saved.") in place of what the statement alone
// can tell ("Nothing was saved." of a write, "The list could not be read."
// of a read). Any other exception leaves as it is.
void SayingOutcome(const QString &outcome, const std::function<void()> &statement);
// The same for an error caught already: `error` saying `outcome`.
DbError WithOutcome(const DbError &error, const QString &outcome);

// Runs an event or command handler and catches whatever escapes it at this
// boundary: the error is reported (and logged) under `context` instead of
// ending the program. A handler after which nothing of it is stored in the
// club (another workstation's lock, a full or failing disk: what it was
// writing was rolled back) runs again whole on Retry, a bounded number of
// times; one a write of which had landed before is not (running it again
// would store that twice: the box then says what was saved stays saved, and
// asks nothing). Returns whether the handler finished without an error.
bool RunHandler(const QString &context, const std::function<void()> &handler);

} // namespace zt
