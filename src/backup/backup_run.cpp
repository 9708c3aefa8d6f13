#include "backup/backup_run.h"

#include "backup/backup_files.h"
#include "backup/backup_header.h"
#include "platform/db/beside_files.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
// target's permissions (or the source's when there is no target yet).
void copyBeside(const QString &source, const QString &partial, const QString &target)
{
    db::createEmptyLike(partial, QFileInfo::exists(target) ? target : source);
    try {
        QFile in(source);
        QFile out(partial);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw db::FileError(75, QStringLiteral("Cannot copy the restored database."), target);
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0)
                throw db::FileError(75, in.errorString(), source);
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n)
                throw db::FileError(out.error() == QFileDevice::ResourceError ? 61 : 75, out.errorString(), target);
        }
        if (!out.flush())
            throw db::FileError(61, out.errorString(), target);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

} // namespace

zip::Result BackupDatabase(const BackupRequest &request)
{
    const QString snapshot = QDir(request.workFolder).filePath(QFileInfo(request.databasePath).fileName());
    QFile::remove(snapshot);
    try {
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
    QStringList items{snapshot};
    if (!request.errorLogPath.isEmpty())
        items << request.errorLogPath;
    zip::Result r = zip::WriteArchive(request.archivePath, items, options);
    QFile::remove(snapshot);
    return r;
}

zip::Result SilentBackup(const QString &databasePath, const QString &errorLogPath, QString *archivePath)
{
    const QFileInfo info(databasePath);
    const QString name = DatabaseNameOf(databasePath);
    const QString path = ArchiveBackupPath(info.absolutePath(), name, NextArchiveNumber(info.absolutePath(), name));
    if (archivePath)
        *archivePath = path;
    zip::WriteOptions options;
    options.comment = HeaderBytes(SilentBackupHeader());
    QStringList items{info.absoluteFilePath()};
    if (!errorLogPath.isEmpty())
        items << errorLogPath;
    // The archive is written under a temporary name and renamed over the
    // oldest one only when complete, so a failure keeps the oldest archive.
    return zip::WriteArchive(path, items, options);
}

QString CheckRestoredDatabase(const QString &path, const std::function<bool(db::Database &)> &isClubDatabase)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("The backed up database is not a database file.");
    file.close();
    try {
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

void ReplaceDatabaseFile(const QString &source, const QString &target)
{
    const QString partial = db::tempPathBeside(target, "restore");
    // On the same file system the file itself moves beside the target, which
    // spares a second copy of the data; elsewhere it is copied there.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(partial).constData()) == 0) {
        const int fd = ::open(QFile::encodeName(partial).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            db::giveModeOf(fd, target);
            ::close(fd);
        }
    } else {
        copyBeside(source, partial, target);
    }
    try {
        db::syncToDisk(partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // A journal left by the replaced file would be played into the restored
    // one at its next open: it goes before the rename.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        throw db::FileError(75, QStringLiteral("Cannot replace the database file."), target);
    }
    db::syncToDisk(QFileInfo(target).absolutePath());
}

RestoreOutcome RestoreDatabase(const RestorePlan &plan)
{
    using Status = RestoreOutcome::Status;
    RestoreOutcome outcome;

    zip::Reader reader(plan.archivePath);
    zip::ExtractOptions options;
    options.limits = plan.limits;
    options.progress = plan.progress;
    const zip::Result extracted = reader.isOpen() ? reader.extract({plan.memberName}, plan.workFolder, options)
                                                  : zip::Result{reader.code(), reader.message(), {}};
    if (!extracted.ok() || extracted.files.size() != 1) {
        for (const QString &f : extracted.files)
            QFile::remove(f);
        outcome.status = Status::ExtractFailed;
        outcome.code = extracted.ok() ? zip::kNothingMatched : extracted.code;
        outcome.message = extracted.message;
        return outcome;
    }
    const QString copy = extracted.files.first();
    struct RemoveCopy
    {
        QString path;
        ~RemoveCopy()
        {
            // The checks' lock file goes with the copy.
            QFile::remove(path);
            QFile::remove(path + QStringLiteral(".lck"));
        }
    } removeCopy{copy};

    outcome.message = CheckRestoredDatabase(copy, plan.isClubDatabase);
    if (!outcome.message.isEmpty()) {
        outcome.status = Status::NotValid;
        return outcome;
    }

    const bool targetExists = QFileInfo::exists(plan.targetPath);
    if ((targetExists || plan.replaceOpen) && plan.confirmOverwrite && !plan.confirmOverwrite()) {
        outcome.status = Status::Cancelled;
        return outcome;
    }
    if (targetExists) {
        const zip::Result archived = SilentBackup(plan.targetPath, plan.errorLogPath, &outcome.archivePath);
        if (!archived.ok()) {
            outcome.status = Status::ArchiveFailed;
            outcome.code = archived.code;
            outcome.message = archived.message;
            return outcome;
        }
        outcome.archived = true;
    }
    try {
        ReplaceDatabaseFile(copy, plan.targetPath);
    } catch (const std::exception &e) {
        outcome.status = Status::ReplaceFailed;
        outcome.message = QString::fromUtf8(e.what());
        return outcome;
    }
    return outcome;
}

} // namespace zt::backup
