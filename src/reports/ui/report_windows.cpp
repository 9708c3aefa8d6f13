#include "reports/ui/report_windows.h"

#include "core/connections.h"
#include "reports/ui/memorized_reports.h"
#include "shell/ui/main_window.h"
#include "shell/ui/window_catalog.h"

namespace zt {

void RegisterReportWindows()
{
    registerWindow({QStringLiteral("frmRptSaveCustom"),
                    [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        return new reports::frmRptSaveCustom(*gDataDB, 1, QStringLiteral("Account Financials"), {},
                                                             QStringLiteral("Monthly balances"), &frame);
                    },
                    {}});
}

} // namespace zt
