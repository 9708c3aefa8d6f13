// Zentally: the business side of a sports club.
#include "app/program_wiring.h"
#include "app/ready_report.h"
#include "app/web_browser_command.h"
#include "core/event_loop_errors.h"
#include "core/process_memory.h"
#include "core/program_folder.h"
#include "platform/ui/banded_style.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/one_line_boxes.h"
#include "platform/ui/qt_prompter.h"
#include "platform/ui/window_system.h"
#include "shell/ui/background.h"

#include <exception>
#include <memory>

int main(int argc, char **argv)
{
    zt::SetUpProcessHeap();
    zt::ui::SetUpWindowPainting();
    // No OpenGL is set up here: the web browser sets up what it shares with
    // the window system on its first opening (web_browser_command.cpp).
    // An error that reaches the event loop is reported in the error box
    // and the program carries on; the event is delivered again on Retry
    // only while nothing has landed in the club since it began.
    zt::ui::GuardedApplication app(argc, argv, &zt::ReportEscapedError, &zt::ClubStoresSoFar, &zt::NoteEventBegins);
    QApplication::setApplicationName(QStringLiteral("Zentally"));
    QApplication::setOrganizationName(QStringLiteral("Zentally"));
    zt::ui::UseProgramStyle();
    // A tab or a line break pasted into a one-line box arrives as a space.
    zt::ui::KeepEveryBoxOnOneLine();

    // Every box goes through the Qt prompter.
    zt::ui::useQtPrompterByDefault();

    // One running copy per program folder.
    std::unique_ptr<zt::SingleInstance> instance;
    try {
        instance = std::make_unique<zt::SingleInstance>(zt::programFolder());
    } catch (const std::exception &) {
    }
    if (instance && !instance->isFirst()) {
        zt::ui::msgBox(zt::kAlreadyRunning);
        return 0;
    }

    try {
        zt::installDefaultBackground(zt::programFolder());
    } catch (const std::exception &) {
        // No program folder: the window shows without a picture.
    }

    zt::frmMDI window;
    zt::WireMainWindow(window);
    // File > Web Browser: wired here, so that only the program loads the web engine.
    zt::RegisterWebBrowserCommands();
    zt::ShowMainWindow(window);
    // Benchmark hook: reports the open club and quits (see ready_report.h).
    zt::InstallReadyReport(window);
    return app.exec();
}
