// The shell's entries in the window catalog.
#include "core/session_state.h"
#include "platform/ui/wait_strip.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "shell/ui/help_about.h"
#include "shell/ui/login_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/password_admin.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_catalog.h"

#include <QTextBrowser>

namespace zt {

// Each entry pairs a window's name with a function that builds it for a given frame. Registering
// builds no window, so values such as gDBPath are read when a window is asked for, not here.
void RegisterShellWindows()
{
    // Hands back the running frame itself, not a new object, so the result for this name is not
    // the caller's to delete.
    registerWindow({QStringLiteral("frmMDI"), [](frmMDI &frame) -> QWidget * { return &frame; }, {}});
    registerWindow({QStringLiteral("frmLogIn"),
                    [](frmMDI &frame) -> QWidget * {
                        // Only builds and fills the dialog. The start-up path in
                        // defaultStartupDeps() makes its own, runs it modally and reads the
                        // outcome back from its fields.
                        auto *d = new frmLogIn(&frame);
                        d->CurrentDatabase = gDBPath;
                        // Without a loaded password file the default entries are used, so the
                        // dialog still has an array to work with; RunSetup() skips the log-in in
                        // that case.
                        if (const auto loaded = LoadPasswordFile(gDBPath))
                            d->PassWordArray = loaded->lines;
                        else
                            d->PassWordArray = DefaultPasswordArray();
                        return d;
                    },
                    {},
                    true,
                    // Enter in a password box presses OK.
                    QStringLiteral("cmdOk")});
    // The panel is built but exec_setup() is not called, so no set-up work runs and the welcome
    // text and OK button start hidden.
    registerWindow({QStringLiteral("frmSetup"), [](frmMDI &frame) -> QWidget * { return new frmSetup(&frame); }, {}});
    registerWindow({QStringLiteral("frmLogInAdminPassWords"),
                    [](frmMDI &frame) -> QWidget * { return new frmLogInAdminPassWords(&frame); },
                    {}});
    registerWindow({QStringLiteral("frmLogInPasswords"),
                    [](frmMDI &frame) -> QWidget * { return new frmLogInPasswords(&frame); },
                    {}});
    registerWindow({QStringLiteral("frmHelp"),
                    [](frmMDI &frame) -> QWidget * {
                        auto *help = new HelpWindow(&frame);
                        // The contents page is set before the window is handed out, so it does not
                        // first appear empty.
                        help->browser()->setSource(helpContentsUrl());
                        return help;
                    },
                    {}});
    registerWindow(
        {QStringLiteral("frmHelpAbout"), [](frmMDI &frame) -> QWidget * { return new frmHelpAbout(&frame); }, {}});
    registerWindow(
        {QStringLiteral("frmTechSupport"), [](frmMDI &frame) -> QWidget * { return new frmTechSupport(&frame); }, {}});
    // Esc presses Cancel (the work stops when it next reports) and Enter
    // does nothing: the window goes when its work ends.
    registerWindow({QStringLiteral("frmWait"),
                    [](frmMDI &frame) -> QWidget * {
                        // Filled with fixed sample texts and a progress of 40 out of 100; no
                        // import or mailing runs behind this window.
                        auto *strip = new frmWait(&frame);
                        strip->setCaption(QStringLiteral("Importing athletes..."));
                        strip->setDetail(QStringLiteral("(12) Sending Email to Ann Lee & Sons"));
                        strip->setProgress(40, 100);
                        strip->setCancellable(true);
                        return strip;
                    },
                    {},
                    false});
}

} // namespace zt
