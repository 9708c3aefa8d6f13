// A standard billing run of every account of a large club killed at a random
// moment: afterwards the club holds all of the run or none of it, and every
// balance matches its transactions. ZT_LONG_TESTS=1 runs many more trials.
#include "billing_fixture.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "platform/db/transaction.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zt;
using namespace zt::billing;
using namespace zt::test;

namespace {

constexpr int kAccounts = 3000; // two athletes each: 6000 lines

class KilledPosting : public BillingFixture
{
protected:
    void buildLargeClub()
    {
        db::Transaction tx(*club);
        groupFees("AG", " ", {"100", "80"});
        db::Statement family(*club,
                             "INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, IsSelected_1) "
                             "VALUES (?, ?, 'Pat', 1)");
        db::Statement athlete(*club,
                              "INSERT INTO athletezt (family_no, last_name, first_name, birth_date, pay_code, "
                              "group_abbr) VALUES (?, ?, ?, ?, 'STD', 'AG')");
        for (int i = 1; i <= kAccounts; ++i) {
            const QString last = QStringLiteral("Name%1").arg(i % 97, 2, 10, QChar('0'));
            family.bindAll({i, last});
            family.execute();
            const qint64 f = club->lastInsertRowId();
            for (int a = 0; a < 2; ++a) {
                athlete.bindAll({f, last, QStringLiteral("Kid%1").arg(a), QDate(2010 + a, 5, 1)});
                athlete.execute();
            }
        }
        tx.commit();
    }
};

// Each trial starts from the unposted club and kills the run at another
// moment of its whole length, from the open to after the commit: the club
// then holds none of the run or all of it, with balances and ticks to match.
TEST_F(KilledPosting, AllOrNothingWithBalancesThatMatch)
{
    buildLargeClub();
    const QString path = gDBPath;
    const QString pristine = path + QStringLiteral(".pristine");
    const RunInputs in = inputs(PostStyle::Standard);
    const int trials = qEnvironmentVariableIntValue("ZT_LONG_TESTS") != 0 ? 40 : 6;
    gDataDB.reset();
    club = nullptr;
    ASSERT_TRUE(QFile::copy(path, pristine));

    // Runs the posting in a child killed after `killAfterUs` (never when
    // negative); whether the kill landed before the child ended.
    const auto run = [&](qint64 killAfterUs) {
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(pristine, path));
        const pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            try {
                db::Database d(path, db::OpenMode::Shared);
                LoadCodeLists(d);
                const BuiltRun built = BuildRun(d, in, kNow);
                PostRun(d, in, built, QDate(2024, 9, 2), {});
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        if (killAfterUs >= 0) {
            ::usleep(useconds_t(killAfterUs));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        return WIFSIGNALED(status);
    };
    // Outcomes: 0 nothing posted, 1 everything posted; balances and ticks match either way.
    const auto check = [&](const std::string &what) {
        db::Database d(path, db::OpenMode::Exclusive);
        EXPECT_EQ(d.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok")) << what;
        const qint64 posted = d.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong();
        EXPECT_TRUE(posted == 0 || posted == 2 * kAccounts) << what << ": " << posted << " transactions landed";
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Family f WHERE COALESCE(f.curbal_1, 0) <> "
                           "(SELECT COALESCE(SUM(debit_amount), 0) FROM \"Transaction\" t "
                           "WHERE t.family_no = f.family_no)")
                      .toLongLong(),
                  0)
            << what;
        // The ticks stay, whether the posting landed or not.
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toLongLong(), kAccounts) << what;
        return posted != 0;
    };

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(run(-1));
    const qint64 wholeUs = timer.nsecsElapsed() / 1000;
    EXPECT_TRUE(check("a run left to finish"));

    // Evenly over the whole run and a little past it (the commit is its
    // last part), each moment shifted by a random part of its step.
    std::mt19937 random(std::random_device{}());
    int killed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const double step = 1.2 / trials;
        const double at = step * (trial + std::uniform_real_distribution<double>(0, 1)(random));
        const qint64 us = qint64(at * double(wholeUs));
        if (run(us))
            ++killed;
        check("killed after " + std::to_string(us / 1000) + " ms of " + std::to_string(wholeUs / 1000));
    }
    EXPECT_GT(killed, 0) << "no trial was killed before its run ended";
    QFile::remove(pristine);
}

} // namespace
