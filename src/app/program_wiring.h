#pragma once
// The wiring of the main window as the program runs it: every subsystem's
// commands registered, the start-up and shut-down installed. main() and the
// end-to-end tests share it, so that the tests drive the same program.
#include "accounts/ui/account_browser.h"
#include "backup/windows/backup_commands.h"
#include "billing/ui/zudur_window.h"
#include "checkbook/reports/ui/chk_reports_commands.h"
#include "checkbook/ui/checkbook_commands.h"
#include "dos_conversion/ui/conversion_commands.h"
#include "import/accounts/ui/import_account_commands.h"
#include "import/entry_fees/ui/entry_fee_windows.h"
#include "interchange/export/ui/export_commands.h"
#include "invoices/ui/invoice_window.h"
#include "languages/ui/translation_windows.h"
#include "maintenance/ui/maintenance_commands.h"
#include "platform/ui/blocked_shortcuts.h"
#include "platform/ui/commit_waits.h"
#include "platform/ui/held_closes.h"
#include "platform/ui/input_during_waits.h"
#include "platform/ui/open_list_keys.h"
#include "registration/online/ui/online_registration_commands.h"
#include "registration/ui/registration_browser.h"
#include "registration/ui/registration_form_commands.h"
#include "reports/athletes/ui/admin_reports_window.h"
#include "reports/financial/ui/daily_report_commands.h"
#include "reports/financial/ui/financial_form.h"
#include "reports/ui/report_windows.h"
#include "settings/secret_store.h"
#include "settings/ui/settings_commands.h"
#include "setup_lists/ui/setup_commands.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_catalog.h"
#include "transactions/ui/transaction_dialogs.h"

#include <QTimer>

namespace zt {

// Registers the commands of every built subsystem and installs the start-up
// (at the window's first activation), the File commands and the shut-down
// (after the window closes) into `window`.
inline void WireMainWindow(frmMDI &window)
{
    window.ShowNoDatabaseCaption();
    // A commit kept waiting by another workstation's read shows the wait strip.
    ui::ShowCommitWaits();
    // A key typed while a wait kept the program from taking it starts no
    // command of a window that the wait's box (or any modal window) blocks.
    ui::DropShortcutsOfBlockedWindows();
    // Esc on an open drop-down closes the drop-down, never the window under it.
    ui::LetEscCloseOpenListsFirst();
    // Keys and clicks given while the program slept in a wait for another
    // workstation start nothing once the wait is over, box or no box.
    ui::DropInputGivenDuringWaits();
    // A keyring request waiting for its answer holds a close from the window
    // system as every other wait does.
    setKeyringWaitListener(&ui::HoldClosesWhileWaiting);
    // The shell's own windows join the catalog that the window check opens.
    RegisterShellWindows();
    RegisterReportWindows();
    // The preference windows behind the Set-up menu and after a new database.
    RegisterSettingsCommands();
    RegisterSetupListCommands();
    // Accounts opens the account browser.
    RegisterAccountCommands();
    // The browser's transaction commands open the transaction dialogs.
    RegisterTransactionDialogs();
    // Checkbook opens the register of the account picked in the account list.
    RegisterCheckbookCommands();
    // The register's Print and Reports open the checkbook report form.
    RegisterCheckbookReportCommands();
    // The billing window, from the main menu and the browser's command.
    RegisterBillingCommands();
    // The account browser's Invoices window: statements and close-out.
    RegisterInvoiceCommands();
    // File > Backup, Restore and Unzip File.
    RegisterBackupCommands();
    // File > Install Update, Check for Updates, and the web database's start-up check.
    RegisterMaintenanceCommands();
    // File > Convert DOS Zentally Database.
    RegisterConversionCommands();
    // Reports > Administrative, Labels and the browser's list prints.
    RegisterAthleteReportCommands();
    // Reports > Account Financials, from the main window and the account browser.
    RegisterFinancialReportCommands();
    // Set-up > Language Preferences: the translation editor.
    RegisterLanguageCommands();
    // File > Import > Accounts/Athletes.
    RegisterImportAccountCommands();
    // File > Export: the rosters, the registration batch and the e-mail lists.
    RegisterExportCommands();
    // File > Import > Entry Fees.
    RegisterEntryFeeCommands();
    // The account browser's Daily Report.
    RegisterDailyReportCommands();
    // Team Registration Online.
    RegisterOnlineRegistrationCommands();
    // The athlete registration form, the registration report and the registration preferences.
    RegisterRegistrationFormCommands();
    // Global > Registration Status, and the registration list browser.
    RegisterRegistrationCheckCommands();
    // The start-up panel runs at the first activation; the shut-down follows the close.
    InstallStartup(window);
}

// Shows the wired main window maximized; the start-up runs at its first
// activation. A desktop without a window manager (or one that does not give
// focus to new windows) never activates it by itself, so the program asks
// for it, and starts anyway when no activation came within half a second.
inline void ShowMainWindow(frmMDI &window)
{
    window.showMaximized();
    window.activateWindow();
    QTimer::singleShot(500, &window, [&window] {
        if (!window.isActiveWindow())
            window.FormActivate();
    });
}

} // namespace zt
