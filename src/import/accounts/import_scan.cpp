#include "import/accounts/import_scan.h"

#include "core/error_guard.h"
#include "core/error_state.h"
#include "interchange/read/athlete_matcher.h"
#include "interchange/read/interchange_context.h"
#include "interchange/read/record_loaders.h"
#include "platform/db/case_fold.h"
#include "platform/db/transaction.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace zt {

namespace {

QString columns(const QString &line, int first, int last)
{
    return line.mid(first - 1, last - first + 1).leftJustified(last - first + 1, QLatin1Char(' '));
}

struct FileAthlete
{
    QString sex, last, first, initial, regId;
};

FileAthlete readD1(const QString &line, bool track)
{
    if (track)
        return {columns(line, 3, 3), columns(line, 9, 23) + columns(line, 99, 103),
                columns(line, 24, 35) + columns(line, 104, 111), columns(line, 36, 36), columns(line, 37, 48)};
    return {columns(line, 3, 3), columns(line, 9, 28), columns(line, 29, 48), columns(line, 69, 69),
            columns(line, 70, 83)};
}

// The scan's writes land in batches. On a club opened by this workstation
// alone one transaction holds up to ten thousand athletes or two seconds of
// work, whichever ends first. Every commit waits for the disk and writes
// each page its batch changed; the accounts of a roster lie all over their
// table and the key indexes, so every batch changes most of their pages, and
// few large batches write them about once where many small ones write them
// again and again. The age is looked at after each athlete, so a crash loses
// no more than about the last two seconds of work, the user's answers to the
// account choice included. Every athlete's writes
// land whole inside the batch (the writers undo an athlete's earlier writes
// when a later one fails), so an athlete whose update fails is undone alone,
// and a crash loses only the open batch, each of its athletes whole. On a
// shared club a batch is held for at most a fifth of a second, so another
// workstation waits no longer than that for its own writes, and it is
// committed before the account choice asks the user: no lock is held while
// the user decides. A choice answered without asking adds its athlete
// inside the batch on a shared club too.
class WriteBatch
{
public:
    WriteBatch(db::Database &club, qsizetype maxAthletes)
        : m_club(club),
          m_alone(club.mode() == db::OpenMode::Exclusive),
          m_maxAthletes(std::max<qsizetype>(1, maxAthletes)),
          m_maxAgeMs(m_alone ? kAloneMilliseconds : kSharedMilliseconds)
    { }
    ~WriteBatch()
    {
        // Left by an error: what was written stays written.
        try {
            commit();
        } catch (...) {
        }
    }

    // Before a write: opens a batch unless one is open.
    void open()
    {
        if (m_tx)
            return;
        m_tx = std::make_unique<db::Transaction>(m_club);
        m_age.start();
        m_athletes = 0;
    }
    // After an athlete: commits when the batch is full or old enough.
    void athleteDone()
    {
        if (m_tx && (++m_athletes >= m_maxAthletes || m_age.elapsed() >= m_maxAgeMs))
            commit();
    }
    // Before an athlete is looked at: a batch held long enough (through a
    // run of skipped athletes) is committed.
    void lapse()
    {
        if (m_tx && m_age.elapsed() >= m_maxAgeMs)
            commit();
    }
    // Before the account choice: alone on the club, or answered without
    // asking, its writes join the batch; on a shared club the batch is let
    // go before the user is asked.
    void beforeChoice(bool asksUser)
    {
        if (m_alone || !asksUser)
            open();
        else
            commit();
    }
    // After a statement failed: a batch the engine rolled back whole with
    // it (a full disk or a failing one may end the transaction, not only
    // the statement) was not stored, as if its commit had failed.
    void afterFailure()
    {
        if (letGoIfRolledBack())
            m_lost = true;
    }
    // Before an error is reported: on a shared club what the batch holds
    // is committed (the failed athlete's own writes are undone by then), so
    // no lock is held while the error box waits for the user.
    void beforeReport()
    {
        if (!m_alone)
            commit();
    }
    // Before a step: a batch rolled back already, with no error to tell of
    // it (an athlete's writes whose undo failed give up the batch), did not
    // store its athletes.
    void checkDropped()
    {
        if (letGoIfRolledBack())
            m_dropped = true;
    }
    void commit()
    {
        checkDropped();
        std::unique_ptr<db::Transaction> tx = std::move(m_tx);
        if (!tx)
            return;
        try {
            tx->commit();
            ++m_landed;
        } catch (...) {
            // A commit that fails (kept waiting by another workstation's
            // read, a full disk) rolls the batch back: its athletes were not
            // stored.
            m_lost = true;
            throw;
        }
    }
    bool isOpen() const { return m_tx != nullptr; }
    // Rolls back what the open batch holds.
    void drop() { m_tx.reset(); }
    // Whether a batch was rolled back by a failure since the last call
    // (its work may be done again on Retry).
    bool lost() const { return m_lost; }
    bool takeLost() { return std::exchange(m_lost, false); }
    // Whether a batch was found rolled back at its commit since the last
    // call (nothing failed that could be retried).
    bool takeDropped() { return std::exchange(m_dropped, false); }
    // How many batches have landed.
    qint64 landed() const { return m_landed; }

private:
    // Lets the open batch go when the engine has rolled its transaction
    // back already; says whether it had.
    bool letGoIfRolledBack()
    {
        if (!m_tx || m_club.inTransaction())
            return false;
        m_tx.reset();
        return true;
    }

    static constexpr qint64 kAloneMilliseconds = 2000;
    static constexpr qint64 kSharedMilliseconds = 200;
    db::Database &m_club;
    const bool m_alone;
    const qsizetype m_maxAthletes;
    const qint64 m_maxAgeMs;
    std::unique_ptr<db::Transaction> m_tx;
    QElapsedTimer m_age;
    qsizetype m_athletes = 0;
    bool m_lost = false;
    bool m_dropped = false;
    qint64 m_landed = 0;
};

// A batch whose commit failed and rolled back, answered Retry: its athletes
// are scanned again from the first one.
struct RedoBatch
{ };

// A batch whose commit kept failing through as many Retries as a step is
// given: the scan stops there.
struct GiveUpScan
{ };

// What an error box of the scan adds once athletes have been stored: they
// stay stored, and the athletes after them wait.
DbError storedBefore(const DbError &error, const ImportScanResult &stored)
{
    if (stored.updated == 0 && stored.added == 0)
        return error;
    return WithOutcome(error,
                       QStringLiteral("%1 athletes were updated and %2 added before this, and that stays "
                                      "saved; the athletes after them have not been imported yet.")
                           .arg(stored.updated)
                           .arg(stored.added));
}

} // namespace

ImportScanResult RunAccountImportScan(db::Database &club, const ImportScanInput &input, const AccountChooser &choose,
                                      const Progress &progress)
{
    ImportScanResult result;
    const bool track = input.settings.sport != 0;
    const QString team = db::foldCase(input.teamAbbr.trimmed());
    ImportSettings settings = input.settings;
    settings.saveCustom = false;
    InterchangeContext ctx;
    ctx.emptyDate = kImportBlankDate;
    bool inTeam = false;
    bool firstAthlete = true;
    ErrorGuard guard(QStringLiteral("frmImpAccounts.StartScan"));
    guard.askOnceForTheRun();
    WriteBatch batch(club, input.batchAthletes);
    ImportStatements statements(club);
    // Where the open batch began: its first athlete's line and the results
    // before it. A batch that its commit rolled back is scanned again from
    // there on Retry; otherwise its athletes are listed as not stored.
    struct BatchStart
    {
        qsizetype line = 0;
        ImportScanResult result;
        bool firstAthlete = true;
        bool saveCustom = false;
        bool inTeam = false;
    } start;
    bool quit = false;
    // The open batch's athletes, listed as not stored.
    const auto notStored = [&] {
        for (qsizetype r = start.result.rows.size(); r < result.rows.size(); ++r) {
            QString &action = result.rows[r].action;
            if (action == import_action::Updated) {
                action = import_action::UpdateFailed;
                --result.updated;
                ++result.skipped;
            } else if (action == import_action::Added) {
                action = import_action::AddFailed;
                --result.added;
                ++result.skipped;
            }
        }
    };
    // The rows as listed by the furthest scan of a batch rolled back and
    // scanned again, its athletes as not stored: a scan that stops before it
    // comes to them again lists them still, as a scan stopped at the
    // batch's own failure does.
    QList<ImportResultRow> listedBefore;
    const auto keepListed = [&] {
        QList<ImportResultRow> rows = result.rows;
        rows += listedBefore.mid(rows.size());
        listedBefore = std::move(rows);
    };
    // Ends the results: the athletes listed before and not come to again,
    // and a stop by the retry bound said as such.
    const auto endResult = [&] {
        for (qsizetype r = result.rows.size(); r < listedBefore.size(); ++r) {
            ++result.scanned;
            if (!listedBefore.at(r).action.isEmpty())
                ++result.skipped;
            result.rows << listedBefore.at(r);
        }
        if (guard.givenUp())
            result.abandoned = result.givenUp = true;
    };
    // A batch rolled back by an error is scanned again on Retry, as often
    // in a row as a step is retried; then the scan is given up.
    int redone = 0;
    qint64 redoneAfter = -1; // the batches landed when the batch was last scanned again
    std::optional<DbError> givenUp;
    bool walking = false; // the walk over the file's lines has begun
    const auto lostBatch = [&](ErrorGuard::Outcome outcome) {
        if (givenUp) {
            gErrSource = guard.context();
            ReportError(RunError{givenUp->number(), givenUp->description()}, false);
            givenUp.reset();
            notStored();
            result.abandoned = result.givenUp = true;
            throw GiveUpScan{};
        }
        // A scan that was stopped is not taken up again. Before the walk the
        // batch held no athlete, and the retried step began it again.
        if (outcome == ErrorGuard::Outcome::Done && !walking)
            return;
        if (outcome == ErrorGuard::Outcome::Done && !result.abandoned && !result.cancelled && !quit) {
            if (batch.landed() != redoneAfter) {
                redone = 0;
                redoneAfter = batch.landed();
            }
            ++redone;
            throw RedoBatch{};
        }
        notStored();
    };
    // A guarded step of the scan, which lets the batch go before a failure
    // is reported, and whose box counts the athletes stored before it.
    const auto step = [&](const std::function<void()> &statement) {
        batch.checkDropped();
        if (batch.takeDropped())
            notStored();
        const ErrorGuard::Outcome outcome = guard.step([&] {
            try {
                try {
                    statement();
                } catch (...) {
                    batch.afterFailure();
                    batch.beforeReport();
                    throw;
                }
            } catch (const DbError &e) {
                if (batch.lost() && redone >= ErrorGuard::kMaxRetries && batch.landed() == redoneAfter) {
                    // Failed again after the last Retry it is given: not asked again.
                    givenUp = e;
                    return;
                }
                throw storedBefore(e, batch.isOpen() || batch.lost() ? start.result : result);
            }
        });
        if (batch.takeDropped())
            notStored();
        if (batch.takeLost())
            lostBatch(outcome);
        return outcome;
    };
    auto finish = [&] {
        if (guard.abandoned()) {
            // What the open batch holds lands still, if it can.
            try {
                batch.commit();
            } catch (...) {
            }
            if (batch.takeLost() || batch.takeDropped())
                notStored();
            endResult();
            return result;
        }
        if (step([&] { batch.commit(); }) == ErrorGuard::Outcome::Abandoned)
            result.abandoned = true;
        endResult();
        return result;
    };
    std::optional<AthleteMatcher> matcher;
    if (step([&] {
            batch.open();
            matcher.emplace(club);
        })
        == ErrorGuard::Outcome::Abandoned) {
        result.abandoned = true;
        return finish();
    }

    const QStringList &lines = input.lines;
    const qsizetype total = lines.size();
    qsizetype from = 0;
    walking = true;
    for (;;) {
        try {
            for (qsizetype i = from; i < total; ++i) {
                if (!progress.step(i, total)) {
                    result.cancelled = true;
                    break;
                }
                const QString &line = lines.at(i);
                const QStringView code = QStringView(line).left(2);
                if (code == QLatin1String("C1")) {
                    const QString fileTeam = track ? columns(line, 3, 6) : columns(line, 3, 7);
                    inTeam = db::foldCase(fileTeam.trimmed()) == team;
                }
                if (!inTeam || code != QLatin1String("D1"))
                    continue;

                if (step([&] { batch.lapse(); }) == ErrorGuard::Outcome::Abandoned) {
                    result.abandoned = true;
                    return finish();
                }
                if (!batch.isOpen())
                    start = {i, result, firstAthlete, settings.saveCustom, inTeam};
                const FileAthlete a = readD1(line, track);
                ImportResultRow row{a.last.trimmed() + QStringLiteral(", ") + a.first.trimmed() + QLatin1Char(' ')
                                        + a.initial,
                                    {},
                                    db::upperCase(a.last) + db::upperCase(a.first)};
                AthleteMatch match;
                if (step([&] {
                        if (!matcher)
                            matcher.emplace(club);
                        match = matcher->find(a.regId, a.last, a.first, a.initial, a.sex);
                    })
                    == ErrorGuard::Outcome::Abandoned) {
                    result.abandoned = true;
                    return finish();
                }
                const bool matched = match.athNo > 0;

                auto count = [&](const QString &action, qsizetype &counter) {
                    ++result.scanned;
                    ++counter;
                    row.action = action;
                    result.rows << row;
                };
                if (matched && input.option == ImportOption::AddNew) {
                    count(import_action::AlreadyThere, result.skipped);
                } else if (!matched && input.option == ImportOption::UpdateOnly) {
                    count(import_action::UpdateOnly, result.skipped);
                } else {
                    if (track)
                        LoadTdxAthlete(ctx, lines, i);
                    else
                        LoadOb3Athlete(ctx, lines, i);
                    if (firstAthlete) {
                        firstAthlete = false;
                        bool saveCustom = false;
                        const auto outcome = step([&] {
                            batch.open();
                            saveCustom = UpdateCustomPrompts(club, ctx.athlete.CusPrompt1, ctx.athlete.CusPrompt2,
                                                             ctx.athlete.CusPrompt3);
                        });
                        if (outcome == ErrorGuard::Outcome::Abandoned) {
                            result.abandoned = true;
                            return finish();
                        }
                        settings.saveCustom = saveCustom;
                    }
                    if (!matched) {
                        if (step([&] { batch.beforeChoice(input.choiceAsksUser); }) == ErrorGuard::Outcome::Abandoned) {
                            result.abandoned = true;
                            return finish();
                        }
                        const ChoiceOutcome choice = choose(ctx.athlete, settings);
                        if (choice == ChoiceOutcome::Quit) {
                            quit = true;
                            break;
                        }
                        if (choice == ChoiceOutcome::Added) {
                            count(import_action::Added, result.added);
                        } else if (choice == ChoiceOutcome::Skipped) {
                            count(import_action::UserSkipped, result.skipped);
                        } else {
                            ++result.scanned;
                            result.rows << ImportResultRow{};
                        }
                    } else {
                        const auto outcome = step([&] {
                            batch.open();
                            UpdateImportedAthlete(club, ctx.athlete, match.familyNo, match.athNo, settings);
                        });
                        if (outcome == ErrorGuard::Outcome::Done)
                            count(import_action::Updated, result.updated);
                        else
                            count(import_action::UpdateFailed, result.skipped);
                        if (outcome == ErrorGuard::Outcome::Abandoned) {
                            result.abandoned = true;
                            return finish();
                        }
                    }
                    if (step([&] { batch.athleteDone(); }) == ErrorGuard::Outcome::Abandoned) {
                        result.abandoned = true;
                        return finish();
                    }
                }

                // On to the next athlete or team line.
                qsizetype j = i + 1;
                while (j < total && !lines.at(j).startsWith(QLatin1String("C1"))
                       && !lines.at(j).startsWith(QLatin1String("D1")))
                    ++j;
                if (j < total)
                    i = j - 1;
            }
            finish();
            break;
        } catch (const GiveUpScan &) {
            break;
        } catch (const RedoBatch &) {
            notStored();
            keepListed();
            batch.drop();
            // The match keys it refreshed may have gone with the batch.
            matcher.reset();
            from = start.line;
            result = start.result;
            firstAthlete = start.firstAthlete;
            settings.saveCustom = start.saveCustom;
            inTeam = start.inTeam;
        }
    }
    endResult();
    progress.step(total, total);
    return result;
}

QString importResultsMessage(const ImportScanResult &result)
{
    QString stopped;
    if (result.givenUp)
        stopped = QStringLiteral("The import was given up after %1 tries: the rest of the file was not imported.")
                      .arg(ErrorGuard::kMaxRetries + 1);
    else if (result.abandoned)
        stopped = QStringLiteral("The import was stopped by an error: the rest of the file was not imported.");
    if (result.scanned == 0 && stopped.isEmpty())
        return QStringLiteral("No athletes found in the import file.");
    if (!stopped.isEmpty())
        stopped += QStringLiteral("\r\r");
    QString text = stopped
        + QStringLiteral("Results of the import:\r\r%1 athletes scanned.\r%2 athletes added.\r%3 athletes "
                         "updated.\r%4 athletes skipped.")
              .arg(result.scanned)
              .arg(result.added)
              .arg(result.updated)
              .arg(result.skipped);
    if (result.scanned > 0)
        text += QStringLiteral("\r\rWould you like to create a report listing the athletes ?");
    return text;
}

QStringList importReportLines(QList<ImportResultRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ImportResultRow &a, const ImportResultRow &b) { return a.sortKey < b.sortKey; });
    QStringList out;
    for (const ImportResultRow &r : rows)
        out << r.name.left(40).leftJustified(40, QLatin1Char(' ')) + QLatin1Char(' ') + r.action;
    return out;
}

} // namespace zt
