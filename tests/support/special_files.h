#pragma once
// Names that are no regular files, as they may lie where a user picks a file:
// a named pipe that no writer ever opens, a link to a device that reads
// without end, a folder.
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace zt::test {

enum class Special {
    Pipe,
    LinkToZero,
    Folder,
};
inline constexpr Special kSpecials[] = {Special::Pipe, Special::LinkToZero, Special::Folder};

inline const char *specialName(Special kind)
{
    switch (kind) {
    case Special::Pipe: return "named pipe";
    case Special::LinkToZero: return "link to /dev/zero";
    default: return "folder";
    }
}

// Makes `path` (which must not exist) a name of that kind.
inline bool makeSpecial(Special kind, const QString &path)
{
    switch (kind) {
    case Special::Pipe: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Special::LinkToZero: return QFile::link(QStringLiteral("/dev/zero"), path);
    default: return QDir().mkdir(path);
    }
}

} // namespace zt::test
