// Backup and restore of a large club. The program's backup (a consistent
// snapshot of the database by VACUUM INTO, then the zip with its comment)
// and restore (extraction, SQLite header, integrity and club checks, the copy
// moved beside the target, synced and renamed over it) beside the same steps
// done directly through the sqlite3 C API and libzip (same deflate level,
// same checks, same syncs). Prints the medians of five runs of each side in
// MB/s of the database file and their ratio (goal 1.5). Run by hand:
//   build-dir/bench/bench_backup [--club=PATH.zdb]
// Without --club a club of make_club's default size is written first.
#include "backup/backup_header.h"
#include "backup/backup_run.h"
#include "bench_support.h"
#include "platform/db/database.h"
#include "raw_sqlite.h"
#include "real_club.h"
#include "shell/ui/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zt;

namespace {

// Each round times four operations on the same club: the program's backup and restore and their
// raw counterparts, with the order of the sides swapped from round to round. A restore reads the
// archive its own side's backup wrote, so within a round the backups must run before the restores.
// The two sides share the source club but keep separate archives, work folders and restore targets
// inside one temporary directory. Failures are thrown as exceptions, and main turns them into a
// message and exit status 1.
void syncPath(const std::string &path)
{
    // Read-only access is enough for fsync and lets the same helper sync a directory, which cannot
    // be opened for writing.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("cannot sync " + path);
    ::close(fd);
}

// The snapshot of the club and its zip with the same comment and deflate level.
void rawBackup(const std::string &club, const std::string &snapshot, const std::string &archive,
               const QByteArray &comment)
{
    // VACUUM INTO refuses a target that already holds data, so a leftover snapshot has to go
    // first. Usually there is none, and the result is ignored.
    std::remove(snapshot.c_str());
    {
        bench::RawDb source(club, false);
        bench::RawStmt vacuum(source, "VACUUM INTO ?");
        vacuum.bind(1, std::string_view(snapshot));
        vacuum.run();
    }
    int error = 0;
    // The zip grows under a temporary name, so the archive's own name refers only to a finished
    // and synced file.
    const std::string partial = archive + ".part";
    zip_t *za = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        throw std::runtime_error("zip_open");
    // Start 0 and length -1 mean the whole file. libzip reads it during zip_close, so the snapshot
    // must stay in place until then.
    zip_source_t *src = zip_source_file(za, snapshot.c_str(), 0, -1);
    // The text after the last slash: ".../rawwork/BigClub.zdb" is stored as "BigClub.zdb", the
    // name the restore asks for. Without a slash, npos + 1 wraps to 0 and the whole path is used.
    const std::string member = snapshot.substr(snapshot.rfind('/') + 1);
    const zip_int64_t index = src ? zip_file_add(za, member.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    // The compressing and writing happen in zip_close, which frees the handle only on success.
    // After any failure in this chain the handle is still open and has to be discarded.
    if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 5) != 0
        || zip_set_archive_comment(za, comment.constData(), zip_uint16_t(comment.size())) != 0 || zip_close(za) != 0) {
        zip_discard(za);
        throw std::runtime_error("zip");
    }
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    syncPath(partial);
    if (std::rename(partial.c_str(), archive.c_str()) != 0)
        throw std::runtime_error("rename");
    std::remove(snapshot.c_str());
}

// The member extracted, its header, integrity and club table checked, then
// synced and renamed over the target.
void rawRestore(const std::string &archive, const std::string &member, const std::string &copy,
                const std::string &target)
{
    int error = 0;
    zip_t *za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za)
        throw std::runtime_error("zip_open");
    zip_file_t *zf = zip_fopen(za, member.c_str(), 0);
    // The copy is created only once the member has been found, so one test covers a missing member
    // and an unwritable copy.
    FILE *out = zf ? std::fopen(copy.c_str(), "wb") : nullptr;
    if (!out)
        throw std::runtime_error("extract");
    std::vector<char> buffer(1 << 20);
    for (zip_int64_t n; (n = zip_fread(zf, buffer.data(), buffer.size())) > 0;)
        std::fwrite(buffer.data(), 1, size_t(n), out);
    // Closing flushes the stdio buffer; the checks below reopen the file by name and need its last
    // bytes.
    std::fclose(out);
    zip_fclose(zf);
    zip_close(za);
    {
        FILE *in = std::fopen(copy.c_str(), "rb");
        char header[16] = {};
        // The 15 visible characters plus the terminating zero make up the 16 bytes compared.
        const bool sqlite =
            in && std::fread(header, 1, 16, in) == 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
        if (in)
            std::fclose(in);
        if (!sqlite)
            throw std::runtime_error("not a database");
        bench::RawDb db(copy, false);
        bench::RawStmt check(db, "PRAGMA integrity_check");
        // A sound database gives the single row "ok"; otherwise the rows describe problems, so the
        // first row decides.
        if (!check.next() || check.text(0) != "ok")
            throw std::runtime_error("damaged");
        check.reset();
        bench::RawStmt club(db, "SELECT 1 FROM pragma_table_info('Family') WHERE upper(name) = 'ZT2003'");
        if (!club.next())
            throw std::runtime_error("not a club");
        club.reset();
    }
    syncPath(copy);
    if (std::rename(copy.c_str(), target.c_str()) != 0)
        throw std::runtime_error("rename");
    // Syncing the folder makes the rename itself durable: for "/tmp/x/RawRestored.zdb" that is
    // "/tmp/x".
    syncPath(target.substr(0, target.rfind('/')));
}

} // namespace

int main(int argc, char **argv)
{
    QString club;
    std::vector<char *> rest = bench::takeClubOption(argc, argv, club);
    // QCoreApplication keeps a reference to this count and uses the argument array, so both must
    // outlive it.
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    // Declared outside the try block, so the folder and everything in it is removed on the error
    // path too.
    QTemporaryDir dir;
    try {
        if (club.isEmpty()) {
            club = dir.filePath(QStringLiteral("BigClub.zdb"));
            std::printf("writing a club of make_club's default size...\n");
            bench::makeRealClub(club, bench::RealClubSize{});
        }
        const double mb = double(QFileInfo(club).size()) / 1e6;
        const QString work = dir.filePath(QStringLiteral("work"));
        const QString rawWork = dir.filePath(QStringLiteral("rawwork"));
        QDir().mkpath(work);
        QDir().mkpath(rawWork);
        const QString member = QFileInfo(club).fileName();
        const QString archive = dir.filePath(QStringLiteral("ZT-BkUpBigClub-01.zip"));
        const std::string rawArchive = dir.filePath(QStringLiteral("raw.zip")).toStdString();

        backup::BackupRequest request;
        request.databasePath = club;
        request.archivePath = archive;
        request.header =
            backup::BackupCommentHeader(QStringLiteral("bench"), QStringLiteral("Bench Club"), QStringLiteral("5.1Fe"));
        request.workFolder = work;
        // The raw archive gets the same comment bytes, made once outside the timed code.
        const QByteArray comment = backup::HeaderBytes(request.header);

        const QString target = dir.filePath(QStringLiteral("Restored.zdb"));
        const std::string rawTarget = dir.filePath(QStringLiteral("RawRestored.zdb")).toStdString();
        backup::RestorePlan plan;
        plan.archivePath = archive;
        plan.memberName = member;
        plan.targetPath = target;
        plan.workFolder = work;
        plan.isClubDatabase = [](db::Database &d) { return IsZTDatabase(d); };

        bench::Samples backupRuns, rawBackupRuns, restoreRuns, rawRestoreRuns;
        for (int run = 0; run < bench::kRuns; ++run) {
            // The two sides in turn, the raw side first in every other run.
            const bool rawFirst = run % 2 == 1;
            // Wrapped so that it can run on either side of the program's backup; exactly one of
            // the two calls below fires per round.
            const auto rawBackupRun = [&] {
                rawBackupRuns.add(bench::timeOnce([&] {
                    rawBackup(club.toStdString(), QDir(rawWork).filePath(member).toStdString(), rawArchive, comment);
                }));
            };
            if (rawFirst)
                rawBackupRun();
            backupRuns.add(bench::timeOnce([&] {
                if (!backup::BackupDatabase(request).ok())
                    throw std::runtime_error("the backup failed");
            }));
            if (!rawFirst)
                rawBackupRun();
            // Both restores start without a target file, and the deletion stays out of the
            // timings.
            std::remove(rawTarget.c_str());
            QFile::remove(target);
            const auto rawRestoreRun = [&] {
                rawRestoreRuns.add(bench::timeOnce([&] {
                    rawRestore(rawArchive, member.toStdString(), QDir(rawWork).filePath(member).toStdString(),
                               rawTarget);
                }));
            };
            if (rawFirst)
                rawRestoreRun();
            restoreRuns.add(bench::timeOnce([&] {
                // Any other status ends the benchmark, so a failed restore never counts towards
                // the median.
                if (backup::RestoreDatabase(plan).status != backup::RestoreOutcome::Status::Done)
                    throw std::runtime_error("the restore failed");
            }));
            if (!rawFirst)
                rawRestoreRun();
        }
        // Both directions are measured against the database size, not the archive size: 250 MB in
        // 2000 ms gives 125 MB/s.
        const auto rate = [mb](const bench::Samples &s) { return mb / (s.median().wallMs / 1e3); };
        std::printf("The machine may be busy with other work: re-run on a quiet machine for figures to quote.\n");
        std::printf("database %.1f MB; archives: program %lld bytes, raw %lld bytes\n", mb,
                    static_cast<long long>(QFileInfo(archive).size()),
                    static_cast<long long>(QFileInfo(QString::fromStdString(rawArchive)).size()));
        std::printf("backup  %7.1f MB/s, raw %7.1f MB/s\n", rate(backupRuns), rate(rawBackupRuns));
        std::printf("restore %7.1f MB/s, raw %7.1f MB/s\n", rate(restoreRuns), rate(rawRestoreRuns));
        bench::printRatio("backup (snapshot + zip)", backupRuns.median(), rawBackupRuns.median(), bench::kGoal);
        bench::printRatio("restore (unzip + checks + replace)", restoreRuns.median(), rawRestoreRuns.median(),
                          bench::kGoal);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_backup: %s\n", e.what());
        return 1;
    }
    return 0;
}
