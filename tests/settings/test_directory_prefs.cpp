// The Favorite Directories dialog: a folder chosen with the picker is
// stored per area after the question, within the field's 60 characters,
// and the Restore To folder must take files.
#include "core/connections.h"
#include "settings/ui/directory_prefs_dialog.h"
#include "settings_test_support.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace zt::test {
namespace {

class DirectoryPreferences : public SettingsFixture
{
protected:
    void open()
    {
        dialog = std::make_unique<frmDirectories>();
        showActive(dialog.get());
    }
    // A folder whose full path has exactly `length` characters.
    QString folderOfLength(int length)
    {
        QString path = root.path() + u'/';
        const int missing = length - int(path.size());
        EXPECT_GT(missing, 0);
        path += QString(missing, QLatin1Char('f'));
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    void pick(const QString &folder)
    {
        prompter.choose(folder);
        dialog->findChild<QPushButton *>("cmdBrowse")->click();
    }
    void setArea(int area) { dialog->findChild<QPushButton *>(QStringLiteral("cmdSetDir_%1").arg(area))->click(); }
    QString label(int area) { return dialog->findChild<QLabel *>(QStringLiteral("lblDir_%1").arg(area))->text(); }
    QString stored(const char *field)
    {
        const QVariant v = gSysDB->scalar(QStringLiteral("SELECT \"%1\" FROM LocalOptions").arg(field));
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    QTemporaryDir root{QStringLiteral("/tmp/ztd-XXXXXX")};
    std::unique_ptr<frmDirectories> dialog;
};

TEST_F(DirectoryPreferences, AConfirmedFolderIsStoredAndShownForItsArea)
{
    open();
    const QString folder = folderOfLength(60);
    pick(folder);
    prompter.press(ui::Button::Yes);
    setArea(2);
    EXPECT_EQ(boxTexts().last(), "Set Backup Directory to: \r" + folder);
    EXPECT_EQ(label(2), folder);
    EXPECT_EQ(stored("Backup_Dir"), folder);

    // The same folder may serve every area; No changes nothing.
    prompter.press(ui::Button::Yes);
    setArea(0);
    prompter.press(ui::Button::No);
    setArea(1);
    EXPECT_EQ(stored("Import_Dir"), folder);
    EXPECT_EQ(stored("Export_Dir"), "<null>");
    EXPECT_EQ(label(1), "");

    dialog->findChild<QPushButton *>("cmdCalc")->click();
    open();
    EXPECT_EQ(label(0), folder);
    EXPECT_EQ(label(2), folder);
}

TEST_F(DirectoryPreferences, LongPathsAndUnwritableRestoreFoldersAreRefused)
{
    open();
    pick(folderOfLength(61));
    prompter.press(ui::Button::Ok);
    setArea(0);
    EXPECT_EQ(boxTexts().last(), "Total path length can not exceed 60 characters.\rPlease select a shorter path.");
    EXPECT_EQ(stored("Import_Dir"), "<null>");

    // A folder gone since it was picked (an unplugged disk) takes no files.
    QDir(root.path()).mkdir("gone");
    const QString gone = root.path() + "/gone";
    pick(gone);
    QDir(root.path()).rmdir("gone");
    prompter.press(ui::Button::Ok);
    setArea(3);
    EXPECT_EQ(boxTexts().last(), "The Restore Directory cannot be written to.\rPlease select a different folder.");
    EXPECT_EQ(stored("Restore_Dir"), "<null>");
    prompter.press(ui::Button::Yes);
    setArea(2); // other areas take it
    EXPECT_EQ(stored("Backup_Dir"), gone);
}

} // namespace
} // namespace zt::test
