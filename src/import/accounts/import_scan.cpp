#include "import/accounts/import_scan.h"

#include "core/error_guard.h"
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
    explicit WriteBatch(db::Database &club)
        : m_club(club),
          m_alone(club.mode() == db::OpenMode::Exclusive),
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
        if (m_tx && (++m_athletes >= kAthletes || m_age.elapsed() >= m_maxAgeMs))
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
    // Before an error is reported: on a shared club what the batch holds
    // is committed (the failed athlete's own writes are undone by then), so
    // no lock is held while the error box waits for the user.
    void beforeReport()
    {
        if (!m_alone)
            commit();
    }
    void commit()
    {
        std::unique_ptr<db::Transaction> tx = std::move(m_tx);
        // A failure the engine answered by rolling the whole transaction back
        // leaves nothing to commit.
        if (!tx || !m_club.inTransaction())
            return;
        try {
            tx->commit();
        } catch (...) {
            // A commit that fails (kept waiting by another workstation's
            // read, say) rolls the batch back: its athletes were not stored.
            m_lost = true;
            throw;
        }
    }
    bool isOpen() const { return m_tx != nullptr; }
    // Rolls back what the open batch holds.
    void drop() { m_tx.reset(); }
    // Whether a batch was rolled back by its commit since the last call.
    bool takeLost() { return std::exchange(m_lost, false); }

private:
    static constexpr int kAthletes = 10000;
    static constexpr qint64 kAloneMilliseconds = 2000;
    static constexpr qint64 kSharedMilliseconds = 200;
    db::Database &m_club;
    const bool m_alone;
    const qint64 m_maxAgeMs;
    std::unique_ptr<db::Transaction> m_tx;
    QElapsedTimer m_age;
    int m_athletes = 0;
    bool m_lost = false;
};

// A batch whose commit failed and rolled back, answered Retry: its athletes
// are scanned again from the first one.
struct RedoBatch
{ };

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
    WriteBatch batch(club);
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
    const auto lostBatch = [&](ErrorGuard::Outcome outcome) {
        // A scan that was stopped is not taken up again.
        if (outcome == ErrorGuard::Outcome::Done && !result.abandoned && !result.cancelled && !quit)
            throw RedoBatch{};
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
    // A guarded step of the scan, which lets the batch go before a failure
    // is reported.
    const auto step = [&](const std::function<void()> &statement) {
        const ErrorGuard::Outcome outcome = guard.step([&] {
            try {
                statement();
            } catch (...) {
                batch.beforeReport();
                throw;
            }
        });
        if (batch.takeLost())
            lostBatch(outcome);
        return outcome;
    };
    auto finish = [&] {
        if (step([&] { batch.commit(); }) == ErrorGuard::Outcome::Abandoned)
            result.abandoned = true;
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
        } catch (const RedoBatch &) {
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
    progress.step(total, total);
    return result;
}

QString importResultsMessage(const ImportScanResult &result)
{
    if (result.scanned == 0)
        return QStringLiteral("No athletes found in the import file.");
    return QStringLiteral("Results of the import:\r\r%1 athletes scanned.\r%2 athletes added.\r%3 athletes "
                          "updated.\r%4 athletes skipped.\r\rWould you like to create a report listing the athletes ?")
        .arg(result.scanned)
        .arg(result.added)
        .arg(result.updated)
        .arg(result.skipped);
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
