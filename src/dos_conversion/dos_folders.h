#pragma once
// Finding the DOS program's data folders and naming the new club database.
#include <QString>
#include <QStringList>

#include <functional>

namespace zt::dos {

// Every folder at or below `start` that holds a file named `pattern`
// (without regard to case), depth first, a folder before those below it and
// subfolders in name order. Symbolic links are not followed, so a link that
// points back up the tree cannot make the search go round; folders named
// exactly "WINDOWS" or "WINNT" are passed over, as are folders that cannot
// be read. `visit`, when given, is told each folder as it is searched.
QStringList FindDosFolders(const QString &start, const QString &pattern = QStringLiteral("FAMILY.DBF"),
                           const std::function<void(const QString &)> &visit = {});

// The name rules of a new club database: not empty, at most 50 characters,
// none of the characters blank, ", ', /, \, :, |, period or dash.
inline constexpr int kMaxNewDatabaseName = 50;
bool IsValidNewDatabaseName(const QString &name);
// Whether the name holds one of the characters those rules forbid.
bool HasForbiddenNameCharacter(const QString &name);

// A DOS backup archive's name: contains "OBBACKUP" and ends with ".ZIP", in any case.
bool IsDosBackupName(const QString &path);

// What the marker file "obbackup.txt" of a DOS backup says.
struct DosBackupMarker
{
    bool valid = false; // begins with "SWZT"
    QString user, date, time;
    QStringList comments; // three lines, trimmed
    // "<date> at <time>  By '<user>'"
    QString createdText() const;
};
DosBackupMarker ReadDosBackupMarker(const QByteArray &bytes);

// What unpacking a DOS backup may write: its marker file is a few hundred
// bytes, and no table or memo file of the DOS program comes near the member
// cap (a DOS backup fitted on diskettes), so a damaged or hostile archive
// cannot fill the disk.
inline constexpr qint64 kMaxDosMarkerBytes = 64 * 1024;
inline constexpr qint64 kMaxDosBackupMemberBytes = qint64(256) << 20;
inline constexpr qint64 kMaxDosBackupBytes = qint64(1) << 30;

} // namespace zt::dos
