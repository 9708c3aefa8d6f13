// A transfer save and an account deletion each land whole or not at all: a
// child process running one is killed at random moments, and the books found
// afterwards are consistent (splits add up, mirrors paired, balances equal
// the register) and show either the state before or the state after.
// ZT_LONG_TESTS=1 runs thousands of trials; ZT_KILL_SEED=<n> replays a run.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "core/connections.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <csignal>
#include <ctime>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {
namespace {

using namespace checkbook;

void sleepNanoseconds(qint64 ns)
{
    timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

class BooksKillTest : public BooksFixture
{
protected:
    // Three accounts with a few hundred rows each, transfers between them.
    void buildBooks()
    {
        checking = CreateAccount(*club, "Checking", "B", {2025, 1, 1}, M(5000));
        savings = CreateAccount(*club, "Savings", "A", {2025, 1, 1}, M(100));
        card = CreateAccount(*club, "Card", "L", {2025, 1, 1}, M(0));
        gLoadInvSubArray(*club);
        for (int i = 0; i < 150; ++i) {
            const QDate d = QDate(2025, 1, 2).addDays(i);
            save(checking, d, "Rent", 10 + i % 7, 0, splits({{13, 5}, {-savings, 3}}));
            save(savings, d, "Card", 4, 0, splits({{-card, 4}}));
            save(card, d, "Shop", 0, 6, splits({{12, 6}}));
        }
        parent = save(checking, {2025, 3, 1}, "Big move", 90, 0, splits({{-savings, 30}, {-card, 30}, {12, 30}}));
    }

    QStringList state()
    {
        QStringList out;
        for (const char *sql : {"SELECT COUNT(*) FROM ChkTrans", "SELECT COUNT(*) FROM ChkSplitTran",
                                "SELECT COUNT(*) FROM ChkAccount", "SELECT group_concat(cur_balance) FROM ChkAccount",
                                "SELECT COALESCE(SUM(debit_amount),0) FROM ChkTrans WHERE acct_no = 1"})
            out << club->scalar(sql).toString();
        return out;
    }

    // Runs `work` in children killed at random moments; each trial starts from the same books.
    void killTrials(const std::function<void(db::Database &)> &work)
    {
        buildBooks();
        const QStringList before = state();
        const QString path = dir.file("Club.zdb");
        const QString pristine = dir.file("Pristine.zdb");
        gDataDB.reset();
        ASSERT_TRUE(QFile::copy(path, pristine));

        auto runChild = [&]() {
            const pid_t child = fork();
            if (child == 0) {
                try {
                    db::Database books(path, db::OpenMode::Exclusive);
                    work(books);
                } catch (...) {
                    _exit(1);
                }
                _exit(0);
            }
            return child;
        };
        auto reopen = [&]() {
            gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Exclusive);
            club = gDataDB.get();
        };
        // A child left alone finishes; that gives the state after and the time it takes.
        QElapsedTimer timer;
        timer.start();
        const pid_t whole = runChild();
        ASSERT_GT(whole, 0);
        int status = 0;
        waitpid(whole, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const qint64 fullNs = std::max<qint64>(timer.nsecsElapsed(), 1000000);
        reopen();
        const QStringList after = state();
        ASSERT_NE(after, before);
        EXPECT_EQ(BooksFaults(*club), QStringList());
        gDataDB.reset();

        const bool longRun = qEnvironmentVariableIntValue("ZT_LONG_TESTS") != 0;
        const int trials = longRun ? 1000 : 20;
        const quint32 seed = qEnvironmentVariableIsSet("ZT_KILL_SEED")
            ? quint32(qEnvironmentVariableIntValue("ZT_KILL_SEED"))
            : QRandomGenerator::global()->generate();
        SCOPED_TRACE("ZT_KILL_SEED=" + std::to_string(seed));
        QRandomGenerator random(seed);
        int done = 0, undone = 0;
        for (int trial = 0; trial < trials && !HasFailure(); ++trial) {
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(pristine, path));
            const pid_t child = runChild();
            ASSERT_GT(child, 0);
            sleepNanoseconds(qint64(random.bounded(double(fullNs) * 1.2)));
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            reopen();
            SCOPED_TRACE("trial " + std::to_string(trial));
            EXPECT_EQ(BooksFaults(*club), QStringList());
            const QStringList now = state();
            if (now == before)
                ++undone;
            else if (now == after)
                ++done;
            else
                ADD_FAILURE() << "a half-done change: " << now.join(',').toStdString();
            gDataDB.reset();
        }
        std::cout << "[ kill test ] " << trials << " trials: " << done << " done, " << undone << " not begun\n";
    }

    qint32 checking = 0, savings = 0, card = 0, parent = 0;
};

TEST_F(BooksKillTest, AKilledTransferSaveLeavesConsistentBooks)
{
    killTrials([this](db::Database &books) {
        TransInput in;
        in.acctNo = checking;
        in.key = parent;
        in.date = {2025, 1, 1}; // moves to the start: every balance of three accounts changes
        in.payee = "Big move";
        in.paymentText = "95.00";
        in.oldPayment = M(90);
        in.oldStatus = " ";
        in.splits = splits({{-savings, 40}, {-card, 25}, {12, 30}});
        in.previous = splits({{-savings, 30}, {-card, 30}, {12, 30}});
        SaveTrans(books, in, true);
    });
}

TEST_F(BooksKillTest, AKilledAccountDeletionLeavesConsistentBooks)
{
    killTrials([this](db::Database &books) { DeleteAccount(books, savings); });
}

} // namespace
} // namespace zt::test
