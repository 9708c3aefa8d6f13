#include "platform/db/beside_files.h"

#include "platform/db/db_error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::db {

namespace {

std::atomic<int> tempCounter{0};

// The kinds of temporary that compact, repair, a new database and a
// restore write, each with a lock file of its own: copies made under the
// database's own lock, and temporaries of their own.
constexpr const char *kCopyKinds[] = {"compact", "repair"};
constexpr const char *kLockedKinds[] = {"new", "restore"};
// The club database that a conversion builds before it takes its name.
constexpr char kConversionPart[] = "part";

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void throwFileError(int err, const QString &path)
{
    throw FileError(err == ENOSPC ? dberr::DiskFull : dberr::PathAccess,
                    QStringLiteral("Path/File access error: %1 (%2)").arg(path, errnoText(err)), path);
}

// A step whose failure changes nothing the caller can mend.
void bestEffort(int)
{ }

// Whether `path` is a file itself (not a link, a folder or a device).
bool isPlainFile(const QByteArray &path)
{
    struct stat st
    { };
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens `path` with `flags` only when the name is a plain file itself. What
// the name is comes from lstat before any open: a named pipe, a socket, a
// device, a folder or a link under it is left alone at once. The open
// neither follows a link nor waits (a pipe put there since the lstat opens
// at once or not at all), and what it opened must be the file the lstat saw.
// -1 otherwise, with `notPlain` set when the name is there but no plain file.
int openPlainName(const QByteArray &path, int flags, bool *notPlain = nullptr)
{
    if (notPlain)
        *notPlain = false;
    struct stat named
    { };
    if (::lstat(path.constData(), &named) != 0)
        return -1;
    if (!S_ISREG(named.st_mode)) {
        if (notPlain)
            *notPlain = true;
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (notPlain && errno == ELOOP)
            *notPlain = true; // a link put there since
        return -1;
    }
    struct stat opened
    { };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != named.st_ino
        || opened.st_dev != named.st_dev) {
        ::close(fd);
        if (notPlain)
            *notPlain = true;
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The lock file `lock` of one of the program's temporaries, opened and
// locked when it is there, a file itself (not a link, a pipe, a socket or a
// folder) and free: its writer is gone. -1 otherwise (a lock this user may
// not open, another account's, may be held: its writer is taken to be at
// work). The caller closes it.
int takeFreeLock(const QByteArray &lock)
{
    const int fd = openPlainName(lock, O_RDONLY);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // its maker is still at work
        return -1;
    }
    return fd;
}

} // namespace

QString tempPathBeside(const QString &path, const char *what)
{
    return QStringLiteral("%1.%2-%3-%4").arg(path, QLatin1String(what)).arg(::getpid()).arg(++tempCounter);
}

void giveModeOf(int fd, const QString &reference)
{
    struct stat want
    { };
    struct stat have
    { };
    if (::stat(QFile::encodeName(reference).constData(), &want) != 0 || ::fstat(fd, &have) != 0)
        return;
    // Best effort: a user who is no member of the group keeps his own, and
    // only the owner may change the permissions.
    if (have.st_gid != want.st_gid)
        bestEffort(::fchown(fd, uid_t(-1), want.st_gid));
    const mode_t bits = want.st_mode & 0666;
    if ((have.st_mode & 07777) != bits)
        bestEffort(::fchmod(fd, bits));
}

void createEmptyLike(const QString &path, const QString &reference)
{
    const QByteArray name = QFile::encodeName(path);
    // Private until it has the reference's permissions.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST)
            throw FileError(dberr::FileExists, QStringLiteral("File already exists: %1").arg(path), path);
        throwFileError(err, path);
    }
    giveModeOf(fd, reference);
    ::close(fd);
}

void syncToDisk(const QString &path)
{
    // Never waits on a pipe put under the name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwFileError(errno, path);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw FileError(err == ENOSPC ? dberr::DiskFull : dberr::PathAccess,
                        QStringLiteral("Could not write %1 to disk.").arg(path), path);
}

void publishFile(const QString &from, const QString &to)
{
    syncToDisk(from);
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int rc = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        // A file system without that kind of rename: a hard link is just as
        // refusing of an existing name; without links, look first.
        rc = ::link(source.constData(), target.constData());
        if (rc == 0)
            ::unlink(source.constData());
        else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)
            rc = QFileInfo::exists(to) ? (errno = EEXIST, -1) : ::rename(source.constData(), target.constData());
    }
    if (rc != 0) {
        const int err = errno;
        if (err == EEXIST)
            throw FileError(dberr::FileExists, QStringLiteral("File already exists: %1").arg(to), to);
        throwFileError(err, to);
    }
    syncToDisk(QFileInfo(to).absolutePath());
}

int lockBeside(const QString &lockPath, const QString &reference, bool exclusive, LockRefusal *refusal)
{
    if (refusal)
        *refusal = LockRefusal::None;
    const QByteArray name = QFile::encodeName(lockPath);
    int fd = -1;
    int err = 0;
    // A lock file removed between the two opens (a sweep of a finished
    // creation's files) is simply made again.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        // Private from its creation: it then gets the reference's own
        // permissions and group, and stays private where there is none.
        // (An exclusive creation opens nothing that is there already.)
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd >= 0)
            break;
        const int createErr = errno;
        // One that is there is taken only when it is a plain file: a pipe,
        // a socket, a folder or a link under its name is no lock file.
        bool notPlain = false;
        fd = openPlainName(name, O_RDWR, &notPlain);
        if (fd < 0 && !notPlain && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // Another account's lock file that refuses writing: a lock taken
            // through a descriptor for reading counts all the same.
            fd = openPlainName(name, O_RDONLY, &notPlain);
        }
        if (notPlain)
            throw FileError(dberr::PathAccess,
                            QStringLiteral("Path/File access error: %1 is no file the program can lock (a folder, a "
                                           "pipe, a socket, a device or a link has its name).")
                                .arg(lockPath),
                            lockPath);
        err = fd < 0 && errno == ENOENT ? createErr : errno;
        if (fd < 0 && err != EEXIST)
            break;
    }
    if (fd < 0)
        throwFileError(err, lockPath);
    // Also mends a lock file that an older run made with other permissions.
    giveModeOf(fd, reference);

    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return fd;
    const int lockErr = errno;
    if (lockErr != EWOULDBLOCK) {
        ::close(fd);
        throwFileError(lockErr, lockPath);
    }
    // Refused: tell "in use by others" from "held exclusively by another".
    if (refusal) {
        *refusal = LockRefusal::HeldExclusive;
        if (exclusive && ::flock(fd, LOCK_SH | LOCK_NB) == 0)
            *refusal = LockRefusal::HeldShared;
    }
    ::close(fd);
    return -1;
}

WriteAccess writeAccess(const QString &path)
{
    const QFileInfo info(path);
    // The effective user's rights, as the opens below will meet them.
    if (::faccessat(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), W_OK, AT_EACCESS) != 0)
        return WriteAccess::FileReadOnly;
    if (::faccessat(AT_FDCWD, QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return WriteAccess::FolderReadOnly;
    return WriteAccess::Writable;
}

QString readOnlyDescription(const QString &path, WriteAccess access)
{
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (access == WriteAccess::FolderReadOnly)
        return QStringLiteral("The club database %1 can only be read: your user may not write in its folder %2, "
                              "where every change needs files of its own beside the database. Nothing can be saved "
                              "in it.")
            .arg(native, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    return QStringLiteral("The club database %1 can only be read: your user may not write to its file. Nothing can "
                          "be saved in it.")
        .arg(native);
}

namespace {

// Whether `rest` is `kind` followed by "-<digits>-<digits>": the shape of
// the names that tempPathBeside gives.
bool madeBeside(const QByteArray &rest, const char *kind)
{
    const QByteArray lead = QByteArray(kind) + '-';
    if (!rest.startsWith(lead))
        return false;
    const QList<QByteArray> numbers = rest.mid(lead.size()).split('-');
    return numbers.size() == 2 && std::all_of(numbers.begin(), numbers.end(), [](const QByteArray &n) {
               return !n.isEmpty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
           });
}

} // namespace

int sweepLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray stem = QFile::encodeName(info.fileName()) + '.';

    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    // Each temporary by its name, whichever of its files (itself, its
    // journal, its lock) was found.
    QSet<QByteArray> temporaries;
    while (const dirent *entry = ::readdir(dir)) {
        QByteArray base(entry->d_name);
        if (!base.startsWith(stem))
            continue;
        if (base.endsWith(".lck"))
            base.chop(4);
        else if (base.endsWith("-journal"))
            base.chop(8);
        const QByteArray rest = base.mid(stem.size());
        bool ours = rest == kConversionPart
            || (rest.startsWith(QByteArray(kConversionPart) + '.')
                && madeBeside(rest.mid(qsizetype(sizeof kConversionPart)), "new"));
        for (const char *kind : kCopyKinds)
            ours = ours || madeBeside(rest, kind);
        for (const char *kind : kLockedKinds)
            ours = ours || madeBeside(rest, kind);
        if (ours)
            temporaries.insert(folder + '/' + base);
    }
    ::closedir(dir);

    int removed = 0;
    for (const QByteArray &base : std::as_const(temporaries))
        removed += sweepLockedTemporary(QFile::decodeName(base));
    return removed;
}

int sweepLockedTemporary(const QString &path)
{
    const QByteArray base = QFile::encodeName(path);
    const QByteArray lock = base + ".lck";
    // The lock file is the mark of the program's own temporaries (made
    // before the temporary, removed after it): without one, or with one that
    // another account's writer may be holding, the file is not ours to take.
    const int fd = takeFreeLock(lock);
    if (fd < 0)
        return 0;
    int removed = 0;
    // A link under one of these names is no file the program made.
    for (const QByteArray &file : {base, base + "-journal"})
        if (isPlainFile(file) && ::unlink(file.constData()) == 0)
            ++removed;
    if (::unlink(lock.constData()) == 0)
        ++removed;
    ::close(fd);
    return removed;
}

void giveModeOfPath(const QString &path, const QString &reference)
{
    if (reference.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    giveModeOf(fd, reference);
    ::close(fd);
}

QString modeReferenceFor(const QString &target, const QString &cameFrom, const QString &siblingPattern)
{
    const QFileInfo info(target);
    if (info.exists())
        return info.absoluteFilePath();
    const QFileInfo from(cameFrom);
    if (!cameFrom.isEmpty() && from.exists() && from.absolutePath() == info.absolutePath())
        return from.absoluteFilePath();
    const QStringList siblings =
        QDir(info.absolutePath()).entryList({siblingPattern}, QDir::Files | QDir::Hidden, QDir::Name);
    if (!siblings.isEmpty())
        return QDir(info.absolutePath()).filePath(siblings.first());
    if (!cameFrom.isEmpty() && from.exists())
        return from.absoluteFilePath();
    return {};
}

int openPlainFile(const QString &path, int flags, bool *notPlain)
{
    return openPlainName(QFile::encodeName(path), flags, notPlain);
}

int takeNewLock(const QString &lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return -1;
        throwFileError(errno, lockPath);
    }
    // A sweep may have taken the new file for a left-over between the
    // creation and the lock: then the lock holds on a file that is gone.
    struct stat held
    { };
    struct stat named
    { };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::stat(name.constData(), &named) != 0
        || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

constexpr char kPartMark[] = ".part-";
// The temporary of a fixed name: kFixedLead + six letters or digits +
// kFixedTail, as long whatever its target is called.
constexpr char kFixedLead[] = ".zt-";
constexpr char kFixedTail[] = ".part";
constexpr int kSuffixLength = 6;
constexpr char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The letters of libzip's own temporary name ("<archive>.XXXXXX" filled in).
constexpr char kArchiveCopyLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

QString randomSuffix()
{
    QString out;
    for (int i = 0; i < kSuffixLength; ++i)
        out += QLatin1Char(kSuffixLetters[QRandomGenerator::global()->bounded(int(sizeof kSuffixLetters - 1))]);
    return out;
}

bool allOf(const QByteArray &text, const char *letters)
{
    return std::all_of(text.begin(), text.end(), [letters](char c) { return c != 0 && std::strchr(letters, c); });
}

// The temporary that `name` belongs to ("." + target + ".part-" + suffix),
// when `name` is that temporary, its lock file or what `writer` makes beside
// it; else empty.
QByteArray partialOf(const QByteArray &name, PartialWriter writer)
{
    const qsizetype mark = name.lastIndexOf(kPartMark);
    if (!name.startsWith('.') || mark < 2)
        return {};
    const qsizetype suffixAt = mark + qsizetype(sizeof kPartMark - 1);
    const QByteArray suffix = name.mid(suffixAt, kSuffixLength);
    if (suffix.size() != kSuffixLength || !allOf(suffix, kSuffixLetters))
        return {};
    const QByteArray partial = name.left(suffixAt + kSuffixLength);
    const QByteArray after = name.mid(partial.size());
    if (after.isEmpty() || after == ".lck")
        return partial;
    if (writer == PartialWriter::Archive && after.size() == 1 + kSuffixLength && after.startsWith('.')
        && allOf(after.mid(1), kArchiveCopyLetters))
        return partial;
    return {};
}

// The temporary of a fixed name that `name` is, or whose lock file it is;
// else empty.
QByteArray fixedPartialOf(const QByteArray &name)
{
    const qsizetype lead = qsizetype(sizeof kFixedLead - 1);
    const qsizetype length = lead + kSuffixLength + qsizetype(sizeof kFixedTail - 1);
    const QByteArray partial = name.left(length);
    if (partial.size() != length || !partial.startsWith(kFixedLead) || !partial.endsWith(kFixedTail)
        || !allOf(partial.mid(lead, kSuffixLength), kSuffixLetters))
        return {};
    const QByteArray after = name.mid(length);
    return after.isEmpty() || after == ".lck" ? partial : QByteArray();
}

// Removes the files of each temporary in `groups` (by the temporary's
// name, the names of its files found in the folder `dirName`) whose writer
// is gone: the lock file, made before the temporary and removed after it,
// is the mark of a writer of this program; without one, or with one that is
// no plain file, the files are not ours. Gives how many were removed.
int removeStalePartials(const QByteArray &dirName, const QMap<QByteArray, QList<QByteArray>> &groups)
{
    int removed = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QByteArray lock = dirName + '/' + it.key() + ".lck";
        const int fd = takeFreeLock(lock);
        if (fd < 0)
            continue;
        for (const QByteArray &name : it.value()) {
            const QByteArray path = dirName + '/' + name;
            if (!name.endsWith(".lck") && isPlainFile(path) && ::unlink(path.constData()) == 0)
                ++removed;
        }
        if (::unlink(lock.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace

LockedPartial::LockedPartial(const QString &target, PartialName naming)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = naming == PartialName::Fixed
            ? folder.filePath(QLatin1String(kFixedLead) + randomSuffix() + QLatin1String(kFixedTail))
            : folder.filePath(QLatin1Char('.') + info.fileName() + QLatin1String(kPartMark) + randomSuffix());
        const int fd = takeNewLock(candidate + QStringLiteral(".lck"));
        if (fd < 0)
            continue;
        const int file =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file < 0) {
            const int err = errno;
            ::unlink(QFile::encodeName(candidate + QStringLiteral(".lck")).constData());
            ::close(fd);
            if (err == EEXIST)
                continue;
            throwFileError(err, candidate);
        }
        ::close(file);
        m_path = candidate;
        m_lockFd = fd;
        return;
    }
    throw FileError(dberr::PathAccess, QStringLiteral("Cannot create a file in %1.").arg(info.absolutePath()),
                    info.absolutePath());
}

LockedPartial::~LockedPartial()
{
    // The temporary goes before its lock, so no sweep ever sees it unlocked.
    ::unlink(QFile::encodeName(m_path).constData());
    ::unlink(QFile::encodeName(m_path + QStringLiteral(".lck")).constData());
    ::close(m_lockFd);
}

int sweepPartials(const QString &folder, const std::function<bool(const QString &targetName)> &wanted,
                  PartialWriter writer)
{
    const QByteArray dirName = QFile::encodeName(folder);
    DIR *dir = ::opendir(dirName.constData());
    if (!dir)
        return 0;
    // Every file of one temporary, by the temporary's name.
    QMap<QByteArray, QList<QByteArray>> groups;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QByteArray partial = partialOf(name, writer);
        if (partial.isEmpty())
            continue;
        const QByteArray target = partial.mid(1, partial.size() - 1 - qsizetype(sizeof kPartMark - 1) - kSuffixLength);
        if (wanted && !wanted(QFile::decodeName(target)))
            continue;
        groups[partial] << name;
    }
    ::closedir(dir);
    return removeStalePartials(dirName, groups);
}

int sweepFixedPartials(const QString &folder)
{
    const QByteArray dirName = QFile::encodeName(folder);
    DIR *dir = ::opendir(dirName.constData());
    if (!dir)
        return 0;
    QMap<QByteArray, QList<QByteArray>> groups;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (const QByteArray partial = fixedPartialOf(name); !partial.isEmpty())
            groups[partial] << name;
    }
    ::closedir(dir);
    return removeStalePartials(dirName, groups);
}

} // namespace zt::db
