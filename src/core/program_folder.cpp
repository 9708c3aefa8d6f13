#include "core/program_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

namespace zt {

namespace {

QString ensureFolder(const QString &path, const char *what)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!QDir().mkpath(clean))
        throw std::runtime_error(std::string("Cannot create the ") + what + " " + clean.toStdString());
    return clean;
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
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    const QString root = ensureFolder(cache, "cache folder");
    // QTemporaryDir makes the folder with mode 0700 and a unique name.
    m_dir = std::make_unique<QTemporaryDir>(QDir(root).filePath(purpose + QStringLiteral("-XXXXXX")));
    if (!m_dir->isValid())
        throw std::runtime_error("Cannot create a work folder under " + root.toStdString() + ": "
                                 + m_dir->errorString().toStdString());
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

WorkFolder::~WorkFolder() = default;

QString WorkFolder::path() const
{
    return m_dir->path();
}

QString WorkFolder::file(const QString &name) const
{
    return m_dir->filePath(name);
}

void WorkFolder::empty()
{
    QDir dir(m_dir->path());
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace zt
