#pragma once
// The work of a backup and of a restore, without windows or questions of
// their own: a backup zips a consistent snapshot of the database with the
// error log; a restore extracts the database member into a private folder,
// checks it, keeps an archive backup of the file it replaces and only then
// puts it in place by rename. No step ever removes the only copy of a
// database.
#include "platform/zip/zip_archive.h"

#include <functional>
#include <limits>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::backup {

struct BackupRequest
{
    QString databasePath;                   // the club database file
    db::Database *openConnection = nullptr; // its open connection, or null to open one shared
    QString archivePath;                    // the backup archive to write
    QString header;                         // the 160-character comment
    QString userFilePath;                   // the club's user file, added beside the database when it exists
    QString errorLogPath;                   // added to the archive when it exists
    QString workFolder;                     // private folder for the snapshot
    Progress progress;
};
// Copies the database into a snapshot (VACUUM INTO: consistent even while
// other users write) and zips it, under the database's file name, with the
// user file and the error log into the archive, which appears only once
// complete, with the database file's permissions and group. The snapshot is
// removed afterwards. Never throws; a failed snapshot gives kFileError with
// the database's message.
zip::Result BackupDatabase(const BackupRequest &request);

// The archive backup of `databasePath` taken before a restore replaces it:
// "ZT-Archive-<name>-NN.zip" beside it with the silent header and the file's
// permissions and group, holding the file, its user file `userFilePath` when
// there is one, and the error log. The new archive is complete before the one
// it replaces is gone. `archivePath` receives the archive's path. Never throws.
zip::Result SilentBackup(const QString &databasePath, const QString &errorLogPath, QString *archivePath = nullptr,
                         const QString &userFilePath = {});

// Why a restored file is refused, or an empty text when it is a sound club
// database: the SQLite header, the integrity check and the club mark
// (`isClubDatabase`, given the file opened for reading). Never throws.
QString CheckRestoredDatabase(const QString &path, const std::function<bool(db::Database &)> &isClubDatabase);

// Puts `source` in place as `target`: moved (or, across file systems, copied)
// beside the target under a temporary name (locked, so that no sweep takes
// it meanwhile) with the target's permissions and group, or those of
// `modeReference` for a new target, written through to the disk, the
// target's stale journal files removed, then renamed over the target. A
// failure removes the temporary file and leaves the target as it was. Throws
// FileError (61 disk full, 75 otherwise).
void ReplaceDatabaseFile(const QString &source, const QString &target, const QString &modeReference = {});

// Removes what a killed backup or restore left of the club database
// `databasePath` in its folder: unfinished backup and archive backup
// archives of its name and the temporary copies of a restore of it or of
// its user file `userFilePath`, each only when no running program holds it.
// Gives how many files were removed; never throws.
int SweepBackupLeftovers(const QString &databasePath, const QString &userFilePath = {});

struct RestorePlan
{
    QString archivePath;
    QString memberName;   // the database member, as stored
    QString targetPath;   // the file the restore writes
    QString workFolder;   // private extraction folder
    QString errorLogPath; // for the archive backup
    // The user file: its member in the archive (taken along when the archive
    // holds it) and the file it is restored to, which the archive backup of
    // an existing target also keeps.
    QString userFileMember;
    QString userFileTarget;
    // Whose permissions and group a new target takes (see db::modeReferenceFor).
    QString modeReference;
    bool replaceOpen = false; // the first option: the target is the open database
    std::function<bool(db::Database &)> isClubDatabase;
    // Asked after the extracted copy passed its checks, when the target exists
    // (always with replaceOpen); false cancels.
    std::function<bool()> confirmOverwrite;
    Progress progress;
    zip::ExtractLimits limits;
};

struct RestoreOutcome
{
    enum class Status {
        Done,
        ExtractFailed,
        NotValid,
        Cancelled,
        ArchiveFailed,
        ReplaceFailed
    };
    Status status = Status::Done;
    int code = 0;          // the zip code of ExtractFailed and ArchiveFailed
    QString message;       // the reason of a failure
    bool archived = false; // a previous database was kept in an archive backup
    QString archivePath;
    bool userFileRestored = false; // the archive's user file is in place beside the database
    QString userFileMessage;       // why the user file could not be put in place (the database was)
};
// A restored club can hold at most this many times its archive's size
// (deflate packs a file of zeros about a thousand times smaller; a club's
// pages far less), and never less than the floor.
inline constexpr qint64 kRestoreRatio = 200;
inline constexpr qint64 kRestoreFloorBytes = qint64(256) << 20;
qint64 RestoreMemberBound(qint64 archiveBytes);

// What a restore may unpack from an archive: each member at most
// memberBytes, all of them together at most totalBytes (the free space of
// the work folder), for an archive of `archiveBytes`. `refusal` says why the members named `members` (base
// names) cannot be unpacked at all, by the sizes they state; empty when they
// can. Reads only the archive's directory.
struct RestoreBound
{
    qint64 memberBytes = std::numeric_limits<qint64>::max();
    qint64 totalBytes = std::numeric_limits<qint64>::max();
    QString refusal;
};
RestoreBound RestoreBoundOf(const zip::Reader &reader, qint64 archiveBytes, const QStringList &members,
                            const QString &workFolder);

// The restore: extract, check, ask, archive, replace. Every failure before the
// replacement leaves the target untouched; the extracted copy is removed.
RestoreOutcome RestoreDatabase(const RestorePlan &plan);

} // namespace zt::backup
