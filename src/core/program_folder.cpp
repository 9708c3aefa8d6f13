#include "core/program_folder.h"

#include "platform/db/beside_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt {

namespace {

QString ensureFolder(const QString &path, const char *what)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!QDir().mkpath(clean))
        throw std::runtime_error(std::string("Cannot create the ") + what + " " + clean.toStdString());
    return clean;
}

// Mode 0700 whatever the umask made of the folder.
bool restrictToOwner(const QString &folder)
{
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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

int sweepWorkFoldersIn(const QString &root, const QString &purpose)
{
    const QDir dir(root);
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
        // The folder of a killed run (or of a version that took no lock).
        const QString folder = dir.filePath(name);
        if (!QFileInfo::exists(folder) || QDir(folder).removeRecursively())
            ++removed;
        if (fd >= 0) {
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
    QDir(m_path).removeRecursively();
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
    QDir dir(m_path);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

bool MakePrivateFolder(const QString &path)
{
    return QDir().mkpath(path) && restrictToOwner(path);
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
