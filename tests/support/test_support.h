#pragma once
// Helpers shared by the tests: temporary folders and the path of the
// checked-in fixtures.
#include <QString>
#include <QTemporaryDir>

namespace zt::test {

// Folder of tests/fixtures in the source tree.
QString fixturePath(const QString &relative = {});

// A fresh temporary folder that is removed when the object goes away.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace zt::test
