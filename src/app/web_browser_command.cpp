#include "app/web_browser_command.h"

#include "maintenance/browser_module_loader.h"
#include "maintenance/web_engine_check.h"
#include "platform/prompt/prompter.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QOpenGLContext>
#include <QWidget>

// Qt's setter of the application-wide OpenGL share context, as its own
// modules declare it (exported with Qt's public symbols).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace zt {

namespace {

QOpenGLContext *g_shareContext = nullptr;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == g_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}

// The web engine draws its pages in OpenGL contexts that share with an
// application-wide one. Made on the browser's first opening, before the
// engine loads, as the engine itself would make it: a program that set it
// up with the application (Qt::AA_ShareOpenGLContexts) would load and set
// up the OpenGL driver at every start, tens of milliseconds and tens of MiB
// on a display, for a window that most sessions never open.
void shareGraphicsWithTheWebEngine()
{
    if (QOpenGLContext::globalShareContext())
        return;
    g_shareContext = new QOpenGLContext;
    g_shareContext->create();
    qt_gl_set_global_share_context(g_shareContext);
    qAddPostRoutine(deleteShareContext);
    // The engine's views look for the attribute.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

using RunWebBrowser = void (*)(QWidget *parent);

// The module's entry, loaded the first time; null with the loader's reason
// in `error` when the module is missing, cannot be linked to the program or
// was built with another version of it.
RunWebBrowser loadWebBrowser(QString &error)
{
    static RunWebBrowser run = nullptr;
    if (run)
        return run;
    shareGraphicsWithTheWebEngine();
    const maintenance::BrowserModule module = maintenance::LoadBrowserModule(
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(maintenance::kBrowserModuleFileName)),
        "zt_run_web_browser");
    run = reinterpret_cast<RunWebBrowser>(module.entry);
    if (!run)
        error = module.error;
    return run;
}

} // namespace

void RegisterWebBrowserCommands()
{
    commandRegistry().setHandler(CommandId::WebBrowser, [](const CommandContext &c) {
        // The engine would end the whole program as it starts: say why instead.
        if (const std::optional<QString> refusal =
                maintenance::WebEngineRefusal(maintenance::CurrentWebEngineStart())) {
            ui::msgBox(*refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        QString error;
        if (const RunWebBrowser run = loadWebBrowser(error))
            run(c.window);
        else
            ui::msgBox(QStringLiteral("The web browser could not be started: %1").arg(error), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
    });
}

} // namespace zt
