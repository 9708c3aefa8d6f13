// A standard billing run killed while it posts to every account of a large
// club: afterwards the club holds all of the run or none of it, and every
// balance matches its transactions. ZT_LONG_TESTS=1 runs many more trials.
#include "billing_fixture.h"
#include "platform/db/transaction.h"

#include <csignal>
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

TEST_F(KilledPosting, AllOrNothingWithBalancesThatMatch)
{
    buildLargeClub();
    const QString path = gDBPath;
    const RunInputs in = inputs(PostStyle::Standard);
    const int trials = qEnvironmentVariableIntValue("ZT_LONG_TESTS") != 0 ? 40 : 3;
    gDataDB.reset();
    club = nullptr;
    int landed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        // Kill at a different point of each trial, from the first rows to the last.
        const qint64 killAt = 256 * (1 + (trial * 7) % 23);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                db::Database d(path, db::OpenMode::Shared);
                LoadCodeLists(d);
                const BuiltRun run = BuildRun(d, in, kNow);
                PostRun(d, in, run, QDate(2024, 9, 2), Progress([killAt](const Progress::State &s) {
                            if (s.done >= killAt)
                                ::kill(::getpid(), SIGKILL);
                            return true;
                        }));
            } catch (...) {
            }
            ::_exit(3); // not reached when the kill lands
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";

        db::Database d(path, db::OpenMode::Exclusive);
        const qint64 posted = d.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong();
        EXPECT_TRUE(posted == 0 || posted == 2 * kAccounts) << posted << " transactions landed";
        if (posted != 0)
            ++landed;
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Family f WHERE COALESCE(f.curbal_1, 0) <> "
                           "(SELECT COALESCE(SUM(debit_amount), 0) FROM \"Transaction\" t "
                           "WHERE t.family_no = f.family_no)")
                      .toLongLong(),
                  0);
        // The ticks stay, whether the posting landed or not.
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toLongLong(), kAccounts);
        EXPECT_EQ(d.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }
    EXPECT_EQ(landed, 0) << "every kill came before the commit";
}

} // namespace
