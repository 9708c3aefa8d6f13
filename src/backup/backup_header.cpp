/*
 * Lays the archive comment out on a line of spaces and reads it back by the same column positions,
 * with Windows-1252 bytes as the stored form between the two.
 */
#include "backup/backup_header.h"

#include "platform/text/cp1252.h"

namespace zt::backup {

namespace {

void put(QString &line, int column, int width, const QString &value)
{
    // Columns count from 1, string positions from 0. Exactly as many characters are replaced as
    // are put in, so a short value keeps the spaces behind it and the line keeps its length.
    line.replace(column - 1, qMin<qsizetype>(width, value.size()), value.left(width));
}

} // namespace

QString BackupCommentHeader(const QString &comment, const QString &organisation, const QString &version)
{
    QString line(kHeaderLength, QLatin1Char(' '));
    put(line, 1, 4, QString::fromLatin1(kHeaderMarker));
    put(line, 5, 100, comment);
    put(line, 105, 50, organisation);
    put(line, 155, 6, version);
    return line;
}

QString SilentBackupHeader()
{
    return BackupCommentHeader(QString::fromLatin1(kSilentBackupText), {}, {});
}

QByteArray HeaderBytes(const QString &header)
{
    return encodeCp1252(header);
}

BackupHeader ReadBackupHeader(const QByteArray &archiveComment)
{
    BackupHeader h;
    const QString text = decodeCp1252(archiveComment);
    h.valid = text.startsWith(QString::fromLatin1(kHeaderMarker), Qt::CaseSensitive);
    if (!h.valid)
        return h;
    h.comment = text.mid(4, 100);
    h.organisation = text.mid(104, 50).trimmed();
    h.version = text.mid(154, 6).trimmed();
    return h;
}

} // namespace zt::backup
