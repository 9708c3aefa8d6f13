#include "app/web_browser_command.h"

#include "maintenance/browser_module_loader.h"
#include "maintenance/web_engine_check.h"
#include "platform/prompt/prompter.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace zt {

namespace {

using RunWebBrowser = void (*)(QWidget *parent);

// The module's entry, loaded the first time; null with the loader's reason
// in `error` when the module is missing, cannot be linked to the program or
// was built with another version of it.
RunWebBrowser loadWebBrowser(QString &error)
{
    static RunWebBrowser run = nullptr;
    if (run)
        return run;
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
