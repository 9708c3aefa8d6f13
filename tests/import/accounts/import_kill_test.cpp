// A roster import of 10,000 athletes killed part-way, on a shared club
// (athletes committed in short batches, or each one before its account
// choice asks the user) and on a club opened alone (athletes committed in
// larger batches): afterwards every account has its athlete, every athlete
// its account, and no athlete is half written. ZT_LONG_TESTS=1 runs many
// more trials. On a shared club another workstation can write while the
// account choice is asked, and every road stores the same rows.
#include "core/connections.h"
#include "import/accounts/import_scan.h"
#include "import_fixture.h"

#include <QFile>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {
namespace {

constexpr int kAthletes = 10000;

QStringList bigRoster()
{
    QList<RosterAthlete> athletes;
    for (int i = 0; i < kAthletes; ++i) {
        RosterAthlete a{QStringLiteral("Last%1").arg(i % 500, 3, 10, QChar('0')), QStringLiteral("First%1").arg(i)};
        a.contactLast = QStringLiteral("Parent%1").arg(i);
        a.medical = QStringLiteral("Asthma|inhaler");
        athletes << a;
    }
    return ob3Roster(athletes).lines();
}

// Imports `lines` into `club`, adding every new athlete with a new account;
// `onLine` is told of each line. `asksUser`: the account choice stands for
// a dialog that waits for the user.
void importAll(db::Database &club, const QStringList &lines, const Progress &onLine, bool asksUser = true)
{
    ImportScanInput input{lines, QStringLiteral("RIV"), ImportOption::AddAndUpdate,
                          ImportSettings{QStringLiteral("SX"), false, false, 0, QDate(2024, 9, 1)}, asksUser};
    RunAccountImportScan(
        club, input,
        [&club](const ImportAthleteRecord &rec, const ImportSettings &s) {
            NewAthleteChoice c;
            c.facility = QStringLiteral("MAI");
            AddImportedAthlete(club, rec, c, s);
            return ChoiceOutcome::Added;
        },
        onLine);
}

TEST_F(ImportTest, KilledImportLeavesTheClubConsistent)
{
    const QStringList lines = bigRoster();
    const QString path = gDataDB->path();
    gDataDB.reset();
    const int trials = qEnvironmentVariableIntValue("ZT_LONG_TESTS") != 0 ? 30 : 4;
    for (int trial = 0; trial < trials; ++trial) {
        // The trials take turns: shared with a question for every new
        // athlete, alone (the writes land in batches of athletes: killed
        // after the first batches), and shared with the choice answered at
        // once (the adds land in short batches).
        const bool alone = trial % 3 == 1, asked = trial % 3 == 0;
        const qsizetype killAt = alone ? 6000 + qsizetype(trial) * 1777 % 14000 : 400 + qsizetype(trial) * 1777 % 20000;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                db::Database d(path, alone ? db::OpenMode::Exclusive : db::OpenMode::Shared);
                importAll(d, lines, Progress([killAt](const Progress::State &s) {
                              if (s.done >= killAt)
                                  ::kill(::getpid(), SIGKILL);
                              return true;
                          }),
                          asked);
            } catch (...) {
            }
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";

        db::Database d(path, db::OpenMode::Exclusive);
        EXPECT_EQ(d.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        const qint64 athletes = d.scalar("SELECT COUNT(*) FROM athletezt").toLongLong();
        SCOPED_TRACE(QStringLiteral("trial %1 (%2), killed at line %3")
                         .arg(trial)
                         .arg(alone       ? "alone"
                                  : asked ? "shared, asked"
                                          : "shared, batched")
                         .arg(killAt)
                         .toStdString());
        EXPECT_GT(athletes, 0);
        // Each new account with exactly its athlete, numbered without gaps.
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Family f WHERE NOT EXISTS "
                           "(SELECT 1 FROM athletezt a WHERE a.family_no = f.family_no)")
                      .toLongLong(),
                  0);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM athletezt a WHERE NOT EXISTS "
                           "(SELECT 1 FROM Family f WHERE f.family_no = a.family_no)")
                      .toLongLong(),
                  0);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Family").toLongLong(), athletes);
        EXPECT_EQ(d.scalar("SELECT MAX(acct_no) - COUNT(DISTINCT acct_no) FROM Family").toLongLong(), 0);
        // No athlete without the fields written after its name.
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM athletezt WHERE pay_code <> 'STD' OR DoctorName <> 'Dr Who' "
                           "OR MedCondition <> ? OR CusPrompt1 IS NULL",
                           {QStringLiteral("Asthma\r\ninhaler")})
                      .toLongLong(),
                  0);
        // The matcher's keys landed with their athletes.
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM athletezt WHERE last_name_key IS NOT ucase(trim(last_name)) "
                           "OR first_name_key IS NOT ucase(trim(first_name))")
                      .toLongLong(),
                  0);
    }
}

TEST_F(ImportTest, SharedClubIsLeftFreeForOtherWorkstationsWhileTheAccountChoiceIsAsked)
{
    // Known athletes updated first (their writes batched), then new ones asked about.
    QList<RosterAthlete> known;
    for (int i = 0; i < 30; ++i)
        known << RosterAthlete{QStringLiteral("Known%1").arg(i), QStringLiteral("Kid%1").arg(i)};
    importAll(*gDataDB, ob3Roster(known).lines(), {});
    const QString path = gDataDB->path();
    gDataDB.reset();
    for (const db::OpenMode mode : {db::OpenMode::Exclusive, db::OpenMode::Shared}) {
        const bool shared = mode == db::OpenMode::Shared;
        SCOPED_TRACE(shared ? "shared" : "alone");
        QList<RosterAthlete> athletes = known;
        for (int i = 0; i < 3; ++i)
            athletes << RosterAthlete{QStringLiteral("New%1").arg(i), QString::fromLatin1(shared ? "Shared" : "Alone")};
        db::Database club(path, mode);
        ImportScanInput input{ob3Roster(athletes).lines(), QStringLiteral("RIV"), ImportOption::AddAndUpdate,
                              ImportSettings{QStringLiteral("SX"), false, false, 0, QDate(2024, 9, 1)}};
        int asked = 0;
        const ImportScanResult r =
            RunAccountImportScan(club, input, [&](const ImportAthleteRecord &rec, const ImportSettings &s) {
                ++asked;
                if (shared) {
                    // Another workstation, which does not wait, writes while the user decides.
                    db::Database other(path, db::OpenMode::Shared);
                    other.setBusyTimeout(0);
                    EXPECT_NO_THROW(other.execute("UPDATE OPTIONS SET CusPrompt3 = 'other'"));
                }
                NewAthleteChoice c;
                c.facility = QStringLiteral("MAI");
                AddImportedAthlete(club, rec, c, s);
                return ChoiceOutcome::Added;
            });
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(r.updated, 30);
        EXPECT_EQ(r.added, 3);
        EXPECT_FALSE(club.inTransaction());
    }
    db::Database d(path, db::OpenMode::Exclusive);
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM athletezt WHERE last_name LIKE 'New%'").toLongLong(), 6);
    EXPECT_EQ(d.scalar("SELECT CusPrompt3 FROM OPTIONS").toString(), QStringLiteral("other"));
}

// Known athletes updated and new ones added, with their new accounts,
// roster groups and custom fields: the club opened alone, shared with a
// question for every new athlete, and shared with the choice answered at
// once end with the same rows.
TEST_F(ImportTest, EveryRoadStoresTheSameRows)
{
    QList<RosterAthlete> known;
    for (int i = 0; i < 20; ++i)
        known << RosterAthlete{QStringLiteral("Known%1").arg(i), QStringLiteral("Kid%1").arg(i)};
    importAll(*gDataDB, ob3Roster(known).lines(), {});
    QList<RosterAthlete> athletes;
    for (int i = 0; i < 60; ++i) {
        RosterAthlete a = i % 3 == 0 ? known.at(i / 3) : RosterAthlete{QStringLiteral("New%1").arg(i % 7), "Kid"};
        if (i % 3 != 0)
            a.first += QString::number(i);
        a.contactLast = QStringLiteral("Parent%1").arg(i);
        a.city = QStringLiteral("Town%1").arg(i % 4);
        a.medical = i % 5 == 0 ? QStringLiteral("Asthma|inhaler") : QString();
        a.sxGroup = QStringLiteral("G%1").arg(i % 4);
        a.prompt1 = QStringLiteral("Shirt");
        a.value1 = QStringLiteral("M%1").arg(i);
        athletes << a;
    }
    const QStringList lines = ob3Roster(athletes).lines();
    const QString base = gDataDB->path();
    gDataDB.reset();

    struct Road
    {
        const char *name;
        db::OpenMode mode;
        bool asksUser;
    };
    const Road roads[] = {{"alone", db::OpenMode::Exclusive, true},
                          {"shared, asked", db::OpenMode::Shared, true},
                          {"shared, batched", db::OpenMode::Shared, false}};
    const char *const tables[] = {"Family", "athletezt", "GroupCodes", "OPTIONS", "sqlite_sequence"};
    std::map<QString, db::ResultSet> first;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        const QString path = dir.file(QStringLiteral("%1.zdb").arg(QString::fromLatin1(road.name).remove(' ')));
        ASSERT_TRUE(QFile::copy(base, path));
        db::Database club(path, road.mode);
        importAll(club, lines, {}, road.asksUser);
        EXPECT_EQ(club.scalar("SELECT COUNT(*) FROM athletezt").toInt(), 60);
        for (const char *table : tables) {
            const db::ResultSet rows = club.select(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
            if (road.mode == db::OpenMode::Exclusive)
                first[table] = rows;
            else
                EXPECT_EQ(rows.rows, first[table].rows) << table;
        }
    }
}

} // namespace
} // namespace zt::test
