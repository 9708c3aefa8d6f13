/*
 * Makes the registration windows reachable by two routes. The window catalog gets factories that
 * build a window on the MDI frame and hand it back, some of them returning null when no club
 * database is open or there is no athlete to show. The command registry gets handlers that build a
 * window on the stack over the command's owner and run it modally. The athlete form takes its
 * athlete from the shared gCurAthlete, which therefore has to be set before the form loads.
 */
#include "registration/ui/registration_form_commands.h"

#include "accounts/ui/athlete_editor.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "platform/ui/modal.h"
#include "registration/ui/registration_form_dialog.h"
#include "registration/ui/registration_prefs_dialog.h"
#include "registration/ui/registration_report_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

namespace zt {

namespace {

// The first athlete of the open club, for the window check.
qint32 firstAthlete()
{
    // MIN over an empty table gives NULL, which toInt turns into 0, the same answer as with no
    // open database.
    return gDataDB ? gDataDB->scalar(QStringLiteral("SELECT MIN(ath_no) FROM athletezt")).toInt() : 0;
}

void registerRegistrationWindows()
{
    registerWindow({QStringLiteral("frmRegis"),
                    [](frmMDI &frame) -> QWidget * {
                        // FormLoad takes the athlete from this global, so it is set before the
                        // form is built; 0 means there is nobody to show.
                        gCurAthlete = firstAthlete();
                        if (gCurAthlete == 0)
                            return nullptr;
                        auto *form = new frmRegis(&frame);
                        form->FormLoad();
                        return form;
                    },
                    {}});
    registerWindow(
        {QStringLiteral("frmUSSEmail"), [](frmMDI &frame) -> QWidget * { return new frmUSSEmail(&frame); }, {}});
    registerWindow({QStringLiteral("frmRptRegistration"),
                    [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        return openedIfLoaded(new frmRptRegistration(&frame),
                                              [](frmRptRegistration &window) { return window.FormLoad(); });
                    },
                    {}});
    registerWindow({QStringLiteral("frmSysRegistration"),
                    [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        auto *window = new frmSysRegistration(&frame);
                        window->FormLoad();
                        return window;
                    },
                    {}});
}

} // namespace

void RegisterRegistrationFormCommands()
{
    registerRegistrationWindows();
    // The lambda reads gCurAthlete when it is called, not now, so the form opens on the athlete
    // current at that moment.
    frmFamAddEditAth::registrationForm() = [](QWidget *parent) { OpenRegistrationForm(parent, gCurAthlete); };
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::AthleteRegistration,
                        [](const CommandContext &c) { OpenRegistrationForm(c.owner(), c.athlete); });
    registry.setHandler(CommandId::ReportAthleteRegistration, [](const CommandContext &c) {
        frmRptRegistration window(c.owner());
        if (window.FormLoad())
            ui::runModal(window);
    });
    registry.setHandler(CommandId::RegistrationPreferences, [](const CommandContext &c) {
        frmSysRegistration window(c.owner());
        if (window.FormLoad())
            ui::runModal(window);
    });
}

} // namespace zt
