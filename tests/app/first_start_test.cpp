// The first start of the program on an empty program folder: the welcome
// panel, the club database made through File > Open / New, the log-in, the
// system preferences that follow, and the caption naming the database.
#include "core/connections.h"
#include "core/session_state.h"
#include "treasurer_fixture.h"

#include "platform/db/database.h"
#include "shell/ui/connection.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace zt::test {
namespace {

using ui::Button;

TEST_F(TreasurerTest, FirstStartWelcomesCreatesTheClubAndLandsInTheSystemPreferences)
{
    bool welcomed = false;
    modals.on(QStringLiteral("frmSetup"), [&](QWidget &panel) {
        welcomed = true;
        click(panel, QStringLiteral("cmdDone_0"));
    });
    startProgram();
    EXPECT_TRUE(welcomed);
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    EXPECT_FALSE(gDBOpen);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("No Database Open"));

    // File > Open / New with a new name: the database is made, the log-in
    // follows, and the system preferences come up to be saved.
    const QString club = QDir(dataFolder()).filePath(QStringLiteral("Harbour Swim Club.zdb"));
    prompts.choose(QDir(dataFolder()).filePath(QStringLiteral("Harbour Swim Club")));
    logInAs(0);
    QString preferences;
    modals.on(QStringLiteral("frmSystem"), [&](QWidget &d) {
        preferences = d.objectName();
        auto *base = child<QComboBox>(d, QStringLiteral("cboBaseCountry"));
        EXPECT_GE(base->findData(QStringLiteral("USA")), 0) << base->count() << " countries";
        prompts.press(Button::Ok); // "State Codes set to USA"
        base->setCurrentIndex(base->findData(QStringLiteral("USA")));
        auto *reg = child<QComboBox>(d, QStringLiteral("CSCboReg"));
        prompts.press(Button::Ok); // "LSC Codes not available for OTH"
        reg->setCurrentIndex(reg->findData(QStringLiteral("OTH")));
        click(d, QStringLiteral("SSComSave_0"));
    });
    trigger("mnuFile_0");

    EXPECT_EQ(preferences, QStringLiteral("frmSystem"));
    ASSERT_TRUE(gDBOpen);
    EXPECT_TRUE(QFileInfo::exists(club));
    EXPECT_EQ(gUserLevel, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zentally - Database:") + club);
    ASSERT_NE(gDataDB, nullptr);
    EXPECT_EQ(gDataDB->select(QStringLiteral("SELECT default_RegType FROM OPTIONS")).rows.value(0).value(0).toString(),
              QStringLiteral("OTH"));
}

} // namespace
} // namespace zt::test
