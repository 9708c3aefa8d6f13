/*
 * Makes the backup archives and carries out a restore. RestoreDatabase weighs the stated sizes,
 * extracts, checks the copy, asks, archives the present file and then swaps the new one in; each
 * stage must succeed before the next starts. Backup and extraction failures come back as results,
 * while ReplaceDatabaseFile and its helpers throw, and RestoreDatabase turns what they throw into
 * a status or a message. The names "<path>.restore-..." with their ".lck" files tie
 * ReplaceDatabaseFile to the sweep: the lock tells a copy in use from one left behind.
 */
#include "backup/backup_run.h"

#include "backup/backup_files.h"
#include "backup/backup_header.h"
#include "platform/db/beside_files.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/maintenance.h"
#include "platform/db/outside_file.h"
#include "platform/zip/zip_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zt::backup {

namespace {

zip::Result fileFailure(const QString &message)
{
    zip::Result r;
    r.code = zip::kFileError;
    r.message = message;
    return r;
}

// Copies `source` into the new file `partial` beside `target`, with the
// permissions and group of `reference`.
void copyBeside(const QString &source, const QString &partial, const QString &target, const QString &reference)
{
    // The empty file gets its permissions and group before any data goes in, so the contents do
    // not lie there meanwhile under other ones.
    db::createEmptyLike(partial, reference);
    try {
        QFile in(source);
        QFile out(partial);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw db::FileError(75, QStringLiteral("Cannot copy the restored database."), target);
        // Reading one mebibyte at a time keeps memory use the same for a database of any size. The
        // buffer needs no initial value because just the n bytes read are written out.
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0)
                throw db::FileError(75, in.errorString(), source);
            if (n == 0)
                break;
            // A short write counts as a failure too. ResourceError becomes 61, the code for a full
            // disk, and other errors become 75.
            if (out.write(buffer.constData(), n) != n)
                throw db::FileError(out.error() == QFileDevice::ResourceError ? 61 : 75, out.errorString(), target);
        }
        if (!out.flush())
            throw db::FileError(61, out.errorString(), target);
    } catch (...) {
        // Both files were closed when the try block was left, so the half-written copy can be
        // removed before the error goes on to the caller.
        QFile::remove(partial);
        throw;
    }
}

// Removes the temporary copies "<path>.restore-..." that killed restores of
// `path` left, each only when its lock is free.
int SweepRestoreCopies(const QString &path)
{
    const QFileInfo info(path);
    QSet<QString> bases;
    // For "Club.zdb" this finds names such as "Club.zdb.restore-x". Hidden files are asked for as
    // well, since a database name may begin with a point.
    const QString stem = info.fileName() + QStringLiteral(".restore-");
    for (QString name : QDir(info.absolutePath()).entryList({stem + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // A killed restore may have left the copy, its lock, its journal or just some of them.
        // Cutting the suffixes brings "Club.zdb.restore-x.lck" and "Club.zdb.restore-x-journal"
        // back to "Club.zdb.restore-x", and the set then holds that base once, so it is swept
        // once.
        for (const char *suffix : {".lck", "-journal"})
            if (name.endsWith(QLatin1String(suffix)))
                name.chop(int(qstrlen(suffix)));
        bases.insert(QDir(info.absolutePath()).filePath(name));
    }
    int removed = 0;
    for (const QString &base : std::as_const(bases))
        removed += db::sweepLockedTemporary(base);
    return removed;
}

bool isTwoDigits(QStringView text)
{
    return text.size() == 2 && text[0].isDigit() && text[1].isDigit();
}

} // namespace

zip::Result BackupDatabase(const BackupRequest &request)
{
    const QString snapshot = QDir(request.workFolder).filePath(QFileInfo(request.databasePath).fileName());
    // VACUUM INTO fails on a target that already has content, so a snapshot left from an earlier
    // run has to go first.
    QFile::remove(snapshot);
    try {
        // The caller's connection is used when there is one. Otherwise a connection is opened for
        // this block alone and is closed again before the zipping starts.
        if (request.openConnection) {
            request.openConnection->execute(QStringLiteral("VACUUM INTO ?"), {snapshot});
        } else {
            db::Database source(request.databasePath, db::OpenMode::Shared);
            source.execute(QStringLiteral("VACUUM INTO ?"), {snapshot});
        }
    } catch (const std::exception &e) {
        QFile::remove(snapshot);
        return fileFailure(QString::fromUtf8(e.what()));
    }
    zip::WriteOptions options;
    options.comment = HeaderBytes(request.header);
    options.progress = request.progress;
    // The file that gets zipped is the snapshot, so the permissions have to be taken from the
    // database itself.
    options.modeLike = request.databasePath;
    QStringList items{snapshot};
    if (!request.userFilePath.isEmpty() && QFileInfo(request.userFilePath).isFile())
        items << request.userFilePath;
    // The user file is tested for existence above, but the log path is handed on untested:
    // WriteArchive deals with a log that is not there.
    if (!request.errorLogPath.isEmpty())
        items << request.errorLogPath;
    zip::Result r = zip::WriteArchive(request.archivePath, items, options);
    QFile::remove(snapshot);
    return r;
}

zip::Result SilentBackup(const QString &databasePath, const QString &errorLogPath, QString *archivePath,
                         const QString &userFilePath)
{
    const QFileInfo info(databasePath);
    const QString name = DatabaseNameOf(databasePath);
    const QString path = ArchiveBackupPath(info.absolutePath(), name, NextArchiveNumber(info.absolutePath(), name));
    // The path is given out before the writing, so the caller has it after a failure as well.
    if (archivePath)
        *archivePath = path;
    zip::WriteOptions options;
    options.comment = HeaderBytes(SilentBackupHeader());
    options.modeLike = info.absoluteFilePath();
    // The file goes in as it lies on the disk, without a VACUUM INTO snapshot. A database that
    // SQLite can no longer open can therefore still be kept before a restore replaces it.
    QStringList items{info.absoluteFilePath()};
    if (!userFilePath.isEmpty() && QFileInfo(userFilePath).isFile())
        items << userFilePath;
    if (!errorLogPath.isEmpty())
        items << errorLogPath;
    // The archive is written under a temporary name and renamed over the
    // oldest one only when complete, so a failure keeps the oldest archive.
    return zip::WriteArchive(path, items, options);
}

QString CheckRestoredDatabase(const QString &path, const std::function<bool(db::Database &)> &isClubDatabase)
{
    QFile file(path);
    // The 16 bytes are the 15 characters of the text and the zero that ends the literal, as an
    // SQLite file begins. SQLite accepts an empty file as an empty database, so this comparison is
    // what turns away an empty or shorter file.
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("The backed up database is not a database file.");
    file.close();
    try {
        // Integrity comes before the club test, so the caller's function queries a database whose
        // pages have been checked. Without such a function the club test is skipped.
        if (!db::integrityOk(path))
            return QStringLiteral("The backed up database is damaged.");
        db::Database database(path, db::OpenMode::Shared);
        if (isClubDatabase && !isClubDatabase(database))
            return QStringLiteral("The backed up database is not a Zentally database.");
    } catch (const std::exception &e) {
        return QStringLiteral("The backed up database cannot be read: ") + QString::fromUtf8(e.what());
    }
    return {};
}

void ReplaceDatabaseFile(const QString &source, const QString &target, const QString &modeReference)
{
    // The temporary copy holds a lock of its own while it lives: the sweep at
    // an open of the target takes only what a killed restore left.
    QString partial;
    int lockFd = -1;
    // Each attempt draws a new name, and ten failures give up. The lock is taken before the copy
    // itself exists, so there is no moment at which a sweep could find the copy without its lock.
    for (int attempt = 0; attempt < 10 && lockFd < 0; ++attempt) {
        partial = db::tempPathBeside(target, "restore");
        lockFd = db::takeNewLock(partial + QStringLiteral(".lck"));
    }
    if (lockFd < 0)
        throw db::FileError(75, QStringLiteral("Cannot create a file beside the database."), target);
    struct LockGuard
    {
        QString lock;
        int fd;
        // Runs on every way out, thrown errors included. The lock file is removed while the lock
        // is still held; closing the descriptor then lets go of it.
        ~LockGuard()
        {
            QFile::remove(lock);
            ::close(fd);
        }
    } lockGuard{partial + QStringLiteral(".lck"), lockFd};

    // An existing target is its own model for permissions and group; modeReference counts for a
    // new target and may be empty.
    QString reference = QFileInfo::exists(target) ? target : modeReference;
    // On the same file system the file itself moves beside the target, which
    // spares a second copy of the data; elsewhere it is copied there.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(partial).constData()) == 0) {
        // A rename keeps the permissions the file had in the work folder, so those of the
        // reference are given afterwards. In the copying branch they are set when the file is
        // created.
        db::giveModeOfPath(partial, reference);
    } else {
        copyBeside(source, partial, target, reference.isEmpty() ? source : reference);
    }
    try {
        // The data must be on the disk before the rename gives it the target's name. In the other
        // order a power cut could leave that name on a file whose contents never arrived.
        db::syncToDisk(partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // A journal left by the replaced file would be played into the restored
    // one at its next open: it goes before the rename.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    // On POSIX systems this rename replaces the target in one step: whoever opens the name gets
    // either the old file or the new one, never a missing or half-written one.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        throw db::FileError(75, QStringLiteral("Cannot replace the database file."), target);
    }
    // The rename is a change to the folder, so the folder is synced as well to make it outlast a
    // power cut.
    db::syncToDisk(QFileInfo(target).absolutePath());
}

qint64 RestoreMemberBound(qint64 archiveBytes)
{
    // The floor is added to the ratio, not used as a minimum: an archive of 1,000,000 bytes allows
    // 200,000,000 + 268,435,456 = 468,435,456 bytes for one member. A negative size counts as zero
    // and leaves the floor.
    return kRestoreFloorBytes + kRestoreRatio * qMax<qint64>(0, archiveBytes);
}

RestoreBound RestoreBoundOf(const zip::Reader &reader, qint64 archiveBytes, const QStringList &members,
                            const QString &workFolder)
{
    RestoreBound bound;
    if (!reader.isOpen())
        return bound; // the extraction reports why
    bound.memberBytes = RestoreMemberBound(archiveBytes);
    qint64 stated = 0;
    for (const zip::Member &m : reader.members()) {
        if (m.isFolder())
            continue;
        // Folders before the name are cut at either kind of slash, so "a/b\Club.zdb" is compared
        // as "Club.zdb".
        const QString base = m.name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
        bool wanted = false;
        for (const QString &name : members)
            wanted = wanted || zip::MatchesPattern(base, name);
        if (!wanted)
            continue;
        // The first member that is too large ends the check, before the free space is looked at.
        if (m.size > bound.memberBytes) {
            bound.refusal = QStringLiteral("%1 in the backup says it holds %2, far more than a club in a backup of %3 "
                                           "can: the backup is damaged.")
                                .arg(base, db::SizeText(m.size), db::SizeText(archiveBytes));
            return bound;
        }
        stated += m.size;
    }
    const QStorageInfo disk(workFolder);
    // When the free space cannot be found out, totalBytes keeps its maximum and the bound for each
    // member is the one that remains.
    if (disk.isValid() && disk.bytesAvailable() >= 0) {
        bound.totalBytes = disk.bytesAvailable();
        if (stated > bound.totalBytes)
            bound.refusal = QStringLiteral("The backup needs %1 to be unpacked, but only %2 are free.")
                                .arg(db::SizeText(stated), db::SizeText(bound.totalBytes));
    }
    return bound;
}

RestoreOutcome RestoreDatabase(const RestorePlan &plan)
{
    using Status = RestoreOutcome::Status;
    RestoreOutcome outcome;

    QStringList members{plan.memberName};
    if (!plan.userFileMember.isEmpty())
        members << plan.userFileMember;
    zip::Reader reader(plan.archivePath, plan.limits.maxMembers);
    // The sizes the members state are weighed before anything is written:
    // a club far larger than its archive can pack, or more than the disk
    // holds, is refused at once; the bound also caps what is really written.
    const RestoreBound bound = RestoreBoundOf(reader, QFileInfo(plan.archivePath).size(), members, plan.workFolder);
    if (!bound.refusal.isEmpty()) {
        outcome.status = Status::ExtractFailed;
        outcome.code = zip::kTooLarge;
        outcome.message = bound.refusal;
        return outcome;
    }
    zip::ExtractOptions options;
    options.limits = plan.limits;
    // The smaller value wins, so the bound can tighten the limits of the plan but not loosen them.
    options.limits.maxMemberBytes = qMin(options.limits.maxMemberBytes, bound.memberBytes);
    options.limits.maxTotalBytes = qMin(options.limits.maxTotalBytes, bound.totalBytes);
    options.progress = plan.progress;
    const zip::Result extracted = reader.extract(members, plan.workFolder, options);
    // The extraction writes each member under its base name.
    QString copy, userCopy;
    for (const QString &f : extracted.files) {
        // The database name must match in exact case, the user file's in any case. The database is
        // tested first, so a file that fits both is taken as the database. An empty userFileMember
        // matches nothing.
        const QString name = QFileInfo(f).fileName();
        if (name == QFileInfo(plan.memberName).fileName())
            copy = f;
        else if (name.compare(QFileInfo(plan.userFileMember).fileName(), Qt::CaseInsensitive) == 0)
            userCopy = f;
    }
    // Declared ahead of the returns below, so the extracted files go on each of them, and also
    // after success. A file that was moved into place is no longer at its path, and removing it
    // there does nothing; one that was copied still is.
    struct RemoveCopies
    {
        QStringList paths;
        ~RemoveCopies()
        {
            // The checks' lock file goes with the copy.
            for (const QString &path : std::as_const(paths)) {
                QFile::remove(path);
                QFile::remove(path + QStringLiteral(".lck"));
            }
        }
    } removeCopies{extracted.files};
    if (!extracted.ok() || copy.isEmpty()) {
        outcome.status = Status::ExtractFailed;
        // An extraction can succeed without yielding the database, for instance when just the user
        // file matched. That is reported as kNothingMatched.
        outcome.code = extracted.ok() ? zip::kNothingMatched : extracted.code;
        outcome.message = extracted.message;
        return outcome;
    }

    outcome.message = CheckRestoredDatabase(copy, plan.isClubDatabase);
    if (!outcome.message.isEmpty()) {
        outcome.status = Status::NotValid;
        return outcome;
    }

    const bool targetExists = QFileInfo::exists(plan.targetPath);
    // With replaceOpen the question is asked even if the file has vanished meanwhile. A plan
    // without confirmOverwrite goes ahead unasked.
    if ((targetExists || plan.replaceOpen) && plan.confirmOverwrite && !plan.confirmOverwrite()) {
        outcome.status = Status::Cancelled;
        return outcome;
    }
    if (targetExists) {
        // The replacement below is reached with an existing target only after this archive is
        // complete; a new target has nothing to keep.
        const zip::Result archived =
            SilentBackup(plan.targetPath, plan.errorLogPath, &outcome.archivePath, plan.userFileTarget);
        if (!archived.ok()) {
            outcome.status = Status::ArchiveFailed;
            outcome.code = archived.code;
            outcome.message = archived.message;
            return outcome;
        }
        outcome.archived = true;
    }
    try {
        ReplaceDatabaseFile(copy, plan.targetPath, plan.modeReference);
    } catch (const std::exception &e) {
        outcome.status = Status::ReplaceFailed;
        outcome.message = QString::fromUtf8(e.what());
        return outcome;
    }
    // The users and their passwords go with the database they belong to.
    if (!userCopy.isEmpty() && !plan.userFileTarget.isEmpty()) {
        // The database is already in place here, so a failure goes into userFileMessage and the
        // status stays Done. A new user file takes its permissions and group from the restored
        // database.
        try {
            ReplaceDatabaseFile(userCopy, plan.userFileTarget, plan.targetPath);
            outcome.userFileRestored = true;
        } catch (const std::exception &e) {
            outcome.userFileMessage = QString::fromUtf8(e.what());
        }
    }
    return outcome;
}

int SweepBackupLeftovers(const QString &databasePath, const QString &userFilePath)
{
    const QFileInfo info(databasePath);
    const QString name = DatabaseNameOf(databasePath);
    // The archives a backup or an archive backup of this database writes.
    const QString backups = QFileInfo(BackupArchivePath(info.absolutePath(), name, 1)).fileName().chopped(6);
    const QString archives = QFileInfo(ArchiveBackupPath(info.absolutePath(), name, 1)).fileName().chopped(6);
    // A name must be the prefix, two digits and ".zip". "ZT-BkUpClub-07.zip" has 12 + 6 = 18
    // characters and passes; "ZT-BkUpClub-Old-07.zip" has 22 and is left alone, as it belongs to a
    // club with a longer name.
    int removed = db::sweepPartials(
        info.absolutePath(),
        [&](const QString &target) {
            for (const QString &prefix : {backups, archives})
                if (target.size() == prefix.size() + 6 && target.startsWith(prefix, Qt::CaseInsensitive)
                    && isTwoDigits(QStringView(target).mid(prefix.size(), 2))
                    && target.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
                    return true;
            return false;
        },
        db::PartialWriter::Archive);
    // Holding no lock on the database, only temporaries with locks of their
    // own are taken: those of a restore.
    removed += SweepRestoreCopies(databasePath);
    if (!userFilePath.isEmpty())
        removed += SweepRestoreCopies(userFilePath);
    return removed;
}

} // namespace zt::backup
