#pragma once
// With ZT_SCREENSHOT_DIR set (a run on a real display with a window
// manager), a picture of the whole screen as the user sees it, taken with
// the desktop's own tool, as <name>.png in that folder. Does nothing
// otherwise.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace zt::test {

inline void ShootScreen(QWidget &window, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    if (!window.isActiveWindow() && !QApplication::activePopupWidget())
        window.activateWindow();
    QTest::qWait(700);
    QProcess::execute(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), QDir(dir).filePath(name + QStringLiteral(".png"))});
}

} // namespace zt::test
