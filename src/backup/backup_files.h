#pragma once
// Names and numbers of the archives: the backups "ZT-BkUp<short name>-NN.zip"
// (01 to 99) in the folder the user picks, the archive backups
// "ZT-Archive-<name>-NN.zip" (01 to 10, the oldest replaced) beside a database
// that a restore replaces, and the texts and paths the restore window shows.
#include <QDateTime>
#include <QString>

namespace zt::backup {

// The extension of club database files, and of the member a restore takes.
inline constexpr char kDatabaseExtension[] = ".zdb";

// "<folder>/ZT-BkUp<shortName>-NN.zip" with NN two digits.
QString BackupArchivePath(const QString &folder, const QString &shortName, int number);

struct NextBackup
{
    QString path;
    bool exists = false; // all 99 numbers are taken: number 01 is proposed for overwriting
};
// The first number from 01 to 99 with no file in `folder`; when all exist, 01.
NextBackup NextBackupArchive(const QString &folder, const QString &shortName);

// "<folder>/ZT-Archive-<name>-NN.zip".
QString ArchiveBackupPath(const QString &folder, const QString &name, int number);
// The number of the next archive backup of `name` in `folder`: the lowest
// free number from 1 to 10, or, with ten present, the number of the archive
// last modified longest ago. Only names of exactly that form count.
int NextArchiveNumber(const QString &folder, const QString &name);
inline constexpr int kArchiveLimit = 10;

// The database name of a database file: its file name without the extension.
QString DatabaseNameOf(const QString &databasePath);

// The member's size as the restore window shows it: bytes / 1,000,000 with
// at most two decimals, no zero before the separator, the separator kept
// after a whole number, then " megabytes" ("2.5", ".25", "12.").
QString MegabytesText(qint64 bytes, QChar decimalPoint = QLatin1Char('.'));

// A path shown in a label: whole up to `limit` characters, else its first
// three characters, "..." and its last `limit`.
QString ShortenedPath(const QString &path, int limit);

// The base name of a stored member: up to its first point, or the whole name.
QString MemberBaseName(const QString &memberName);

// Where a restore writes the database.
enum class RestoreOption {
    ReplaceOpen = 0,
    OpenFolder = 1,
    ChosenFolder = 2
};
// The target file: the open database itself (first option), the database
// name in the open database's folder (second) or in the chosen folder
// (third; one separator between folder and name).
QString RestoreTargetPath(RestoreOption option, const QString &openDatabasePath, const QString &chosenFolder,
                          const QString &databaseName);

} // namespace zt::backup
