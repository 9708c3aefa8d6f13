#include "checkbook/reports/ui/chk_reports_commands.h"

#include "checkbook/accounts.h"
#include "checkbook/reports/payroll.h"
#include "checkbook/reports/ui/budget_editor.h"
#include "checkbook/reports/ui/chk_reports_form.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "platform/db/statement.h"
#include "platform/ui/modal.h"
#include "setup_lists/ui/groups_select.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

namespace zt {

void RegisterCheckbookReportCommands()
{
    // The window check opens both windows over the open club.
    registerWindow({QStringLiteral("frmChkReports"),
                    [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        auto *form = new frmChkReports(*gDataDB, &frame);
                        form->setAcctName(QStringLiteral("My Account"));
                        return openedIfLoaded(form, &frmChkReports::LoadLists);
                    },
                    {}});
    registerWindow({QStringLiteral("frmChkBudgetEdit"),
                    [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB || !gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM ChkCategories")).toInt())
                            return nullptr;
                        auto *editor = new frmChkBudgetEdit(*gDataDB, &frame);
                        if (editor->hasCategories())
                            return editor;
                        delete editor;
                        return nullptr;
                    },
                    {},
                    true}); // Enter ends a cell's edit and runs on to the next month
    // The payroll tab's employee picker over the first account's payees,
    // saving what its OK takes as the form does.
    registerWindow(
        {.key = QStringLiteral("frmZTGroupsSelect.employees"),
         .open = [](frmMDI &frame) -> QWidget * {
             if (!gDataDB)
                 return nullptr;
             const qint32 acct =
                 gDataDB->scalar(QStringLiteral("SELECT acct_no FROM ChkAccount ORDER BY acct_name, acct_no LIMIT 1"))
                     .toInt();
             return NewEmployeePicker(*gDataDB,
                                      checkbook::CreateEmployeeList(*gDataDB, acct, checkbook::CreatePayrollCats(),
                                                                    checkbook::CreatePayrollSubCats()),
                                      &frame);
         },
         .list = QStringLiteral("TDBGridGrp")});
    commandRegistry().setHandler(CommandId::CheckbookReports, [](const CommandContext &c) {
        if (!gDataDB)
            return;
        db::Database &club = *gDataDB;
        // Everything the form shows is read before it shows: a read kept out
        // opens nothing, and Retry reads again and opens it.
        ErrorGuard guard(QStringLiteral("frmChkReports.Form_Load"));
        const std::optional<db::ResultSet> account = guard.value<db::ResultSet>([&] {
            return club.select(QStringLiteral("SELECT acct_name, acct_type FROM ChkAccount WHERE acct_no = ?"),
                               {c.account});
        });
        if (!account)
            return;
        frmChkReports form(club, c.owner());
        form.setAcctNo(c.account);
        if (!account->isEmpty()) {
            form.setAcctName(account->rows[0][0].toString());
            form.setAcctType(checkbook::accountTypeWord(account->rows[0][1].toString()));
        }
        if (form.LoadLists())
            ui::runModal(form);
    });
}

} // namespace zt
