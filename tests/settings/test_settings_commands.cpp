// The preference windows as the program reaches them: the Set-up menu
// commands and the system preferences shown after a new club database.
#include "core/connections.h"
#include "core/session_state.h"
#include "settings/ui/settings_commands.h"
#include "settings_test_support.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/startup.h"
#include "support/modal_script.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace zt::test {
namespace {

// Reaches the preference windows through the command registry and the startup hook instead of
// constructing them. Because a modal window blocks its caller, a test first queues a lambda on
// modals, which acts on the window once it is open and has to close it before the call returns.
// RegisterSettingsCommands fills process-wide tables, so TearDown empties them again and also
// fails a test whose queued lambda was never used.
class SettingsCommands : public SettingsFixture
{
protected:
    void TearDown() override
    {
        for (CommandId c : commands)
            commandRegistry().clearHandler(c);
        startupDeps().showSystemPreferences = nullptr;
        EXPECT_EQ(modals.pending(), 0) << "dialogs scripted but never opened";
        SettingsFixture::TearDown();
    }
    ModalScript modals;
    // The order matters: the windows array in the menu test is matched to it by index.
    const CommandId commands[4] = {CommandId::SystemPreferences, CommandId::ReportPreferences,
                                   CommandId::DirectoryPreferences, CommandId::FacilitySetup};
};

TEST_F(SettingsCommands, ANewDatabaseLandsInTheSystemPreferencesAndTheirSaveHolds)
{
    RegisterSettingsCommands();
    ASSERT_TRUE(startupDeps().showSystemPreferences);
    modals.then([&](QDialog &modal) {
        auto *base = modal.findChild<QComboBox *>("cboBaseCountry");
        // Two answers are queued up front, one for the box raised by the country and one for the
        // box raised by the registration.
        prompter.press(ui::Button::Ok).press(ui::Button::Ok);
        base->setCurrentIndex(base->findData("USA"));
        auto *reg = modal.findChild<QComboBox *>("CSCboReg");
        reg->setCurrentIndex(reg->findData("OTH"));
        modal.findChild<QPushButton *>("SSComSave_0")->click();
    });
    startupDeps().showSystemPreferences();
    EXPECT_EQ(modals.opened(), QStringList{"frmSystem"});
    EXPECT_EQ(cell("SELECT base_country FROM OPTIONS"), "USA");
    EXPECT_EQ(gRegBody, "OTH");
}

TEST_F(SettingsCommands, EverySetUpCommandOpensItsWindow)
{
    RegisterSettingsCommands();
    gUserLevel = 1;
    gDataDB->execute(
        "INSERT INTO OPTIONS (Language, EntryFeeEscrow_row, invoice_emailport) VALUES ('English', 2, '25')");
    const char *windows[4] = {"frmSystem", "frmReptPref", "frmDirectories", "frmFacilitySetup"};
    QFile memory(programFile("ztprint.mem"));
    ASSERT_TRUE(memory.open(QIODevice::WriteOnly));
    // Six blank printer lines and one copy, so the report window finds a complete memory file.
    memory.write("\r\n\r\n\r\n\r\n\r\n\r\n 1 \r\n");
    memory.close();
    for (int i = 0; i < 4; ++i) {
        modals.then([&](QDialog &modal) {
            // The key goes to the focused child as it would for a user; without one, the window
            // itself receives it.
            QTest::keyClick(modal.focusWidget() ? modal.focusWidget() : &modal, Qt::Key_Escape);
            EXPECT_FALSE(modal.isVisible()) << "Esc closes " << modal.objectName().toStdString();
        });
        EXPECT_EQ(runCommand(commands[i]), CommandResult::Ran);
        EXPECT_EQ(modals.opened().value(i), QString::fromLatin1(windows[i]));
    }

    // Report-only users are refused before any window opens.
    gUserLevel = 3;
    // The refusal shows one box. No lambda is queued, since no window may open.
    prompter.press(ui::Button::Ok);
    EXPECT_EQ(runCommand(CommandId::FacilitySetup), CommandResult::Refused);
    EXPECT_EQ(boxTexts().last(), "Access Denied to Report Only Users");
}

} // namespace
} // namespace zt::test
