// The web browser module is used only when it was built with the program:
// a module of another build, or one that names no build, is refused with a
// reason before its entry can run.
#include "core/version_text.h"
#include "maintenance/browser_module_loader.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace zt::maintenance;

namespace {

// The module at `path` when this process has it loaded, else null; the
// caller closes it.
void *loadedModule(const char *path)
{
    return ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
}

TEST(BrowserModuleLoader, OnlyAModuleOfTheProgramsOwnBuildIsUsed)
{
    EXPECT_TRUE(ProgramBuild().startsWith(QLatin1String(zt::kVersionText) + QStringLiteral(" build ")))
        << ProgramBuild().toStdString();

    // The module stays loaded once used, so a run of this test again in the
    // same process finds its count of runs where the last one left it.
    int runsBefore = 0;
    if (void *before = loadedModule(ZT_BROWSER_STUB_own)) {
        runsBefore = *static_cast<int *>(::dlsym(before, "zt_stub_runs"));
        ::dlclose(before);
    }
    const BrowserModule own = LoadBrowserModule(QStringLiteral(ZT_BROWSER_STUB_own), "zt_run_web_browser");
    ASSERT_NE(own.entry, nullptr) << own.error.toStdString();
    EXPECT_TRUE(own.error.isEmpty());
    reinterpret_cast<void (*)(void *)>(own.entry)(nullptr);
    void *ownModule = loadedModule(ZT_BROWSER_STUB_own);
    ASSERT_NE(ownModule, nullptr);
    EXPECT_EQ(*static_cast<int *>(::dlsym(ownModule, "zt_stub_runs")), runsBefore + 1)
        << "the entry is the module's own";
    ::dlclose(ownModule);

    const struct
    {
        const char *path;
        QString named;
    } refused[] = {
        {ZT_BROWSER_STUB_other,
         QStringLiteral("it is of %1 build 19991231235959-0badbeef").arg(QLatin1String(zt::kVersionText))},
        {ZT_BROWSER_STUB_unnamed, QStringLiteral("it is of an older build")},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.path);
        const BrowserModule module = LoadBrowserModule(QString::fromLocal8Bit(r.path), "zt_run_web_browser");
        EXPECT_EQ(module.entry, nullptr);
        EXPECT_TRUE(module.error.startsWith(QFileInfo(QString::fromLocal8Bit(r.path)).fileName()
                                            + QStringLiteral(" was not built with this program (")))
            << module.error.toStdString();
        EXPECT_TRUE(module.error.contains(r.named)) << module.error.toStdString();
        EXPECT_TRUE(module.error.contains(QStringLiteral("the program of ") + ProgramBuild()));
        // Let go again, its entry never reached.
        void *left = loadedModule(r.path);
        EXPECT_EQ(left, nullptr);
        if (left)
            ::dlclose(left);
    }

    const BrowserModule missing = LoadBrowserModule(QStringLiteral("/nonexistent/zentally-browser.so"), "zt_run");
    EXPECT_EQ(missing.entry, nullptr);
    EXPECT_FALSE(missing.error.isEmpty());
}

} // namespace
