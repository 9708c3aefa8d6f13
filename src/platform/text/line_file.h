#pragma once
// Text files of lines: the memory files (.mem), the code lists and the
// peer programs' files. A line ends with CR LF, LF or a lone CR; what follows
// the last line's end is no line. Lines are written with CR LF after each,
// through a temporary file that replaces the old one only when all is written.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zt {

enum class LineEncoding {
    Utf8,
    Cp1252
};

// The lines of `text`, their ends left out.
QStringList splitLines(QStringView text);

// The lines of the file at `path`; nullopt when it cannot be read, with the
// reason in `error` when given.
std::optional<QStringList> readLines(const QString &path, LineEncoding encoding, QString *error = nullptr);

// Who may read a file that saveLines writes: what the umask leaves (a file
// replaced keeps its own permissions), or its owner alone, from the moment
// it is made, whatever the umask (files of members' data).
enum class LineFileAccess {
    Usual,
    OwnerOnly
};

// Writes `lines`, replacing the file at `path`; false when it cannot be
// written (the old file is then left as it was), with the reason in `error`.
bool saveLines(const QString &path, const QStringList &lines, LineEncoding encoding, QString *error = nullptr,
               LineFileAccess access = LineFileAccess::Usual);

} // namespace zt
