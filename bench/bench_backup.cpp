// Backup and restore of a large club: the program's backup (a consistent
// snapshot of the database, then the zip with its comment) and restore
// (extraction, SQLite header, integrity and club checks, copy beside the
// target and rename) beside the zip and unzip programs doing the bare zip and
// unzip of the same file. Prints the median of three runs of each in MB/s of
// the database file, and the ratio program / baseline.
// Run by hand:
//   build-dir/bench/bench_backup [--club=PATH.zdb]
// Without --club a club of make_club's default size is written first.
#include "backup/backup_header.h"
#include "backup/backup_run.h"
#include "platform/db/database.h"
#include "real_club.h"
#include "shell/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zt;

namespace {

double medianSeconds(const std::function<void()> &run, const std::function<void()> &before = {})
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

void runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString club;
    for (const QString &arg : app.arguments())
        if (arg.startsWith(QStringLiteral("--club=")))
            club = arg.mid(7);
    if (club.isEmpty()) {
        club = dir.filePath(QStringLiteral("BigClub.zdb"));
        std::printf("writing a club of make_club's default size...\n");
        bench::makeRealClub(club, bench::RealClubSize{});
    }
    const double mb = double(QFileInfo(club).size()) / 1e6;
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString archive = dir.filePath(QStringLiteral("ZT-BkUpBigClub-01.zip"));
    const QString baseZip = dir.filePath(QStringLiteral("baseline.zip"));

    backup::BackupRequest request;
    request.databasePath = club;
    request.archivePath = archive;
    request.header =
        backup::BackupCommentHeader(QStringLiteral("bench"), QStringLiteral("Bench Club"), QStringLiteral("5.1Fe"));
    request.workFolder = work;
    const double backupS = medianSeconds([&] {
        if (!backup::BackupDatabase(request).ok())
            std::exit(1);
    });
    const double zipS = medianSeconds(
        [&] {
            runTool(QStringLiteral("zip"),
                    {QStringLiteral("-q"), QStringLiteral("-5"), QStringLiteral("-j"), baseZip, club});
        },
        [&] { QFile::remove(baseZip); });

    const QString target = dir.filePath(QStringLiteral("Restored.zdb"));
    backup::RestorePlan plan;
    plan.archivePath = archive;
    plan.memberName = QFileInfo(club).fileName();
    plan.targetPath = target;
    plan.workFolder = work;
    plan.isClubDatabase = [](db::Database &d) { return IsZTDatabase(d); };
    const double restoreS = medianSeconds(
        [&] {
            if (backup::RestoreDatabase(plan).status != backup::RestoreOutcome::Status::Done)
                std::exit(1);
        },
        [&] { QFile::remove(target); });
    const QString out = dir.filePath(QStringLiteral("unzipped"));
    const double unzipS = medianSeconds(
        [&] {
            runTool(QStringLiteral("unzip"),
                    {QStringLiteral("-o"), QStringLiteral("-q"), baseZip, QStringLiteral("-d"), out});
        },
        [&] { QDir(out).removeRecursively(); });

    std::printf("database %.1f MB, median of 3 runs\n", mb);
    std::printf("backup   %7.1f MB/s   zip   %7.1f MB/s   time ratio %.2f\n", mb / backupS, mb / zipS, backupS / zipS);
    std::printf("restore  %7.1f MB/s   unzip %7.1f MB/s   time ratio %.2f\n", mb / restoreS, mb / unzipS,
                restoreS / unzipS);
    return 0;
}
