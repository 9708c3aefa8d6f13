#include "platform/text/line_file.h"

#include "platform/text/cp1252.h"

#include <QFile>
#include <QSaveFile>

namespace zt {

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start).toString();
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start).toString();
    return lines;
}

std::optional<QStringList> readLines(const QString &path, LineEncoding encoding, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    return splitLines(encoding == LineEncoding::Cp1252 ? decodeCp1252(bytes) : QString::fromUtf8(bytes));
}

bool saveLines(const QString &path, const QStringList &lines, LineEncoding encoding, QString *error,
               LineFileAccess access)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += encoding == LineEncoding::Cp1252 ? encodeCp1252(line) : line.toUtf8();
        bytes += "\r\n";
    }
    QSaveFile file(path);
    // The explicit flush matters: commit() flushes the buffer while closing
    // and does not see a write that fails there (a full disk), so it would
    // put a cut-off file in place of the old one.
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The new file is still empty: made private before anything is in it.
    // Best effort, as a disk without permissions cannot keep them.
    if (access == LineFileAccess::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace zt
