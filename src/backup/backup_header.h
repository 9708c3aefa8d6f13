#pragma once
// The 160-character comment of backup archives: "ZTGR" in columns 1-4, the
// user's comment in 5-104, the organisation's name in 105-154 and the program
// version in 155-160, each left-aligned on a line of spaces and cut to its
// width. Stored in the zip as Windows-1252 bytes, one byte per column.
#include <QByteArray>
#include <QString>

namespace zt::backup {

inline constexpr int kHeaderLength = 160;
inline constexpr char kHeaderMarker[] = "ZTGR";
inline constexpr char kSilentBackupText[] = "Silent Backup";

// The header text for a comment, an organisation and a version (each cut to
// its columns; a line break of the comment counts as its two characters).
QString BackupCommentHeader(const QString &comment, const QString &organisation, const QString &version);
// The header of an archive backup taken before a restore: the marker and
// "Silent Backup", the rest spaces.
QString SilentBackupHeader();

// The header as the bytes stored in the archive, and back.
QByteArray HeaderBytes(const QString &header);

// What a reader takes from an archive comment.
struct BackupHeader
{
    bool valid = false;   // "ZTGR" in columns 1-4, exact case
    QString comment;      // columns 5-104 as they stand
    QString organisation; // columns 105-154, surrounding spaces removed
    QString version;      // columns 155-160, surrounding spaces removed
};
BackupHeader ReadBackupHeader(const QByteArray &archiveComment);

} // namespace zt::backup
