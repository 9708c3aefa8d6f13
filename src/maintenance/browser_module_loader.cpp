#include "maintenance/browser_module_loader.h"

#include "build_identity.h"

#include <QFileInfo>
#include <QLibrary>

namespace zt::maintenance {

QString ProgramBuild()
{
    return QStringLiteral(ZT_BUILD_IDENTITY);
}

BrowserModule LoadBrowserModule(const QString &path, const char *entry, const QString &build)
{
    BrowserModule result;
    QLibrary module(path);
    // Every symbol is bound as it loads, so that a missing one is refused
    // here with a message instead of ending the program when first called.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        result.error = module.errorString();
        return result;
    }
    const QString name = QFileInfo(path).fileName();
    using BuildOf = const char *(*)();
    const auto buildOf = reinterpret_cast<BuildOf>(module.resolve(kBrowserBuildSymbol));
    const QString moduleBuild = buildOf ? QString::fromUtf8(buildOf()) : QString();
    if (moduleBuild != build) {
        result.error = QStringLiteral("%1 was not built with this program (it is of %2, the program of %3). Install "
                                      "the program's update again to put its own module beside it.")
                           .arg(name, moduleBuild.isEmpty() ? QStringLiteral("an older build") : moduleBuild, build);
        module.unload();
        return result;
    }
    result.entry = module.resolve(entry);
    if (!result.entry) {
        result.error = module.errorString();
        module.unload();
    }
    return result;
}

} // namespace zt::maintenance
