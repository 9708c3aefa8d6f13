// A new club database is made whole or not at all: a child process creating
// it is killed at random moments, and whatever is found at the chosen path
// afterwards is either nothing or a complete club with every table and all
// its default rows. ZT_LONG_TESTS=1 runs thousands of trials instead of a
// few dozen; ZT_KILL_SEED=<n> replays one run.
#include "schema/new_database.h"
#include "sys_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <csignal>
#include <ctime>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {
namespace {

// Every table of a club with its count of rows, in creation order.
QStringList summaryOf(db::Database &club)
{
    QStringList out;
    for (const QString &table : club.tableNames())
        out << table + QLatin1Char('=')
                + club.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db::quoteIdent(table)).toString();
    return out;
}

// The mark that makes a file a club database at the open.
bool markedAsClub(db::Database &club)
{
    for (const QString &table : club.tableNames()) {
        if (table.compare(QStringLiteral("FAMILY"), Qt::CaseInsensitive) != 0)
            continue;
        for (const db::FieldDef &field : club.fields(table))
            if (field.name.compare(QStringLiteral("ZT2003"), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

void sleepNanoseconds(qint64 ns)
{
    timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

TEST(NewDatabaseKill, AKilledCreationLeavesNothingOrAWholeClub)
{
    TempDir dir;
    AnsweringPrompter prompter;
    ui::ScopedPrompter scoped(prompter);

    // A complete creation: what a club must hold, and how long making it takes.
    QStringList expected;
    QElapsedTimer timer;
    timer.start();
    {
        std::unique_ptr<db::Database> reference;
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Reference.zdb"), reference));
        expected = summaryOf(*reference);
    }
    qint64 fullNs = std::max<qint64>(timer.nsecsElapsed(), 1000000);
    ASSERT_EQ(expected.size(), 29);

    const bool longRun = qEnvironmentVariableIntValue("ZT_LONG_TESTS") != 0;
    const int trials = longRun ? 2000 : 30;
    const quint32 seed = qEnvironmentVariableIsSet("ZT_KILL_SEED")
        ? quint32(qEnvironmentVariableIntValue("ZT_KILL_SEED"))
        : QRandomGenerator::global()->generate();
    SCOPED_TRACE("ZT_KILL_SEED=" + std::to_string(seed));
    QRandomGenerator random(seed);

    const QString path = dir.file("Club.zdb");
    // A child left alone makes the whole club: the trials below test kills,
    // not a child that cannot work.
    {
        timer.restart();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::unique_ptr<db::Database> made;
            _exit(CreateNewDataDatabase(path, made) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        fullNs = std::max(fullNs, timer.nsecsElapsed());
        db::Database club(path, db::OpenMode::Exclusive);
        ASSERT_EQ(summaryOf(club), expected);
    }
    QFile::remove(path);
    int whole = 0;
    int nothing = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::unique_ptr<db::Database> made;
            _exit(CreateNewDataDatabase(path, made) ? 0 : 1);
        }
        // Anywhere from before the file exists to after the creation ended.
        sleepNanoseconds(qint64(random.bounded(double(fullNs) * 1.2)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        if (!QFileInfo::exists(path)) {
            ++nothing;
            continue;
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        {
            db::Database club(path, db::OpenMode::Exclusive);
            if (markedAsClub(club)) {
                EXPECT_EQ(summaryOf(club), expected);
                ++whole;
            } else {
                ADD_FAILURE() << "a file that is no club database at the chosen path";
            }
        }
        QFile::remove(path);
        if (HasFailure())
            break;
    }
    std::cout << "[ kill test ] " << trials << " trials: " << whole << " whole clubs, " << nothing
              << " with nothing at the path\n";

    // What the killed creations left beside the path goes with the next one.
    std::unique_ptr<db::Database> last;
    ASSERT_TRUE(CreateNewDataDatabase(path, last));
    EXPECT_EQ(summaryOf(*last), expected);
    EXPECT_EQ(QDir(dir.path()).entryList({"Club.zdb*"}, QDir::Files | QDir::Hidden),
              QStringList({"Club.zdb", "Club.zdb.lck"}));
}

} // namespace
} // namespace zt::test
