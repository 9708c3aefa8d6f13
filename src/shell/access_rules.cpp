/*
 * Decides whether a command may run, from one constant table and a snapshot of the session.
 * checkAccess looks up the command's row, tests it against an AccessState and returns the first
 * refusal text that applies, or nothing. The overload without a state takes the snapshot from the
 * session globals first. The table is indexed directly by the enum value, so its order is part of
 * the logic and is verified at compile time.
 */
#include "shell/access_rules.h"

#include "core/session_state.h"

#include <array>

namespace zt {

namespace {

// How much of a database a command depends on. DatabaseChosen is the weaker demand, met by a path
// or an open database, while DatabaseOpen accepts only an open one.
enum class Needs {
    Nothing,
    DatabaseChosen,
    DatabaseOpen
};

struct Rule
{
    // Repeats the enum value that the row's position already implies, which is what lets
    // tableInEnumOrder detect a misplaced row.
    CommandId command;
    const char *name;
    bool reportOnlyRefused;
    const char *multiUserRefusal; // refused in multi-user mode with this text; nullptr = allowed
    Needs needs;
    bool adminOnlyInMultiUser = false; // in multi-user mode only the administrator may run it
};

using C = CommandId;
// These short names keep the table's columns readable; they fill reportOnlyRefused and nothing
// else.
constexpr bool RO = true;   // refused to report-only users
constexpr bool ALL = false; // everyone

// Row n must describe the command whose enum value is n. A new command therefore needs its row at
// the same position as its enumerator, and kCommandCount follows the last enumerator, so one added
// after CheckbookReports means changing that constant too.
constexpr std::array<Rule, kCommandCount> kRules{{
    {C::OpenNewDatabase, "OpenNewDatabase", ALL, nullptr, Needs::Nothing},
    {C::ConvertDosDatabase, "ConvertDosDatabase", RO, kConversionRefusal, Needs::Nothing},
    {C::Backup, "Backup", RO, nullptr, Needs::DatabaseChosen},
    {C::Restore, "Restore", RO, kSingleUserRefusal, Needs::Nothing},
    {C::UnzipFile, "UnzipFile", RO, nullptr, Needs::Nothing},
    {C::RepairCompact, "RepairCompact", RO, kSingleUserRefusal, Needs::DatabaseChosen},
    {C::InstallUpdate, "InstallUpdate", RO, kSingleUserRefusal, Needs::Nothing},
    {C::WebBrowser, "WebBrowser", RO, kWebBrowserRefusal, Needs::Nothing},
    {C::SwitchUserMode, "SwitchUserMode", RO, nullptr, Needs::DatabaseChosen, true},
    {C::NetworkAdministration, "NetworkAdministration", RO, nullptr, Needs::DatabaseChosen},
    {C::Exit, "Exit", ALL, nullptr, Needs::Nothing},
    {C::OpenRecentDatabase, "OpenRecentDatabase", ALL, nullptr, Needs::Nothing},
    {C::ImportAccounts, "ImportAccounts", RO, nullptr, Needs::DatabaseChosen},
    {C::ImportEntryFees, "ImportEntryFees", RO, nullptr, Needs::DatabaseChosen},
    {C::ImportTeamRegistration, "ImportTeamRegistration", RO, nullptr, Needs::DatabaseChosen},
    {C::ExportAccounts, "ExportAccounts", RO, nullptr, Needs::DatabaseChosen},
    {C::ExportAccountEmail, "ExportAccountEmail", RO, nullptr, Needs::DatabaseChosen},
    {C::ExportAthleteEmail, "ExportAthleteEmail", RO, nullptr, Needs::DatabaseChosen},
    {C::ExportRegistration, "ExportRegistration", RO, nullptr, Needs::DatabaseChosen},
    {C::SystemPreferences, "SystemPreferences", RO, nullptr, Needs::DatabaseOpen},
    {C::ReportPreferences, "ReportPreferences", RO, nullptr, Needs::DatabaseOpen},
    {C::RegistrationPreferences, "RegistrationPreferences", RO, nullptr, Needs::DatabaseOpen},
    {C::DirectoryPreferences, "DirectoryPreferences", RO, nullptr, Needs::DatabaseOpen},
    {C::FacilitySetup, "FacilitySetup", RO, nullptr, Needs::DatabaseOpen},
    {C::GroupsAndSubgroups, "GroupsAndSubgroups", RO, nullptr, Needs::DatabaseOpen},
    {C::InvoiceSubcategories, "InvoiceSubcategories", ALL, nullptr, Needs::DatabaseOpen},
    {C::CheckbookCategories, "CheckbookCategories", ALL, nullptr, Needs::DatabaseOpen},
    {C::CheckbookSubcategories, "CheckbookSubcategories", ALL, nullptr, Needs::DatabaseOpen},
    {C::FavoriteFilters, "FavoriteFilters", RO, nullptr, Needs::DatabaseOpen},
    {C::InvoiceMessages, "InvoiceMessages", RO, nullptr, Needs::DatabaseOpen},
    {C::InvoiceEmailMessages, "InvoiceEmailMessages", RO, nullptr, Needs::DatabaseOpen},
    {C::LanguageWords, "LanguageWords", RO, nullptr, Needs::DatabaseOpen},
    {C::LanguagePhrases, "LanguagePhrases", RO, nullptr, Needs::DatabaseOpen},
    {C::ImportBackgroundPicture, "ImportBackgroundPicture", RO, nullptr, Needs::DatabaseOpen},
    {C::Accounts, "Accounts", RO, nullptr, Needs::DatabaseOpen},
    {C::QuickBill, "QuickBill", RO, nullptr, Needs::DatabaseOpen},
    {C::TeamRegistrationOnline, "TeamRegistrationOnline", ALL, nullptr, Needs::DatabaseOpen},
    {C::Checkbook, "Checkbook", RO, nullptr, Needs::DatabaseOpen},
    {C::ReportAdministrative, "ReportAdministrative", ALL, nullptr, Needs::DatabaseOpen},
    {C::ReportAccountFinancials, "ReportAccountFinancials", ALL, nullptr, Needs::DatabaseOpen},
    {C::ReportAthleteRegistration, "ReportAthleteRegistration", ALL, nullptr, Needs::DatabaseOpen},
    {C::Labels, "Labels", ALL, nullptr, Needs::DatabaseOpen},
    {C::CheckForUpdates, "CheckForUpdates", ALL, nullptr, Needs::Nothing},
    // Installing what Check for Updates downloaded replaces the program: it
    // takes the same refusals as File > Install Update and, with a database
    // open, the administrator.
    {C::InstallDownloadedUpdate, "InstallDownloadedUpdate", RO, kSingleUserRefusal, Needs::Nothing},
    {C::HelpContents, "HelpContents", ALL, nullptr, Needs::Nothing},
    {C::HelpReleaseNotes, "HelpReleaseNotes", ALL, nullptr, Needs::Nothing},
    {C::HelpAbout, "HelpAbout", ALL, nullptr, Needs::Nothing},
    {C::HelpTechSupport, "HelpTechSupport", ALL, nullptr, Needs::Nothing},
    {C::TransactionEntry, "TransactionEntry", RO, nullptr, Needs::DatabaseOpen},
    {C::PreviousBalances, "PreviousBalances", RO, nullptr, Needs::DatabaseOpen},
    {C::StartingBalances, "StartingBalances", RO, nullptr, Needs::DatabaseOpen},
    {C::SpeedAdd, "SpeedAdd", RO, nullptr, Needs::DatabaseOpen},
    {C::GlobalDeleteTransactions, "GlobalDeleteTransactions", RO, nullptr, Needs::DatabaseOpen},
    {C::GlobalAccountsAthletes, "GlobalAccountsAthletes", RO, nullptr, Needs::DatabaseOpen},
    {C::RegistrationStatus, "RegistrationStatus", RO, nullptr, Needs::DatabaseOpen},
    {C::DailyReport, "DailyReport", ALL, nullptr, Needs::DatabaseOpen},
    {C::Invoices, "Invoices", RO, nullptr, Needs::DatabaseOpen},
    {C::AccountListPrint, "AccountListPrint", ALL, nullptr, Needs::DatabaseOpen},
    {C::AthleteListPrint, "AthleteListPrint", ALL, nullptr, Needs::DatabaseOpen},
    {C::CreateInvoice, "CreateInvoice", RO, nullptr, Needs::DatabaseOpen},
    {C::HistoryReport, "HistoryReport", ALL, nullptr, Needs::DatabaseOpen},
    {C::AthleteRegistration, "AthleteRegistration", RO, nullptr, Needs::DatabaseOpen},
    {C::CheckbookReports, "CheckbookReports", ALL, nullptr, Needs::DatabaseOpen},
}};

// Compares each row's command with its index. Backup has value 2, so it must be the third row;
// swapped with Restore, index 2 would hold value 3 and the check would fail. A forgotten row fails
// too, because the array's unfilled last element is zero-initialized and so claims command 0.
constexpr bool tableInEnumOrder()
{
    for (int i = 0; i < kCommandCount; ++i) {
        if (int(kRules[size_t(i)].command) != i)
            return false;
    }
    return true;
}
// Stops the build instead of letting a shifted table apply one command's rule to another.
static_assert(tableInEnumOrder(), "the access table must list every command in enum order");

// The index is not range-checked, so the command must be a declared enumerator.
const Rule &ruleOf(CommandId command)
{
    return kRules[size_t(command)];
}

} // namespace

// Reads the globals anew on every call, so a login, a mode switch or a newly opened database
// counts from the next check on. Callers should not keep the result across such a change.
AccessState currentAccessState()
{
    AccessState state;
    state.userLevel = gUserLevel;
    state.singleUser = gSingleUser;
    state.dbOpen = gDBOpen;
    state.dbPathSet = !gDBPath.isEmpty();
    return state;
}

// The order of the tests decides which message the user sees, as the first match returns. A
// report-only user who asks for Restore in multi-user mode gets the report-only text, not the
// single-user one.
std::optional<QString> checkAccess(CommandId command, const AccessState &state)
{
    const Rule &rule = ruleOf(command);
    if (rule.reportOnlyRefused && state.userLevel == 3)
        return QString::fromLatin1(kReportOnlyRefusal);
    // This refusal does not look at the user level: in multi-user mode it stops an administrator
    // as well.
    if (rule.multiUserRefusal && !state.singleUser)
        return QString::fromLatin1(rule.multiUserRefusal);
    switch (rule.needs) {
    case Needs::Nothing: break;
    // Either condition is enough. A chosen but closed database passes, so Backup can run then,
    // while a command that needs an open one is refused below.
    case Needs::DatabaseChosen:
        if (!state.dbPathSet && !state.dbOpen)
            return QString::fromLatin1(kNoDatabaseRefusal);
        break;
    case Needs::DatabaseOpen:
        if (!state.dbOpen)
            return QString::fromLatin1(kNoDatabaseRefusal);
        break;
    }
    // Tested after the database rule, so with no database chosen the user hears about that first.
    // In multi-user mode level 2 is refused and level 1 passes; in single-user mode the level no
    // longer matters here.
    if (rule.adminOnlyInMultiUser && !state.singleUser && state.userLevel != 1)
        return QString::fromLatin1(kSwitchModeRefusal);
    // The one rule kept outside the table, because it combines the level with an open database.
    // Level 2 in single-user mode is refused while a database is open and allowed once none is.
    if (command == CommandId::InstallDownloadedUpdate && state.dbOpen && state.userLevel != 1)
        return QString::fromLatin1(kSingleUserRefusal);
    return std::nullopt;
}

std::optional<QString> checkAccess(CommandId command)
{
    return checkAccess(command, currentAccessState());
}

// Returns the table's text, not one derived from the enumerator, so renaming a command means
// changing its row as well.
QString commandName(CommandId command)
{
    return QString::fromLatin1(ruleOf(command).name);
}

} // namespace zt
