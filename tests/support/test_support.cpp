#include "test_support.h"

#include <QDir>

namespace zt::test {

QString fixturePath(const QString &relative)
{
    const QString root = qEnvironmentVariable("ZT_SOURCE_DIR", QStringLiteral(ZT_SOURCE_DIR_DEFAULT));
    return QDir(root + QStringLiteral("/tests/fixtures")).filePath(relative);
}

TempDir::TempDir() = default;

} // namespace zt::test
