// The program's own start-up: the built program binary started in a fresh
// process (offscreen, and on the display server too when DISPLAY is set: see
// runOffscreenAndOnDisplay; with a home and program folder of its own) and timed
// from its exec to the main window shown with the club database open, which
// the program reports on its standard output when ZENTALLY_REPORT_READY is
// set (see src/app/ready_report.h): the start-up panel with its table checks,
// the log-in, the open, the upgrade, the settings and the ages. Timed with the
// large club as the most recent database:
//   - the first start after make_club (every athlete's age written), once;
//   - the first start of a day: the athletes whose birthday is today carry
//     yesterday's age, as on the first start after midnight (median of 3);
//   - a later start of the same day, nothing to write (median of 5);
// and a later start with an empty club beside them. Wall time to the line;
// CPU time of the child (user + system, its whole run); peak memory, the
// child's resident high-water mark from its exec to the main window (which
// the program reports on the line before), the most of the starts of each
// kind. Goal: under 1 second.
// Run by hand:
//   build-dir/bench/bench_startup [--club=PATH.zdb] [--program=PATH] [--runs=N]
// Without --club a club of make_club's default size is written first; a club
// given is opened in place (the starts write its athletes' ages, so that on
// a display, which runs second, the first start after make_club finds them
// written).
#include "bench_support.h"
#include "raw_sqlite.h"
#include "real_club.h"

#include "core/connections.h"
#include "core/session_state.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/password_file.h"
#include "shell/ui/open_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

using namespace zt;

namespace {

// The start-up goal, in milliseconds.
constexpr double kStartupGoalMs = 1000.0;

// Makes `club` the most recent database of the program folder's system database.
bool recordRecent(const QString &club)
{
    gDBPath = club;
    const bool ok = SaveLastDatabase();
    gDBPath.clear();
    return ok;
}

double childrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The starts of one kind: their times and the peak memory of each, in MiB.
struct Starts
{
    bench::Samples times;
    std::vector<double> peaksMiB;
};

// One start of the program in a fresh process: wall time from the exec to
// its "zentally-ready" line naming `club`, and the CPU time of its whole run;
// invalid when the start failed or opened another database. `peakMiB` gets
// the start's peak memory.
bench::Timing timeOneStart(const QString &program, const QProcessEnvironment &env, const QString &club, double &peakMiB)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpu0 = childrenCpuMs();
    const bench::Stopwatch clock;
    child.start(program, {});
    QByteArray out;
    double readyMs = -1;
    while (readyMs < 0 && child.waitForReadyRead(120000)) {
        out += child.readAllStandardOutput();
        if (out.contains("zentally-ready ") && out.endsWith('\n'))
            readyMs = clock.elapsed().wallMs;
        if (out.contains("zentally-not-ready"))
            break;
    }
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    out += child.readAllStandardOutput();
    const QByteArray peakTag("zentally-peak-memory ");
    const qsizetype peakAt = out.indexOf(peakTag);
    if (readyMs < 0 || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || !out.contains("zentally-ready " + QFile::encodeName(club) + '\n') || peakAt < 0) {
        std::fprintf(stderr, "bench_startup: %s", out.constData());
        return {};
    }
    const qsizetype peakEnd = out.indexOf('\n', peakAt);
    peakMiB = out.mid(peakAt + peakTag.size(), peakEnd - peakAt - peakTag.size()).toDouble() / 1024.0;
    return {readyMs, childrenCpuMs() - cpu0};
}

// The athletes born on today's month and day get back yesterday's age, as
// the club stands before the first start of the day.
void makeItAFreshDay(const QString &club)
{
    bench::RawDb db(club.toStdString(), false);
    db.exec("UPDATE AthleteZT SET ath_Age = ath_Age - 1 WHERE ath_Age IS NOT NULL AND "
            "strftime('%m-%d', birth_date) = strftime('%m-%d', 'now', 'localtime')");
}

void printStart(const char *what, const Starts &s)
{
    const bench::Timing t = s.times.median();
    const double peak = s.peaksMiB.empty() ? 0 : *std::max_element(s.peaksMiB.begin(), s.peaksMiB.end());
    std::printf("%-52s %8.0f ms (CPU %8.0f ms), %zu start(s), peak memory %6.1f MiB   %s %.0f ms\n", what, t.wallMs,
                t.cpuMs, s.times.wall.size(), peak, t.wallMs <= kStartupGoalMs ? "within goal" : "OVER GOAL",
                kStartupGoalMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (const int status = bench::runOffscreenAndOnDisplay(argv); status >= 0)
        return status;
    QString club;
    std::vector<char *> rest = bench::takeClubOption(argc, argv, club);
    QString program = QStringLiteral(ZT_PROGRAM_PATH);
    int runs = 5;
    for (char *arg : rest) {
        if (std::strncmp(arg, "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(arg + 7));
        else if (std::strncmp(arg, "--program=", 10) == 0)
            program = QString::fromLocal8Bit(arg + 10);
    }
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());

    // A program folder and a home folder of our own, as on a first install.
    QTemporaryDir work;
    const QString home = work.filePath(QStringLiteral("home"));
    const QString programFolder = work.filePath(QStringLiteral("program"));
    QDir().mkpath(home + QStringLiteral("/ZentallyData"));
    QDir().mkpath(programFolder);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("ZENTALLY_HOME", QFile::encodeName(programFolder));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program starts on this benchmark's platform (offscreen, or the
    // display's).
    env.insert(QStringLiteral("ZENTALLY_REPORT_READY"), QStringLiteral("1"));

    const QString emptyClub = home + QStringLiteral("/ZentallyData/EmptyClub.zdb");
    try {
        if (!QFileInfo(program).isExecutable())
            throw std::runtime_error("no program at " + program.toStdString() + " (build the zentally target)");
        if (club.isEmpty()) {
            club = home + QStringLiteral("/ZentallyData/BigClub.zdb");
            std::printf("writing a large club to %s ...\n", qPrintable(club));
            const bench::RealClubCounts n = bench::makeRealClub(club, bench::RealClubSize{});
            std::printf("%lld accounts, %lld athletes, %lld postings\n", static_cast<long long>(n.accounts),
                        static_cast<long long>(n.athletes), static_cast<long long>(n.transactions + n.history));
        }
        club = QFileInfo(club).absoluteFilePath();
        std::unique_ptr<db::Database> created;
        if (!CreateNewDataDatabase(emptyClub, created))
            throw std::runtime_error("the empty club could not be created");
        created.reset();
        for (const QString &path : {club, emptyClub}) {
            if (!PasswordFileExists(PasswordFilePath(path)) && !CreateDefaultPassWordFile(PasswordFilePath(path)))
                throw std::runtime_error("no password file");
        }
        if (!CheckSystemTables(programFolder, gSysDB))
            throw std::runtime_error("no system database");
        gSysDB.reset(); // the program opens the system database itself
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
    // What was just written (the club copied or made for this run, the set-up
    // above) goes to the disk first, so that the first start's commits do
    // not wait on writing out a copy that a real club had long on the disk.
    ::sync();
    std::printf("program %s\n", qPrintable(program));

    const auto start = [&](const QString &path, Starts &into) {
        if (!recordRecent(path))
            return false;
        double peak = 0;
        const bench::Timing t = timeOneStart(program, env, path, peak);
        if (!t.valid())
            return false;
        into.times.add(t);
        into.peaksMiB.push_back(peak);
        return true;
    };
    // The first start makes the shared work databases and writes every age
    // that make_club left different from today's.
    Starts first, firstOfDay, later, empty;
    bool ok = start(emptyClub, empty) && start(club, first);
    empty = {};
    for (int i = 0; ok && i < bench::kRuns; ++i) {
        makeItAFreshDay(club);
        ok = start(club, firstOfDay);
    }
    // Interleaved, so that a busy moment of the machine falls on both.
    for (int i = 0; ok && i < runs; ++i)
        ok = start(club, later) && start(emptyClub, empty);
    if (!ok) {
        std::fprintf(stderr, "bench_startup: a start failed\n");
        return 1;
    }
    std::printf("\nThe machine may be busy with other work: re-run on a quiet machine for figures to quote.\n");
    std::printf("start-up to the main window with the club open (%s):\n", qPrintable(QFileInfo(club).fileName()));
    printStart("large club, first start after make_club", first);
    printStart("large club, first start of a day (birthdays)", firstOfDay);
    printStart("large club, a later start of the day", later);
    printStart("empty club, a later start", empty);
    std::printf("TZ %s\n", qEnvironmentVariableIsSet("TZ") ? qPrintable("= " + qEnvironmentVariable("TZ")) : "unset");
    return 0;
}
