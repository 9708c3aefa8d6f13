#include "core/error_guard.h"

#include "core/connections.h"
#include "core/error_state.h"
#include "core/event_loop_errors.h"
#include "platform/db/db_error.h"
#include "platform/db/landed_writes.h"
#include "platform/prompt/scripted_prompter.h"

#include <QRegularExpression>

namespace zt {

namespace {

// A lock's description without what the statement it stopped did not do
// ("Nothing was saved.", "The list could not be read."), for a caller that
// says what became of the whole work.
QString withoutWhatWasNotDone(QString description)
{
    for (const QLatin1String said :
         {QLatin1String(" Nothing was saved."), QLatin1String(" The list could not be read.")})
        if (description.endsWith(said))
            description.chop(said.size());
    return description;
}

// Whether a description says already what became of the work ("Nothing was
// saved.", "Nothing was changed.", "No charge was posted.", "The list could
// not be read.", what was saved and what was not).
bool saysWhatBecameOfTheWork(const QString &description)
{
    for (const char *said : {"saved", "could not be read", "Nothing was", "not done", "was not", "were not"})
        if (description.contains(QLatin1String(said)))
            return true;
    // A command's own outcome of the form "No transaction was deleted.".
    static const QRegularExpression noneWas(QStringLiteral("\\bNo \\w+ (was|were) \\w+"));
    return noneWas.match(description).hasMatch();
}

// An error of the disk under the club: a write that ran out of room or that
// the disk failed.
bool isDiskError(int number)
{
    return number == dberr::DiskFull || number == dberr::DiskIo;
}

// `description` with `outcome` as a sentence of its own after it ("Disk
// full" has no full stop of its own).
QString withSentence(QString description, const QString &outcome)
{
    if (!description.isEmpty() && !description.endsWith(QLatin1Char('.')))
        description += QLatin1Char('.');
    return description + QLatin1Char(' ') + outcome;
}

// The description of an error that stopped work after which nothing is
// stored in the club: a full or failing disk's says so, as a lock's does.
// (The engine rolls back the statement, or the whole transaction, that met
// a full or failing disk; the rest of a transaction it stopped is rolled
// back as the transaction is let go, and the count of what landed tells
// that nothing did.)
QString sayingNothingSaved(const RunError &error)
{
    if ((error.number == dberr::Locked || isDiskError(error.number)) && !saysWhatBecameOfTheWork(error.description))
        return withSentence(error.description, QStringLiteral("Nothing was saved."));
    return error.description;
}

// What the user is told when a step is still failing after the last Retry.
// A step stopped by another workstation's lock or by the disk, after which
// nothing is stored, had its write rolled back (or read nothing), which the
// description says unless it says already what was saved; any other step
// may have ended part way, so only the work given up is named.
QString givenUpText(const RunError &error)
{
    const QString description = error.number == dberr::Locked ? sayingNothingSaved(error) : error.description;
    const QString said = gErrSource.isEmpty() ? description : gErrSource + QStringLiteral(": ") + description;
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
        const qint64 storedBefore = ClubStoresSoFar();
        try {
            statement();
            return Outcome::Done;
        } catch (const ui::UnscriptedPrompt &) {
            throw; // a test's script ran out: let the test fail, not the reporter answer
        } catch (...) {
            error = runErrorOf(std::current_exception());
        }
        gErrSource = m_context;
        // A full or failing disk that stopped the step before anything of the
        // user's event landed: its box says that nothing was saved, as a
        // lock's does. (Once something has landed the command's own message
        // says what it was.)
        if (isDiskError(error.number) && ClubStoresSoFar() == storedBefore && !StoredSinceEventBegan())
            error.description = sayingNothingSaved(error);
        if (m_askOnce && m_ignored && error.number != dberr::Locked) {
            // Asked already in this run and answered Ignore: skipped, logged.
            ReportError(error, false);
            gErrAnswer = kErrGoOn;
            m_failed = true;
            return Outcome::Skipped;
        }
        // A read kept out after this event's save has landed: the box says
        // the save stays, not only that the list could not be read.
        if (error.number == dberr::Locked && error.description.endsWith(QLatin1String(" The list could not be read."))
            && StoredSinceEventBegan())
            error.description = withoutWhatWasNotDone(error.description)
                + QStringLiteral(" What was saved stays saved; the list could not be read.");
        if (retries >= kMaxRetries) {
            // Still failing after the bound: log it, tell the user once that
            // the work was given up, and leave the procedure.
            ReportError(error, false);
            ui::msgBox(givenUpText(error), ui::Buttons::Ok, ui::Icon::Exclamation);
            gErrAnswer = kErrAbandon;
            m_abandoned = m_failed = m_givenUp = true;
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
        default:
            m_failed = true;
            m_ignored = m_ignored || error.number != dberr::Locked;
            return Outcome::Skipped;
        }
    }
}

bool ErrorGuard::closesWindow() const
{
    return m_abandoned && m_abandonedAt != dberr::Locked;
}

namespace {

// What the box says of a handler that an error stopped after part of its
// work had landed: that part stays, and the handler is not run again (it
// would store that part twice).
QString storedBeforeText(const RunError &error)
{
    const QString description = withoutWhatWasNotDone(error.description);
    return (gErrSource.isEmpty() ? description : gErrSource + QStringLiteral(": ") + description)
        + QStringLiteral("\n\nWhat was saved before this error stays saved; the rest of the work was not done. "
                         "It is not run again, so that nothing is saved twice.");
}

// What the box says of an event that an error stopped and that cannot be
// run again from here (the release that it was does nothing when delivered
// again): it was not done, and the user gives it again once the cause is
// gone.
QString notRepeatableText(const RunError &error)
{
    const QString description = sayingNothingSaved(error);
    const QString again = error.number == dberr::Locked
        ? QStringLiteral("Do it again once the other workstation is done.")
        : error.number == dberr::DiskFull ? QStringLiteral("Do it again once there is room on the disk.")
                                          : QStringLiteral("Do it again once the cause of the error is put right.");
    return (gErrSource.isEmpty() ? description : gErrSource + QStringLiteral(": ") + description)
        + QStringLiteral("\n\nIt was not done. ") + again;
}

// The answer to an error that stopped a whole handler or event (reported
// under gErrSource): whether to run it again. Nothing of it landed in the
// club unless `stored`: what it was writing when it stopped was rolled back
// (another workstation's lock, a full or failing disk: the engine rolls
// back what met it, and a transaction left by the error is rolled back as
// it is let go), so Retry runs it again whole, while it has tries left and
// running it again repeats it (`repeatable`). Where part of it landed, or
// it cannot be repeated, Retry is not offered and the box says what became
// of the work.
bool runAgain(RunError error, bool repeated, bool stored, bool last, bool repeatable = true)
{
    if (stored) {
        ReportError(error, false);
        ui::msgBox(storedBeforeText(error), ui::Buttons::Ok, ui::Icon::Exclamation);
        gErrAnswer = kErrGoOn;
        return false;
    }
    if (!repeatable) {
        ReportError(error, false);
        ui::msgBox(notRepeatableText(error), ui::Buttons::Ok, ui::Icon::Exclamation);
        gErrAnswer = kErrGoOn;
        return false;
    }
    error.description = sayingNothingSaved(error);
    gErrAnswer = ReportError(error, true, repeated);
    if (gErrAnswer != kErrRetry)
        return false;
    if (last) {
        // Retry answered once more than the bound: say that the work was given up.
        ui::msgBox(givenUpText(error), ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    return true;
}

} // namespace

DbError WithOutcome(const DbError &error, const QString &outcome)
{
    // A description without a full stop of its own ("Disk full") ends its
    // sentence before the outcome's.
    QString description = withoutWhatWasNotDone(error.description());
    if (!description.isEmpty() && !description.endsWith(QLatin1Char('.')))
        description += QLatin1Char('.');
    return DbError(error.number(), description + QLatin1Char(' ') + outcome);
}

void SayingOutcome(const QString &outcome, const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const DbError &e) {
        throw WithOutcome(e, outcome);
    }
}

bool RunHandler(const QString &context, const std::function<void()> &handler)
{
    const qint64 storedBefore = ClubStoresSoFar();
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
        // Retry runs the handler again whole, unless a write of it landed.
        if (!runAgain(error, retries > 0, ClubStoresSoFar() != storedBefore, retries >= ErrorGuard::kMaxRetries))
            return false;
    }
}

bool ReportEscapedError(const QString &context, const std::exception_ptr &error, bool repeated, bool stored, bool last,
                        bool repeatable)
{
    gErrSource = context;
    return runAgain(runErrorOf(error), repeated, stored, last, repeatable);
}

namespace {
qint64 g_storedAtEventStart = 0;
} // namespace

void NoteEventBegins()
{
    g_storedAtEventStart = ClubStoresSoFar();
    gErrorState.lockAnswered = false;
    gErrorState.upgradeLeftSaid = false;
    if (gDataDB)
        gDataDB->setReadsWait(true);
}

bool StoredSinceEventBegan()
{
    return ClubStoresSoFar() != g_storedAtEventStart;
}

qint64 ClubStoresSoFar()
{
    // Another club opened since the last reading moves the count as well.
    static const db::Database *club = nullptr;
    static qint64 before = 0;
    static qint64 landed = 0;
    const db::Database *now = gDataDB.get();
    if (now != club) {
        before += landed + 1;
        landed = 0;
        club = now;
    }
    if (now)
        landed = db::WritesLanded(*now);
    return before + landed;
}

} // namespace zt
