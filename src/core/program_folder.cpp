#include "core/program_folder.h"

#include "platform/db/beside_files.h"
#include "platform/db/db_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zt {

namespace {

QString ensureFolder(const QString &path, const char *what)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!QDir().mkpath(clean))
        throw std::runtime_error(std::string("Cannot create the ") + what + " " + clean.toStdString());
    return clean;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void tell(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// What stands under a name, in plain words.
QString kindText(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISREG(mode))
        return QStringLiteral("a file");
    return QStringLiteral("no file or folder");
}

enum class Own {
    Folder,
    File,
};

// Why what stands under `path` (as lstat saw it) is not the program's.
QString notOurs(const QString &path, Own wanted, const struct stat &st)
{
    const bool rightKind = wanted == Own::Folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    if (rightKind)
        return QStringLiteral("%1 belongs to another user, not to this program: it is left alone.").arg(native(path));
    return QStringLiteral("%1 is %2, not a %3 of this program's: it is left alone as it is.")
        .arg(native(path), kindText(st.st_mode),
             wanted == Own::Folder ? QStringLiteral("folder") : QStringLiteral("file"));
}

// Opens `path` for reading only when what stands under it is the program's:
// a real folder (or plain file) of this user's, as lstat sees it before the
// open, which neither follows a link nor waits, and as the opened
// descriptor shows it (a name swapped since the look is refused). The
// descriptor, or -1 with `missing` set when nothing has the name, else with
// `why`.
int openOwn(const QString &path, Own wanted, QString *why, bool *missing = nullptr)
{
    if (missing)
        *missing = false;
    const QByteArray name = QFile::encodeName(path);
    struct stat named
    { };
    if (::lstat(name.constData(), &named) != 0) {
        if (errno == ENOENT && missing)
            *missing = true;
        tell(why, QStringLiteral("%1 cannot be looked at: %2.").arg(native(path), errnoText(errno)));
        return -1;
    }
    const bool rightKind = wanted == Own::Folder ? S_ISDIR(named.st_mode) : S_ISREG(named.st_mode);
    if (!rightKind || named.st_uid != ::geteuid()) {
        tell(why, notOurs(path, wanted, named));
        return -1;
    }
    const int fd =
        ::open(name.constData(),
               O_RDONLY | (wanted == Own::Folder ? O_DIRECTORY : 0) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        tell(why, QStringLiteral("%1 cannot be opened: %2.").arg(native(path), errnoText(errno)));
        return -1;
    }
    struct stat opened
    { };
    if (::fstat(fd, &opened) != 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        ::close(fd);
        tell(why, QStringLiteral("%1 changed while it was looked at: it is left alone.").arg(native(path)));
        return -1;
    }
    return fd;
}

// Gives the program's folder or file `path` `mode`, through a descriptor
// opened as openOwn opens it. True when it is missing and `missingOk`.
bool restrictOwn(const QString &path, Own wanted, mode_t mode, bool missingOk, QString *why)
{
    bool missing = false;
    const int fd = openOwn(path, wanted, why, &missing);
    if (fd < 0)
        return missing && missingOk;
    const bool done = ::fchmod(fd, mode) == 0;
    if (!done)
        tell(why, QStringLiteral("%1 cannot be made private: %2.").arg(native(path), errnoText(errno)));
    ::close(fd);
    return done;
}

// Mode 0700 whatever the umask made of the folder.
bool restrictToOwner(const QString &folder)
{
    return restrictOwn(folder, Own::Folder, 0700, false, nullptr);
}

QString cacheRoot()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    return ensureFolder(cache, "cache folder");
}

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < 6; ++i)
        out += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return out;
}

bool removeFolderAt(int parentFd, const char *name);

// Removes everything inside the open folder `folderFd`, never through a
// link: each name is looked at without following it (a link, wherever it
// points, is removed itself), and a folder inside is opened relative to its
// parent, refusing a link put in its place since the look, so that nothing
// outside the tree is reached by a name swapped meanwhile. True when all of
// it is gone.
bool emptyFolderAt(int folderFd)
{
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return false;
    DIR *listing = ::fdopendir(listFd);
    if (!listing) {
        ::close(listFd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    bool all = true;
    for (const std::string &name : names) {
        struct stat st
        { };
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = all && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!removeFolderAt(folderFd, name.c_str()))
                all = false;
        } else if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            all = false;
        }
    }
    return all;
}

// Removes the folder `name` of the open folder `parentFd` with everything in
// it, never through a link: a name that is no real folder (a link, a file, a
// pipe) is not opened and stays, as does what a link points to.
bool removeFolderAt(int parentFd, const char *name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool emptied = emptyFolderAt(fd);
    ::close(fd);
    // A link put under the name meanwhile is refused here too (ENOTDIR).
    return emptied && ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

// An open folder, closed with the object.
struct FolderFd
{
    explicit FolderFd(const QString &path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    { }
    ~FolderFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FolderFd(const FolderFd &) = delete;
    FolderFd &operator=(const FolderFd &) = delete;
    int fd;
};

// Removes the folder `path` with everything in it, never through a link.
bool removeFolderTree(const QString &path)
{
    const QFileInfo info(path);
    const FolderFd parent(info.absolutePath());
    return parent.fd >= 0 && removeFolderAt(parent.fd, QFile::encodeName(info.fileName()).constData());
}

int sweepWorkFoldersIn(const QString &root, const QString &purpose)
{
    const QDir dir(root);
    const FolderFd rootFd(root);
    if (rootFd.fd < 0)
        return 0;
    QStringList names = dir.entryList({purpose + QStringLiteral("-??????")},
                                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    // A lock file whose folder was never made (a run killed in between).
    for (QString lock : dir.entryList({purpose + QStringLiteral("-??????.lck")}, QDir::Files | QDir::Hidden)) {
        lock.chop(4);
        if (!names.contains(lock))
            names << lock;
    }
    int removed = 0;
    for (const QString &name : std::as_const(names)) {
        const QByteArray folderName = QFile::encodeName(name);
        // Only a real folder is ever a work folder: what else stands under
        // its name (a link, wherever it points, a file, a pipe) is no folder
        // of the program's, and it and its lock file are left alone.
        struct stat st
        { };
        const bool folderThere = ::fstatat(rootFd.fd, folderName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!folderThere && errno != ENOENT)
            continue;
        if (folderThere && !S_ISDIR(st.st_mode))
            continue;
        const QString lockPath = dir.filePath(name + QStringLiteral(".lck"));
        const QByteArray lock = QFile::encodeName(lockPath);
        // The lock file is looked at before it is opened: what is no plain
        // file under its name (a pipe, a socket, a folder, a link) is no
        // lock of the program's, and it and its folder are left alone at
        // once, as is a lock file this account cannot open.
        bool notPlain = false;
        const int fd = db::openPlainFile(lockPath, O_RDONLY, &notPlain);
        if (fd < 0 && (notPlain || errno != ENOENT))
            continue;
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // a running program works in it
            continue;
        }
        // The folder of a killed run (or of a version that took no lock),
        // removed without following a link in it or under its name; its
        // lock goes only once the folder is gone.
        const bool gone = !folderThere || removeFolderAt(rootFd.fd, folderName.constData());
        if (gone)
            ++removed;
        if (fd >= 0) {
            if (gone)
                ::unlink(lock.constData());
            ::close(fd);
        }
    }
    return removed;
}

} // namespace

QString programFolder()
{
    const QString home = qEnvironmentVariable("ZENTALLY_HOME");
    if (!home.isEmpty())
        return ensureFolder(home, "program folder");
    return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), "program folder");
}

QString programFile(const QString &name)
{
    return QDir(programFolder()).filePath(name);
}

WorkFolder::WorkFolder(const QString &purpose)
{
    const QString root = cacheRoot();
    sweepWorkFoldersIn(root, purpose);
    // The lock comes first and the folder second, so that a sweep never
    // finds a folder of a living run without its lock.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(root).filePath(purpose + QLatin1Char('-') + randomSuffix());
        int fd = -1;
        try {
            fd = db::takeNewLock(path + QStringLiteral(".lck"));
        } catch (const std::exception &e) {
            throw std::runtime_error("Cannot create a work folder under " + root.toStdString() + ": " + e.what());
        }
        if (fd < 0)
            continue;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
            const int err = errno;
            ::unlink(QFile::encodeName(path + QStringLiteral(".lck")).constData());
            ::close(fd);
            if (err == EEXIST)
                continue;
            throw std::runtime_error("Cannot create a work folder under " + root.toStdString() + ": "
                                     + std::strerror(err));
        }
        restrictToOwner(path);
        m_path = path;
        m_lockFd = fd;
        return;
    }
    throw std::runtime_error("Cannot create a work folder under " + root.toStdString());
}

WorkFolder::~WorkFolder()
{
    removeFolderTree(m_path);
    ::unlink(QFile::encodeName(m_path + QStringLiteral(".lck")).constData());
    ::close(m_lockFd);
}

QString WorkFolder::path() const
{
    return m_path;
}

QString WorkFolder::file(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

void WorkFolder::empty()
{
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    emptyFolderAt(fd);
    ::close(fd);
}

bool MakePrivateFolder(const QString &path, QString *why)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QString parent = QFileInfo(clean).absolutePath();
    if (!QDir().mkpath(parent)) {
        tell(why, QStringLiteral("The folder %1 cannot be made.").arg(native(parent)));
        return false;
    }
    // Made private from the start; a name that is there already (a link
    // too, wherever it points) is looked at as it stands.
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST) {
        tell(why, QStringLiteral("The folder %1 cannot be made: %2.").arg(native(clean), errnoText(errno)));
        return false;
    }
    return restrictOwn(clean, Own::Folder, 0700, false, why);
}

bool MakePrivateFile(const QString &path, QString *why)
{
    return restrictOwn(path, Own::File, 0600, true, why);
}

bool IsOwnFileOrMissing(const QString &path, QString *why)
{
    bool missing = false;
    const int fd = openOwn(path, Own::File, why, &missing);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0 || missing;
}

void RequireOwnFileOrMissing(const QString &path)
{
    QString why;
    if (!IsOwnFileOrMissing(path, &why))
        throw FileError(dberr::PathAccess, why, path);
}

bool RemoveOwnFile(const QString &path, QString *why)
{
    bool missing = false;
    const int fd = openOwn(path, Own::File, why, &missing);
    if (fd < 0)
        return missing;
    ::close(fd);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        tell(why, QStringLiteral("%1 cannot be deleted: %2.").arg(native(path), errnoText(errno)));
        return false;
    }
    return true;
}

bool DeleteFilesOfOwnFolder(const QString &path, QString *why)
{
    const int folderFd = openOwn(path, Own::Folder, why);
    if (folderFd < 0)
        return false;
    bool all = false;
    const int listFd = ::dup(folderFd);
    DIR *listing = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!listing) {
        if (listFd >= 0)
            ::close(listFd);
    } else {
        std::vector<std::string> names;
        while (const dirent *entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(listing);
        all = true;
        for (const std::string &name : names) {
            struct stat st
            { };
            if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
                continue;
            if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
                all = false;
        }
    }
    ::close(folderFd);
    if (!all)
        tell(why, QStringLiteral("Not every file in %1 could be deleted.").arg(native(path)));
    return all;
}

int SweepWorkFolders(const QString &purpose)
{
    try {
        return sweepWorkFoldersIn(cacheRoot(), purpose);
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace zt
