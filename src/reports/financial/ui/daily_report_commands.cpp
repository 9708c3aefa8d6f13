/*
 * Makes the daily report dialog available both as a catalog window and as a menu command. Either
 * way nothing opens without an open club database, and the dates are loaded before the dialog
 * shows.
 */
#include "reports/financial/ui/daily_report_commands.h"

#include "core/connections.h"
#include "platform/ui/modal.h"
#include "reports/financial/ui/daily_report_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

namespace zt {

void RegisterDailyReportCommands()
{
    registerWindow({QStringLiteral("frmRptDailyReport"),
                    [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        return openedIfLoaded(new frmRptDailyReport(*gDataDB, &frame), &frmRptDailyReport::LoadDates);
                    },
                    {}});
    commandRegistry().setHandler(CommandId::DailyReport, [](const CommandContext &c) {
        if (!gDataDB)
            return;
        frmRptDailyReport dialog(*gDataDB, c.owner());
        // When the dates cannot be read the dialog is never run and simply ends with this scope.
        if (dialog.LoadDates())
            ui::runModal(dialog);
    });
}

} // namespace zt
