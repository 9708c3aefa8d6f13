/*
 * Finds the resources folder by trying the environment's override first, then folders near the
 * executable, then one compiled in.
 */
#include "schema/resources_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zt {

QString ResourcesPath()
{
    const QString fromEnv = qEnvironmentVariable("ZT_RESOURCES");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);

    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QDir exe(QCoreApplication::applicationDirPath());
        candidates << exe.filePath(QStringLiteral("resources")) << exe.filePath(QStringLiteral("../resources"))
                   << exe.filePath(QStringLiteral("../../resources"));
    }
#ifdef ZT_SOURCE_RESOURCES
    candidates << QStringLiteral(ZT_SOURCE_RESOURCES);
#endif
    for (const QString &c : candidates)
        if (QFileInfo(c).isDir())
            return QDir::cleanPath(QFileInfo(c).absoluteFilePath());
    // With no folder found, the last candidate is returned though it does not exist; the result is
    // empty only when there was no candidate at all.
    return candidates.isEmpty() ? QString() : QDir::cleanPath(candidates.last());
}

QString ReferenceListsFolder()
{
    return ResourcesPath() + QStringLiteral("/lists");
}

} // namespace zt
