// The spacing of the tries of whatever another connection's lock keeps
// out: a small random spread of a few milliseconds that never falls into
// step with a workstation committing one thing after another, a ceiling
// it never grows past, and the waits a thread begins, of every kind,
// counted for the checks that a paint never waits.
#include "db_fixtures.h"
#include "platform/db/background_work.h"
#include "platform/db/database.h"
#include "platform/db/lock_pauses.h"
#include "platform/db/lock_retry.h"
#include "platform/db/table_schema.h"
#include "support/test_support.h"

#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace zt;
using namespace zt::db;
using namespace std::chrono_literals;

namespace {

TEST(LockRetry, TriesComeAFewMillisecondsApartSpreadAndNeverPastTheCeiling)
{
    for (const std::uint32_t seed : {1u, 7u, 12345u, 4000000000u}) {
        LockRetry retry(seed);
        std::set<long long> drawn;
        for (int i = 0; i < LockRetry::kLongHeldTries; ++i) {
            const LockRetry::Wait w = retry.next();
            ASSERT_GE(w, LockRetry::kLeast) << "try " << i;
            ASSERT_LE(w, LockRetry::kMost) << "try " << i;
            drawn.insert(w.count());
        }
        // Spread: no steady pace that a periodic committer could keep step with.
        EXPECT_GT(drawn.size(), 100u) << "seed " << seed;
        // Kept out for long: further apart, never past the ceiling.
        for (int i = 0; i < 5000; ++i) {
            const LockRetry::Wait w = retry.next();
            ASSERT_GE(w, LockRetry::kLongHeldLeast);
            ASSERT_LE(w, LockRetry::kCeiling);
        }
        EXPECT_EQ(retry.tries(), LockRetry::kLongHeldTries + 5000);
        // A try that got in starts the spacing over.
        retry.reset();
        EXPECT_EQ(retry.tries(), 0);
        EXPECT_LE(retry.next(), LockRetry::kMost);
        const int ms = retry.nextMs();
        EXPECT_GE(ms, 1);
        EXPECT_LE(ms, 4);
    }
    // The ceiling stays under what one commit keeps readers out.
    EXPECT_LT(LockRetry::kCeiling, 15ms);
}

// A workstation committing back to back: each commit keeps readers out
// for `hold` ms, one begins every `period` ms. A reader kept out at every
// moment of a commit tries again as the spacing says, and gets in at the
// first try that lands in a gap: within the gap after the commit that
// kept it out, never tries in step with the commits that miss gap after
// gap. The tries are counted on a simulated clock, not on the machine's.
TEST(LockRetry, AReaderKeptOutByBackToBackCommitsGetsInAtTheFirstGap)
{
    struct Committer
    {
        double hold, period;
    };
    const Committer committers[] = {{15, 24}, {20, 24}, {15, 30}, {20, 30}, {18, 25.9}, {20, 25.9}};
    LockRetry retry(99);
    for (const Committer c : committers) {
        int worstTries = 0;
        double worstWait = 0;
        // The reader comes at every moment of a commit, a tenth of a ms apart.
        for (double start = 0.05; start < c.hold; start += 0.1) {
            const auto keptOut = [&c](double t) {
                const double inPeriod = t - c.period * std::floor(t / c.period);
                return inPeriod < c.hold;
            };
            double t = start;
            int tries = 1;
            retry.reset();
            while (keptOut(t)) {
                t += double(retry.next().count()) / 1000.0;
                ++tries;
                ASSERT_LT(tries, 1000) << "never got in, hold " << c.hold << " every " << c.period;
            }
            worstTries = std::max(worstTries, tries);
            worstWait = std::max(worstWait, t - start);
        }
        // In by the end of the gap that follows the commit it met.
        EXPECT_LE(worstWait, c.period - 0.05) << "hold " << c.hold << " every " << c.period;
        EXPECT_LE(worstTries, int(c.hold) + 2) << "hold " << c.hold << " every " << c.period;
    }
}

QString makeClub(const zt::test::TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("club.zdb"));
    Database db = Database::create(path);
    createTable(db, zt::db::test::accountsDef());
    return path;
}

// A read kept out for good still waits the whole busy time-out (the
// spacing changes only how often it tries), and then fails with the lock's
// error; once the lock is let go it reads.
TEST(LockRetry, AReadKeptOutWaitsTheBusyTimeOutInShortTries)
{
    zt::test::TempDir dir;
    const QString path = makeClub(dir);
    Database reader(path, OpenMode::Shared);
    Database other(path, OpenMode::Shared);
    reader.setBusyTimeout(400);
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    const auto started = std::chrono::steady_clock::now();
    const qint64 pausesBefore = reader.lockPauses();
    EXPECT_THROW(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM Family")), DbError);
    const auto waited = std::chrono::steady_clock::now() - started;
    other.execute(QStringLiteral("ROLLBACK"));
    EXPECT_GE(waited, 400ms) << "the busy time-out was cut short";
    EXPECT_GT(reader.lockPauses() - pausesBefore, 1);
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM Family")).toInt(), 0);
}

// A use of a connection lent to a worker is held at the connection's gate:
// that is a wait the thread began, though no lock pause of its own.
TEST(WaitsBegun, AUseHeldAtTheConnectionsGateIsAWaitBegun)
{
    zt::test::TempDir dir;
    Database db(makeClub(dir), OpenMode::Exclusive);
    const long long every = everyWaitBegunOnThisThread();
    const long long pauses = waitsBegunOnThisThread();
    {
        BackgroundWork work(db, [] { std::this_thread::sleep_for(100ms); });
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Family")).toInt(), 0);
        EXPECT_TRUE(work.isFinished());
    }
    EXPECT_EQ(everyWaitBegunOnThisThread() - every, 1);
    EXPECT_EQ(waitsBegunOnThisThread() - pauses, 0);
    // Unlent, a use waits for nothing.
    db.scalar(QStringLiteral("SELECT COUNT(*) FROM Family"));
    EXPECT_EQ(everyWaitBegunOnThisThread() - every, 1);
}

} // namespace
