#pragma once
// Which user may run which command of the main window and of its work
// windows. The rules live in one table; every road to a command (menu item,
// shortcut, another window's button, a direct call) asks checkAccess before
// the command does anything.
#include <QString>

#include <optional>

namespace zt {

// Every command the program's windows offer: one per main-menu item, then
// the account browser's commands (run with the browser's context).
enum class CommandId {
    // File
    OpenNewDatabase,
    ConvertDosDatabase,
    Backup,
    Restore,
    UnzipFile,
    RepairCompact,
    InstallUpdate,
    WebBrowser,
    SwitchUserMode,
    NetworkAdministration,
    Exit,
    OpenRecentDatabase,
    // File > Import
    ImportAccounts,
    ImportEntryFees,
    ImportTeamRegistration,
    // File > Export
    ExportAccounts,
    ExportAccountEmail,
    ExportAthleteEmail,
    ExportRegistration,
    // Set-up
    SystemPreferences,
    ReportPreferences,
    RegistrationPreferences,
    DirectoryPreferences,
    FacilitySetup,
    GroupsAndSubgroups,
    InvoiceSubcategories,
    CheckbookCategories,
    CheckbookSubcategories,
    FavoriteFilters,
    InvoiceMessages,
    InvoiceEmailMessages,
    LanguageWords,
    LanguagePhrases,
    ImportBackgroundPicture,
    // Menu bar
    Accounts,
    QuickBill, // the billing window, also the account browser's command
    TeamRegistrationOnline,
    Checkbook,
    ReportAdministrative,
    ReportAccountFinancials,
    ReportAthleteRegistration,
    Labels,
    CheckForUpdates,
    // The install step that follows a download from Check for Updates.
    InstallDownloadedUpdate,
    // Help
    HelpContents,
    HelpReleaseNotes,
    HelpAbout,
    HelpTechSupport,
    // The account browser. Its Reports and Labels items run the main menu's
    // report commands above; these are the rest. The context names the
    // browser as parent and its current account, athlete and transaction.
    TransactionEntry, // adds to the account (transaction 0) or edits the transaction
    PreviousBalances, // the balances editor: the previous balances
    StartingBalances, // the balances editor: the day-one starting balances
    SpeedAdd,
    GlobalDeleteTransactions,
    GlobalAccountsAthletes, // the global activation and escrow changes
    RegistrationStatus,
    DailyReport,
    Invoices,
    AccountListPrint, // Print on the account toolbar
    AthleteListPrint, // Print in the athletes view
    CreateInvoice,    // Print in the transactions view
    HistoryReport,    // Print in the history view
    AthleteRegistration,
    // The checkbook register's Print and Reports: the checkbook report form
    // over the register's account (the context's account is its acct_no).
    CheckbookReports,
};

inline constexpr int kCommandCount = int(CommandId::CheckbookReports) + 1;

// The state the rules look at.
struct AccessState
{
    int userLevel = 0;      // 1 administrator, 2 staff, 3 report-only
    bool singleUser = true; // the club database is open exclusively
    bool dbOpen = false;    // a club database is open
    bool dbPathSet = false; // a club database is chosen (open or to be reopened)
};

// The refusal texts.
inline constexpr auto kReportOnlyRefusal = "Access Denied to Report Only Users";
inline constexpr auto kSingleUserRefusal = "Must be Admin User in Single-User Mode for Repair, Restores and Updates.";
inline constexpr auto kWebBrowserRefusal = "Must be Admin User in Single-User Mode to Access the Web Browser.";
inline constexpr auto kConversionRefusal = "Must be Admin User in Single-User Mode for Database Conversion.";
inline constexpr auto kNoDatabaseRefusal = "No database open.";
inline constexpr auto kSwitchModeRefusal =
    "Only Admin has the permission level to open a database in Single-User mode.";

// The state of the running program (the logged-in user and the open database).
AccessState currentAccessState();

// The message with which `command` is refused in `state`, or nothing when it
// may run. Refused to report-only users before anything else, then the
// single-user-only and open-database rules.
std::optional<QString> checkAccess(CommandId command, const AccessState &state);
std::optional<QString> checkAccess(CommandId command);

// A short stable name of the command (for logs and test output).
QString commandName(CommandId command);

} // namespace zt
