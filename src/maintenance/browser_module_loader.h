#pragma once
// The web browser is a module beside the program ("zentally-browser.so"),
// loaded the first time it is opened. It calls into the program's own
// functions, so it works only with the program it was built with: a module
// of another build (one an earlier version left behind, say) is refused
// before any of it runs beyond its loading. The module names its build
// through the function kBrowserBuildSymbol; a module without it comes from
// before modules named their build and is refused too. An update installs
// the module together with the program.
#include <QString>
#include <QtGlobal>

namespace zt::maintenance {

inline constexpr char kBrowserModuleFileName[] = "zentally-browser.so";
// extern "C" const char *zt_browser_module_build(): the module's build.
inline constexpr char kBrowserBuildSymbol[] = "zt_browser_module_build";

// The build this program was made from: its version text and the identity
// of its build ("5.1Fe build 20250301120000-1a2b3c4d").
QString ProgramBuild();

struct BrowserModule
{
    QFunctionPointer entry = nullptr; // null when the module was refused
    QString error;                    // why, in words that name the file
};

// Loads the module at `path` with every symbol bound at once and gives its
// function `entry` when the module names `build` as its own. A module that
// is missing, cannot be linked to the program, names another build or none
// is refused (and let go again) with the reason.
BrowserModule LoadBrowserModule(const QString &path, const char *entry, const QString &build = ProgramBuild());

} // namespace zt::maintenance
