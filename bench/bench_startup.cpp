// The program's own start-up, timed from the start of its process to the
// main window shown with the club database open: the window wired as main()
// wires it, the start-up panel with its table checks, the log-in (answered
// at once for the Admin slot in single-user mode), the open, the upgrade, the
// settings and the ages. Each start runs in a fresh process, with a large
// club as the most recent database and then with an empty club, and the
// median of the starts is printed (goal: under 1 second for the large club).
// Run by hand:
//   build-dir/bench/bench_startup [--club=PATH.zdb] [--runs=N]
// Without --club a club of make_club's default size is written first. The
// club given is opened in place (the start writes its athletes' ages, as
// the program does).
#include "app/program_wiring.h"
#include "bench_support.h"
#include "real_club.h"

#include "core/globals.h"
#include "core/program_folder.h"
#include "platform/prompt/prompter.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/background.h"
#include "shell/connection.h"
#include "shell/open_database.h"
#include "shell/password_file.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <vector>

using namespace zt;

namespace {

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// --- one start, in its own process --------------------------------------------

void click(QWidget &w, const QString &name)
{
    if (auto *b = w.findChild<QAbstractButton *>(name))
        b->click();
}

// Runs the program's start as main() does and prints the milliseconds from
// `t0` (the parent's clock just before it started this process) to the main
// window shown with the club open; then leaves through the shut-down.
int runOneStart(int argc, char **argv, qint64 t0)
{
    // The offscreen platform warns about every window it cannot size by hints.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(text));
    });
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentally"));
    QApplication::setOrganizationName(QStringLiteral("Zentally"));
    // A message box would wait for a click: it is recorded and the run fails.
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);

    auto instance = std::make_unique<SingleInstance>(programFolder());
    if (!instance->isFirst()) {
        std::fprintf(stderr, "bench_startup: another copy holds the program folder\n");
        return 1;
    }
    try {
        installDefaultBackground(programFolder());
    } catch (const std::exception &) {
    }

    frmMDI window;
    WireMainWindow(window);
    ShowMainWindow(window);

    double readyMs = -1;
    QString opened;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            if (modal->objectName() == QLatin1String("frmLogIn") && !modal->property("answered").toBool()) {
                modal->setProperty("answered", true);
                // Answered outside this slot: the dialog's own loop ends on OK.
                QTimer::singleShot(0, modal, [modal] {
                    click(*modal, QStringLiteral("OptUserName_0"));
                    click(*modal, QStringLiteral("optOpenDatabaseMethod_0"));
                    click(*modal, QStringLiteral("cmdOk"));
                });
            }
            return;
        }
        // The first activation is over once the menus are on (its last steps
        // run without returning to the event loop).
        const QMenu *files = window.findChild<QMenu *>(QStringLiteral("mnuFiles"));
        if (!files || !files->menuAction()->isEnabled() || !window.isVisible())
            return;
        readyMs = double(monotonicNs() - t0) / 1e6;
        if (gDBOpen && gDataDB)
            opened = gDataDB->path();
        poll.stop();
        QTimer::singleShot(0, &window, [&window] { window.UnloadWithoutQuestion(); });
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    poll.start();
    app.exec();

    ui::setPrompter(nullptr);
    if (!prompts.shown().isEmpty()) {
        std::fprintf(stderr, "bench_startup: a message box was shown: %s\n", qPrintable(prompts.shown().first().text));
        return 1;
    }
    if (readyMs < 0 || opened.isEmpty()) {
        std::fprintf(stderr, "bench_startup: the club did not open\n");
        return 1;
    }
    std::printf("club=%s\nready_ms=%.1f\n", qPrintable(opened), readyMs);
    return 0;
}

// --- the parent: the folders, the clubs and the timed starts -------------------

// Makes `club` the most recent database of the program folder's system database.
bool recordRecent(const QString &club)
{
    gDBPath = club;
    const bool ok = SaveLastDatabase();
    gDBPath.clear();
    return ok;
}

// One start of the program in a fresh process; the milliseconds to the
// open club, or a negative number when the start failed.
double timeOneStart(const QString &self, const QProcessEnvironment &env, const QString &club)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 t0 = monotonicNs();
    child.start(self, {QStringLiteral("--start-once=%1").arg(t0)});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const QByteArray out = child.readAllStandardOutput();
    if (!out.contains("club=" + QFile::encodeName(club) + '\n'))
        return -1; // another database opened
    const qsizetype at = out.indexOf("ready_ms=");
    return at < 0 ? -1 : out.mid(at + 9).trimmed().toDouble();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--start-once=", 13) == 0)
            return runOneStart(argc, argv, QByteArray(argv[i] + 13).toLongLong());
    }

    QString club;
    std::vector<char *> rest = bench::takeClubOption(argc, argv, club);
    int runs = 5;
    for (char *arg : rest)
        if (std::strncmp(arg, "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(arg + 7));
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    ui::ScriptedPrompter prompts; // the set-up here shows no box; one shown is a failure
    ui::setPrompter(&prompts);

    // A program folder and a home folder of our own, as on a first install.
    QTemporaryDir work;
    const QString home = work.filePath(QStringLiteral("home"));
    const QString program = work.filePath(QStringLiteral("program"));
    QDir().mkpath(home + QStringLiteral("/ZentallyData"));
    QDir().mkpath(program);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("ZENTALLY_HOME", QFile::encodeName(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString emptyClub = home + QStringLiteral("/ZentallyData/EmptyClub.zdb");
    try {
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
        if (!CheckSystemTables(program, gSysDB))
            throw std::runtime_error("no system database");
        gSysDB.reset();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    // The first start of each club makes the shared databases and writes the
    // ages that are due: the large club's is timed once and shown apart, as
    // the first start of the day.
    double firstStartMs = -1;
    for (const QString &path : {emptyClub, club}) {
        const double ms = recordRecent(path) ? timeOneStart(self, env, path) : -1;
        if (ms < 0) {
            std::fprintf(stderr, "bench_startup: the first start with %s failed\n", qPrintable(path));
            return 1;
        }
        if (path == club)
            firstStartMs = ms;
    }
    // Interleaved, so that a busy moment of the machine falls on both.
    std::vector<double> big, empty;
    for (int i = 0; i < runs; ++i) {
        for (auto [path, times] : {std::pair{club, &big}, std::pair{emptyClub, &empty}}) {
            recordRecent(path);
            const double ms = timeOneStart(self, env, path);
            if (ms < 0) {
                std::fprintf(stderr, "bench_startup: a start with %s failed\n", qPrintable(path));
                return 1;
            }
            times->push_back(ms);
        }
    }
    ui::setPrompter(nullptr);
    std::printf("\nstart-up to the main window with the club open, median of %d starts:\n", runs);
    std::printf("  large club %s: %.0f ms%s\n", qPrintable(QFileInfo(club).fileName()), median(big),
                median(big) < 1000 ? "  (within goal)" : "  (OVER GOAL of 1000 ms)");
    std::printf("  empty club: %.0f ms\n", median(empty));
    std::printf("  first start of the day with the large club (ages written, one start): %.0f ms\n", firstStartMs);
    std::printf("  TZ %s\n", qEnvironmentVariableIsSet("TZ") ? qPrintable("= " + qEnvironmentVariable("TZ")) : "unset");
    return 0;
}
