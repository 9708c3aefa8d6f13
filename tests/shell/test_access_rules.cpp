// Who may run which command, and how runCommand enforces it on every road.
#include "core/session_state.h"
#include "main_window_fixture.h"

#include "shell/access_rules.h"

#include <QSet>

namespace zt::test {
namespace {

using C = CommandId;

// Checks the access rules at two levels. The first tests call checkAccess with a hand-built
// AccessState and compare its refusal text, going through the whole command list for each user
// level and mode. The later ones set the program's globals and call runCommand, with counting
// handlers and scripted boxes, to show that a refusal is displayed and stops the handler. The
// expected refusals are written out here as data, so a change to the rules has to be made in these
// tables too.
QList<C> allCommands()
{
    // Relies on the command ids running from 0 to kCommandCount - 1 without gaps, so a newly added
    // command is covered without a change here.
    QList<C> all;
    for (int i = 0; i < kCommandCount; ++i)
        all << C(i);
    return all;
}

// The commands a report-only user may not use.
const QSet<C> kRefusedToReportOnly = {
    C::ConvertDosDatabase,
    C::Backup,
    C::Restore,
    C::UnzipFile,
    C::RepairCompact,
    C::InstallUpdate,
    C::WebBrowser,
    C::SwitchUserMode,
    C::NetworkAdministration,
    C::ImportAccounts,
    C::ImportEntryFees,
    C::ImportTeamRegistration,
    C::ExportAccounts,
    C::ExportAccountEmail,
    C::ExportAthleteEmail,
    C::ExportRegistration,
    C::SystemPreferences,
    C::ReportPreferences,
    C::RegistrationPreferences,
    C::DirectoryPreferences,
    C::FacilitySetup,
    C::GroupsAndSubgroups,
    C::FavoriteFilters,
    C::InvoiceMessages,
    C::InvoiceEmailMessages,
    C::LanguageWords,
    C::LanguagePhrases,
    C::ImportBackgroundPicture,
    C::Accounts,
    C::Checkbook,
    C::InstallDownloadedUpdate,
    // The account browser's commands that change the club's data.
    C::TransactionEntry,
    C::PreviousBalances,
    C::StartingBalances,
    C::SpeedAdd,
    C::GlobalDeleteTransactions,
    C::GlobalAccountsAthletes,
    C::RegistrationStatus,
    C::QuickBill,
    C::Invoices,
    C::CreateInvoice,
    C::AthleteRegistration,
};

// One user level in one mode, with the refusals expected there. A command missing from the map is
// expected to be allowed, unless the report-only set applies.
struct ModeCase
{
    int level;
    bool singleUser;
    // Refusals expected beyond (for level 3: in place of) the report-only ones.
    QHash<C, QString> refused;
};

class AccessByLevelAndMode : public ::testing::TestWithParam<ModeCase>
{ };

TEST_P(AccessByLevelAndMode, RefusesExactlyTheExpectedCommandsWithTheirMessages)
{
    const ModeCase &c = GetParam();
    AccessState state;
    state.userLevel = c.level;
    state.singleUser = c.singleUser;
    state.dbOpen = true;
    state.dbPathSet = true;
    for (C command : allCommands()) {
        QString expected;
        // The report-only set is looked at first and wins over the map. At level 3 in multi-user
        // mode WebBrowser is therefore expected to give the report-only message and not the one
        // about single-user mode.
        if (c.level == 3 && kRefusedToReportOnly.contains(command))
            expected = QStringLiteral("Access Denied to Report Only Users");
        else
            expected = c.refused.value(command);
        const auto refusal = checkAccess(command, state);
        // An allowed command has no refusal, which becomes an empty text here and matches the
        // empty text that the map gives for a command it does not list. One comparison thus covers
        // both the allowed and the refused commands.
        EXPECT_EQ(refusal.value_or(QString()).toStdString(), expected.toStdString())
            << commandName(command).toStdString() << " level " << c.level << (c.singleUser ? " single" : " multi");
    }
}

const QString kRepairRestoreUpdate =
    QStringLiteral("Must be Admin User in Single-User Mode for Repair, Restores and Updates.");
const QString kWeb = QStringLiteral("Must be Admin User in Single-User Mode to Access the Web Browser.");
const QString kConvert = QStringLiteral("Must be Admin User in Single-User Mode for Database Conversion.");
const QString kSwitch = QStringLiteral("Only Admin has the permission level to open a database in Single-User mode.");

// The six cases are levels 1 to 3, each in single-user and in multi-user mode. Level 2 in
// multi-user mode has the six refusals of level 1 plus SwitchUserMode. Both level 3 maps are empty
// because the commands restricted by mode are all in the report-only set already.
INSTANTIATE_TEST_SUITE_P(
    Table, AccessByLevelAndMode,
    ::testing::Values(ModeCase{1, true, {}},
                      // A staff user in single-user mode may use everything but installing a downloaded update.
                      ModeCase{2, true, {{C::InstallDownloadedUpdate, kRepairRestoreUpdate}}}, ModeCase{3, true, {}},
                      ModeCase{1,
                               false,
                               {{C::Restore, kRepairRestoreUpdate},
                                {C::RepairCompact, kRepairRestoreUpdate},
                                {C::InstallUpdate, kRepairRestoreUpdate},
                                {C::InstallDownloadedUpdate, kRepairRestoreUpdate},
                                {C::WebBrowser, kWeb},
                                {C::ConvertDosDatabase, kConvert}}},
                      ModeCase{2,
                               false,
                               {{C::Restore, kRepairRestoreUpdate},
                                {C::RepairCompact, kRepairRestoreUpdate},
                                {C::InstallUpdate, kRepairRestoreUpdate},
                                {C::InstallDownloadedUpdate, kRepairRestoreUpdate},
                                {C::WebBrowser, kWeb},
                                {C::ConvertDosDatabase, kConvert},
                                {C::SwitchUserMode, kSwitch}}},
                      ModeCase{3, false, {}}));

TEST(AccessRules, WithoutADatabaseOnlyTheCommandsThatNeedNoneRun)
{
    AccessState none;
    // Level 0 stands for nobody logged in. The two database flags keep their defaults, so the
    // refusals below come from the missing database and not from the level.
    none.userLevel = 0;
    const QString noDb = QStringLiteral("No database open.");
    for (C command : {C::Backup, C::RepairCompact, C::SwitchUserMode, C::NetworkAdministration, C::ImportAccounts,
                      C::ExportAccounts, C::SystemPreferences, C::Accounts, C::Checkbook, C::ReportAdministrative,
                      C::Labels, C::TeamRegistrationOnline, C::InvoiceSubcategories})
        EXPECT_EQ(checkAccess(command, none).value_or(QString()), noDb) << commandName(command).toStdString();
    // These have to work before a database is open, among them the commands that open, restore or
    // convert one; refusing them would leave no way to start.
    for (C command :
         {C::OpenNewDatabase, C::ConvertDosDatabase, C::Restore, C::UnzipFile, C::InstallUpdate, C::WebBrowser, C::Exit,
          C::OpenRecentDatabase, C::CheckForUpdates, C::InstallDownloadedUpdate, C::HelpContents, C::HelpAbout})
        EXPECT_FALSE(checkAccess(command, none)) << commandName(command).toStdString();
}

TEST(AccessRules, AChosenButUnopenedDatabaseStillAllowsTheFileItemsThatWorkOnItsFile)
{
    // A declined repair leaves the path set with nothing open.
    AccessState state;
    // Only the path is set, while dbOpen keeps its default. Backup and SwitchUserMode were refused
    // in the test above, where the path was missing too, so the path alone makes the difference
    // for them.
    state.userLevel = 1;
    state.dbPathSet = true;
    EXPECT_FALSE(checkAccess(C::Backup, state));
    EXPECT_FALSE(checkAccess(C::SwitchUserMode, state));
    EXPECT_EQ(checkAccess(C::Accounts, state).value_or(QString()), QStringLiteral("No database open."));
}

using RunCommandTest = MainWindowState;

TEST_F(RunCommandTest, ARefusedCommandShowsItsRefusalAndNeverReachesItsHandler)
{
    registerEveryCommand();
    gUserLevel = 3;
    // One answer is scripted for the one refusal. The allowed report command further down must
    // show no box, or the prompter would record a failure.
    prompts.press(ui::Button::Ok);
    EXPECT_EQ(runCommand(C::Accounts), CommandResult::Refused);
    EXPECT_EQ(runs[int(C::Accounts)], 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("Access Denied to Report Only Users"));
    EXPECT_EQ(prompts.shown()[0].buttons, ui::Buttons::Ok);

    // The same user may print reports.
    EXPECT_EQ(runCommand(C::ReportAdministrative), CommandResult::Ran);
    EXPECT_EQ(runs[int(C::ReportAdministrative)], 1);
}

TEST_F(RunCommandTest, MultiUserRefusalsComeFromEveryRoadIncludingTheUpdateInstallStep)
{
    registerEveryCommand();
    gUserLevel = 1;
    gSingleUser = false;
    // Two answers for two refusals, used up in the order of the calls. CheckForUpdates gets none
    // because it is expected to run without a box, even though installing what it finds is refused
    // in this mode.
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    EXPECT_EQ(runCommand(C::InstallDownloadedUpdate), CommandResult::Refused);
    EXPECT_EQ(runCommand(C::WebBrowser), CommandResult::Refused);
    EXPECT_EQ(shownTexts(), QStringList({kRepairRestoreUpdate, kWeb}));
    EXPECT_EQ(runs[int(C::InstallDownloadedUpdate)] + runs[int(C::WebBrowser)], 0);
    EXPECT_EQ(runCommand(C::CheckForUpdates), CommandResult::Ran);
}

TEST_F(RunCommandTest, ACommandWithoutHandlerDoesNothingAndAFailingHandlerIsReported)
{
    // The fixture has cleared all handlers and this test registers none first, so the command
    // passes the access check and then finds nothing to run. That is reported through the result
    // alone, without a box.
    EXPECT_EQ(runCommand(C::Checkbook), CommandResult::NotAvailable);
    EXPECT_TRUE(prompts.shown().isEmpty());

    // The exception must not leave runCommand: it is turned into a box carrying the exception's
    // text and the result Failed.
    commandRegistry().setHandler(C::Checkbook, [](const CommandContext &) { throw std::runtime_error("disk gone"); });
    prompts.press(ui::Button::Ignore);
    EXPECT_EQ(runCommand(C::Checkbook), CommandResult::Failed);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Program Error"));
    EXPECT_TRUE(prompts.shown()[0].text.contains(QStringLiteral("disk gone")));
}

} // namespace
} // namespace zt::test
