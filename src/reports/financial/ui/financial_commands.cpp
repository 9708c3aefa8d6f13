/*
 * Offers the financial reports form to the shell in two ways: a menu command that opens it
 * modally, and a catalog entry that builds it on the main frame, but only while a club database is
 * open.
 */
#include "core/connections.h"
#include "reports/financial/ui/financial_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

namespace zt {

void RegisterFinancialReportCommands()
{
    // Reports > Account Financials of the main window and of the account browser.
    commandRegistry().setHandler(CommandId::ReportAccountFinancials,
                                 [](const CommandContext &c) { OpenFinancialReports(c.owner()); });
    registerWindow({QStringLiteral("frmRptFinancial"),
                    [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        auto *form = new frmRptFinancial(&frame);
                        // The constructor only builds controls; this fills them.
                        form->FormLoad();
                        return form;
                    },
                    {},
                    true});
}

} // namespace zt
