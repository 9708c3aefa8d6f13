/*
 * Walks a folder tree recursively, gathering into one list the folders where findFileNoCase meets
 * the wanted file, and checks names given as plain text. FindDosFolders makes the start absolute
 * and hands it to search, which passes the same list and callback down the levels.
 * ReadDosBackupMarker cuts a decoded marker file into fixed columns, which createdText later joins
 * into one line.
 */
#include "dos_folders.h"

#include "dos_conversion/dos_text.h"
#include "dos_conversion/mem_file.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace zt::dos {

namespace {

void search(const QString &folder, const QString &pattern, const std::function<void(const QString &)> &visit,
            QStringList &found, int depth)
{
    // The start is depth 0, so folders up to 64 levels below it are searched; deeper ones are
    // neither visited nor reported.
    if (depth > 64)
        return;
    if (visit)
        visit(folder);
    if (!findFileNoCase(folder, pattern).isEmpty())
        found << QDir::toNativeSeparators(QDir::cleanPath(folder));
    const QFileInfoList subfolders =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &sub : subfolders) {
        // The comparison minds case, so "Windows" is searched. The start folder itself does not
        // pass this test.
        if (sub.isSymLink() || sub.fileName() == QLatin1String("WINDOWS") || sub.fileName() == QLatin1String("WINNT")
            || !sub.isReadable())
            continue;
        search(sub.absoluteFilePath(), pattern, visit, found, depth + 1);
    }
}

} // namespace

QStringList FindDosFolders(const QString &start, const QString &pattern,
                           const std::function<void(const QString &)> &visit)
{
    QStringList found;
    if (QFileInfo(start).isDir())
        search(QFileInfo(start).absoluteFilePath(), pattern, visit, found, 0);
    return found;
}

bool HasForbiddenNameCharacter(const QString &name)
{
    for (QChar c : name)
        if (QStringLiteral(" \"'/\\:|.-").contains(c))
            return true;
    return false;
}

bool IsValidNewDatabaseName(const QString &name)
{
    return !name.isEmpty() && name.size() <= kMaxNewDatabaseName && !HasForbiddenNameCharacter(name);
}

bool IsDosBackupName(const QString &path)
{
    // Only the last part of the path counts: a folder called OBBACKUP does not make its files
    // match.
    const QString name = QFileInfo(path).fileName().toUpper();
    return name.contains(QLatin1String("OBBACKUP")) && name.endsWith(QLatin1String(".ZIP"));
}

DosBackupMarker ReadDosBackupMarker(const QByteArray &bytes)
{
    DosBackupMarker m;
    const QString text = decodeDosText(bytes);
    // Columns count from 1, so column(29, 50) takes offsets 28 to 77. Text that ends earlier gives
    // short or empty fields.
    auto column = [&](int first, int width) { return text.mid(first - 1, width).trimmed(); };
    // The fields below are filled even when the mark is absent, so callers must look at valid
    // first.
    m.valid = text.left(4) == QLatin1String("SWZT");
    m.user = column(29, 50);
    m.date = column(79, 10);
    m.time = column(89, 12);
    m.comments = {column(161, 40), column(201, 40), column(241, 40)};
    return m;
}

QString DosBackupMarker::createdText() const
{
    return date + QStringLiteral(" at ") + time + QStringLiteral("  By '") + user + QLatin1Char('\'');
}

} // namespace zt::dos
