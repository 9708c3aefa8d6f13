/*
 * Builds the file names and texts used in backing up and restoring a database. Zip names are made
 * of a folder, a name and a two-digit number, and two functions look in the folder to choose that
 * number. They differ once the numbers run out: backups start again at 1, archives replace the
 * oldest file.
 */
#include "backup/backup_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zt::backup {

namespace {

QString twoDigits(int n)
{
    // Pads but never cuts: 7 gives "07", 100 gives "100".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString joined(const QString &folder, const QString &name)
{
    // A root such as "C:/" already ends in a slash and must not get a second one.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString BackupArchivePath(const QString &folder, const QString &shortName, int number)
{
    return joined(
        folder, QStringLiteral("ZT-BkUp") + shortName + QLatin1Char('-') + twoDigits(number) + QStringLiteral(".zip"));
}

NextBackup NextBackupArchive(const QString &folder, const QString &shortName)
{
    // Gaps are filled first: with 01 and 03 present, the answer is 02.
    for (int n = 1; n <= 99; ++n) {
        const QString candidate = BackupArchivePath(folder, shortName, n);
        if (!QFileInfo::exists(candidate))
            return {candidate, false};
    }
    // All 99 names exist, so true tells the caller that the file for number 1 is already there.
    return {BackupArchivePath(folder, shortName, 1), true};
}

QString ArchiveBackupPath(const QString &folder, const QString &name, int number)
{
    return joined(folder,
                  QStringLiteral("ZT-Archive-") + name + QLatin1Char('-') + twoDigits(number) + QStringLiteral(".zip"));
}

int NextArchiveNumber(const QString &folder, const QString &name)
{
    // The name is escaped so that a dot or bracket in it matches only itself.
    const QRegularExpression form(QStringLiteral("^ZT-Archive-") + QRegularExpression::escape(name)
                                      + QStringLiteral("-(\\d\\d)\\.zip$"),
                                  QRegularExpression::CaseInsensitiveOption);
    struct Found
    {
        int number;
        QDateTime modified;
    };
    QList<Found> found;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files)) {
        const auto m = form.match(entry.fileName());
        if (m.hasMatch())
            found.append({m.captured(1).toInt(), entry.lastModified()});
    }
    // Fewer files than kArchiveLimit cannot hold all its numbers, so the loop is sure to find a
    // free one. Past this block the list is not empty, which the dereference of oldest relies on.
    if (found.size() < kArchiveLimit) {
        for (int n = 1; n <= kArchiveLimit; ++n)
            if (std::none_of(found.begin(), found.end(), [n](const Found &f) { return f.number == n; }))
                return n;
    }
    // Ten or more: the oldest is replaced (equal times: the lower number).
    const auto oldest = std::min_element(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.modified != b.modified ? a.modified < b.modified : a.number < b.number;
    });
    return oldest->number;
}

QString DatabaseNameOf(const QString &databasePath)
{
    const QString file = QFileInfo(databasePath).fileName();
    // The last dot counts, so "Club.2024.mdb" gives "Club.2024"; a name whose only dot comes first
    // stays whole.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? file.left(dot) : file;
}

QString MegabytesText(qint64 bytes, QChar decimalPoint)
{
    // A megabyte here is a million bytes, rounded to hundredths: 12,345,678 becomes 1235 and reads
    // "12.35", 500,000 becomes 50 and reads ".5", and 3,000,000 reads "3.".
    const qint64 hundredths = qint64(std::llround(double(bytes) / 10000.0));
    const qint64 whole = hundredths / 100;
    const int fraction = int(hundredths % 100);
    QString text = whole > 0 ? QString::number(whole) : QString();
    text += decimalPoint;
    if (fraction != 0) {
        QString digits = twoDigits(fraction);
        if (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += digits;
    }
    return text + QStringLiteral(" megabytes");
}

QString ShortenedPath(const QString &path, int limit)
{
    // The limit counts only the tail kept: with 20, a longer path comes back as 3 + 3 + 20 = 26
    // characters.
    return path.size() <= limit ? path : path.left(3) + QStringLiteral("...") + path.right(limit);
}

QString MemberBaseName(const QString &memberName)
{
    // Cuts at the first dot, unlike DatabaseNameOf: "Club.2024.mdb" gives "Club".
    const qsizetype dot = memberName.indexOf(QLatin1Char('.'));
    return dot >= 0 ? memberName.left(dot) : memberName;
}

QString RestoreTargetPath(RestoreOption option, const QString &openDatabasePath, const QString &chosenFolder,
                          const QString &databaseName)
{
    const QString file = databaseName + QString::fromLatin1(kDatabaseExtension);
    switch (option) {
    // This choice alone ignores databaseName and keeps the open file's own name.
    case RestoreOption::ReplaceOpen: return openDatabasePath;
    case RestoreOption::OpenFolder: return joined(QFileInfo(openDatabasePath).absolutePath(), file);
    case RestoreOption::ChosenFolder: return joined(chosenFolder, file);
    }
    return {};
}

} // namespace zt::backup
