// The web browser window as a module of its own, which the program loads the
// first time File > Web Browser is chosen: the web engine's libraries are
// the largest the program uses, and linking them into the program would load
// them at every start. Everything else the window uses is the program's own,
// which the program exports to it. The module names the build it was made
// from, and the program loads only a module of its own build.
#include "build_identity.h"
#include "maintenance/ui/browser/web_browser_window.h"
#include "platform/ui/modal.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char *zt_browser_module_build()
{
    return ZT_BUILD_IDENTITY;
}

extern "C" Q_DECL_EXPORT void zt_run_web_browser(QWidget *parent)
{
    zt::frmWebBrowser form(parent);
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    zt::ui::runModal(form);
}
