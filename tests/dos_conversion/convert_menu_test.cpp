// File > Convert DOS Zentally Database as the user drives it in the running program.
#include "app/treasurer_fixture.h"
#include "dos_conversion/ui/convert_window.h"
#include "dos_sample.h"
#include "platform/db/database.h"
#include "support/real_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>

namespace zt::test {

namespace {

// These tests script the whole dialogue in advance. Answers go into prompts and window handlers
// into modals, then trigger() opens the conversion window, whose handler queues the remaining
// answers and clicks the button or menu action that consumes them. Queue an answer before the
// action that needs it. The handlers capture the test's locals by reference, which works because
// they run while trigger() is still in progress. Afterwards each test checks the messages shown,
// the open database in gDBPath and the row counts.
class FileMenuConversion : public TreasurerTest
{
protected:
    // The DOS data where the window searches first: ~/ztdata/SHARKS.
    QString writeDosFolder()
    {
        const QString folder = QDir::home().filePath(QStringLiteral("ztdata/SHARKS"));
        EXPECT_TRUE(dos::writeDosFolder(folder, dos::sampleDosData()));
        return folder;
    }
    // Matches the start of a message only, so a text that goes on with details still counts.
    // Neither the position nor the number of matches is checked.
    bool shown(const QString &text) const
    {
        for (const auto &p : prompts.shown())
            if (p.text.startsWith(text))
                return true;
        return false;
    }
    // Only registers the handler, so call it before the click or menu action that leads to the
    // preferences window.
    void closeSystemPreferences()
    {
        modals.on(QStringLiteral("frmSystem"), [](QWidget &d) { click(d, QStringLiteral("SSComSave_1")); });
    }
    static int count(const QString &table)
    {
        // With no database open the result is -1, which cannot be mistaken for an empty table's 0.
        return gDataDB ? gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() : -1;
    }
};

} // namespace

TEST_F(FileMenuConversion, FullConversionOpensTheConvertedClub)
{
    const QString harbour = startWithNewClub();
    const QString source = writeDosFolder();
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        auto *list = child<QListWidget>(d, QStringLiteral("lstDBs"));
        // A failed ASSERT leaves only this lambda, not the test. Nothing is then queued or
        // clicked, and the checks after trigger() still run.
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QDir::toNativeSeparators(source));
        EXPECT_TRUE(child<QCheckBox>(d, QStringLiteral("chkConvertChkBookOnly"))->isEnabled());
        // The typed name decides the file: "Sharks" becomes Sharks.zdb in the data folder, as
        // checked below.
        prompts.type(QStringLiteral("Sharks"));
        prompts.press(ui::Button::Ok); // what was converted otherwise than it stood
        prompts.press(ui::Button::Ok); // the success message
        closeSystemPreferences();
        click(d, QStringLiteral("cmdOpenNew"));
    });
    trigger("mnuFile_1");
    // Zero means that both the conversion window and the preferences window really came up and
    // used their handlers.
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_TRUE(shown(QStringLiteral("Zentally has successfully converted your DOS ZT database.")));
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, dataFolder() + QStringLiteral("/Sharks.zdb"));
    EXPECT_EQ(count(QStringLiteral("Family")), 3);
    EXPECT_EQ(count(QStringLiteral("AthleteZT")), 2);
    EXPECT_EQ(count(QStringLiteral("ChkAccount")), 2);
    // The club that was open before is no longer the current one, but its file must stay on disk.
    EXPECT_TRUE(QFile::exists(harbour));
}

// With the program's real windows: the name asked before the run, the notes
// and the success message after it, and the preferences of the new club are
// each the active window over the conversion window and take their keys and
// clicks; the converted club is open at the end.
TEST_F(FileMenuConversion, EveryQuestionOfAConversionIsOnTopAndAnswered)
{
    startWithNewClub();
    writeDosFolder();
    modals.stop();
    RealBoxes boxes;
    RealDialogs dialogs;
    // The steps stand in the order the windows appear. The click on cmdOpenNew starts the run, so
    // the later windows open while the conversion window is still up.
    dialogs.dialog("frmZTConvert", [](QWidget &d) { RealDialogs::click(d, "cmdOpenNew"); })
        .input("", "Sharks")
        .message("converted otherwise than it stood", "OK")
        .message("Zentally has successfully converted your DOS ZT database.")
        .dialog("frmSystem", [](QWidget &d) { RealDialogs::click(d, "SSComSave_1"); });
    RealDialogs::runFromEventLoop([&] { trigger("mnuFile_1"); });
    EXPECT_EQ(dialogs.pending(), 0) << dialogs.answered().join(", ").toStdString();
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, dataFolder() + QStringLiteral("/Sharks.zdb"));
    EXPECT_EQ(count(QStringLiteral("Family")), 3);
    // Apart from the main window, nothing may be left on screen; on failure the leftover windows
    // are listed.
    EXPECT_TRUE(RealDialogs::visibleWindows(window.get()).isEmpty())
        << RealDialogs::visibleWindows(window.get()).join(", ").toStdString();
}

TEST_F(FileMenuConversion, CheckbookOnlyReplacesTheOpenClubsCheckbook)
{
    const QString harbour = startWithNewClub();
    writeDosFolder();
    // Taken before the run, so the later comparison shows that the family records were left alone,
    // whatever a new club starts with.
    const int families = count(QStringLiteral("Family"));
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        child<QCheckBox>(d, QStringLiteral("chkConvertChkBookOnly"))->setChecked(true);
        // No name is queued here, because the checkbook goes into the club already open; gDBPath
        // must still be harbour afterwards.
        prompts.press(ui::Button::Yes); // "... will be REPLACED ..."
        prompts.press(ui::Button::Ok);  // the unknown transfer link
        prompts.press(ui::Button::Ok);  // the success message
        closeSystemPreferences();
        click(d, QStringLiteral("cmdOpenNew"));
    });
    trigger("mnuFile_1");
    EXPECT_TRUE(shown(QStringLiteral("You have selected to only convert the Checkbook portion")));
    EXPECT_TRUE(
        shown(QStringLiteral("Zentally has successfully converted the Checkbook portion of your DOS ZT database.")));
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, harbour);
    EXPECT_EQ(count(QStringLiteral("Family")), families);
    EXPECT_EQ(count(QStringLiteral("ChkAccount")), 2);
    EXPECT_EQ(count(QStringLiteral("ChkEmployeeList")), 1);
}

TEST_F(FileMenuConversion, ADosBackupArchiveConverts)
{
    startWithNewClub();
    TempDir dir;
    // Written to the temporary folder and not to ztdata/SHARKS, because this test feeds the data
    // in through the archive.
    ASSERT_TRUE(dos::writeDosFolder(dir.file("data"), dos::sampleDosData()));
    const QString archive = dir.file("obbackup1.zip");
    ASSERT_TRUE(
        dos::writeDosBackup(archive, dir.file("data"),
                            dos::obbackupText("SWZT", "Treasurer", "05/01/2003", "10:15:00", {"End of season"})));
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.choose(archive);
        prompts.type(QStringLiteral("FromBackup"));
        prompts.press(ui::Button::Ok); // "Restore completed successfully..."
        // Registered from inside the outer handler, since the restore window opens only once
        // mnuConvertDOS is triggered below.
        modals.on(QStringLiteral("frmZTConvertRestore"), [&](QWidget &r) {
            // The label joins three values given to obbackupText above: the date, the time and the
            // user name.
            EXPECT_EQ(child<QLabel>(r, QStringLiteral("LblBackup_2"))->text(),
                      QStringLiteral("05/01/2003 at 10:15:00  By 'Treasurer'"));
            EXPECT_EQ(child<QLabel>(r, QStringLiteral("LblBackup_5"))->text(), QStringLiteral("End of season\n\n"));
            click(r, QStringLiteral("cmdDoBackup_0"));
        });
        prompts.press(ui::Button::Ok); // notes
        prompts.press(ui::Button::Ok); // success
        closeSystemPreferences();
        d.findChild<QAction *>(QStringLiteral("mnuConvertDOS"))->trigger();
    });
    trigger("mnuFile_1");
    EXPECT_EQ(modals.pending(), 0);
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, dataFolder() + QStringLiteral("/FromBackup.zdb"));
    EXPECT_EQ(count(QStringLiteral("Family")), 3);

    // Another product's archive is refused before anything is unpacked.
    const QString other = dir.file("OBBACKUP.ZIP");
    // Packs the same data folder as the accepted archive, but with "XXXX" where that one had
    // "SWZT".
    ASSERT_TRUE(dos::writeDosBackup(other, dir.file("data"), dos::obbackupText("XXXX", "", "", "", {})));
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.choose(other);
        prompts.press(ui::Button::Ok); // "Not a DOS Zentally backup."
        d.findChild<QAction *>(QStringLiteral("mnuConvertDOS"))->trigger();
        // No backup.zip is ever created; the refusal expected here is about the file name. It is
        // queued after the first trigger so that each attempt gets its own file.
        prompts.choose(dir.file("backup.zip"));
        prompts.press(ui::Button::Ok); // "Not a valid filename: "
        d.findChild<QAction *>(QStringLiteral("mnuConvertDOS"))->trigger();
        // Both attempts were refused, so the handler closes the window itself to let trigger()
        // return.
        static_cast<QDialog &>(d).reject();
    });
    trigger("mnuFile_1");
    EXPECT_TRUE(shown(QStringLiteral("Not a DOS Zentally backup.")));
    // The message shows the path with native separators and in upper case, so the expected text is
    // built the same way.
    EXPECT_TRUE(
        shown(QStringLiteral("Not a valid filename: ") + QDir::toNativeSeparators(dir.file("backup.zip")).toUpper()));
}

TEST_F(FileMenuConversion, AFailedConversionKeepsTheOpenClub)
{
    const QString harbour = startWithNewClub();
    const QString source = writeDosFolder();
    QFile::remove(QDir(source).filePath("TRAN87ON.DBF"));
    // Plain text in place of a table makes the run fail after the name has been given, when there
    // is already a target file to clean up.
    dos::writeFile(QDir(source).filePath("TRANS.DBF"), "not a table");
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.type(QStringLiteral("Broken"));
        prompts.press(ui::Button::Ok); // the failure
        click(d, QStringLiteral("cmdOpenNew"));
    });
    trigger("mnuFile_1");
    EXPECT_TRUE(shown(QStringLiteral("The conversion could not be completed.")));
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, harbour);
    EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("/Broken.zdb")));
    // Neither the finished name nor the .part name may remain after a failure.
    EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("/Broken.zdb.part")));
}

TEST_F(FileMenuConversion, RefusalsBeforeTheRun)
{
    startWithNewClub();
    // No DOS folder has been written yet, so the click is refused before any name is asked.
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.press(ui::Button::Ok); // "You must search for DOS Zentally first."
        click(d, QStringLiteral("cmdOpenNew"));
        static_cast<QDialog &>(d).reject();
    });
    trigger("mnuFile_1");
    EXPECT_TRUE(shown(QStringLiteral("You must search for DOS Zentally first.")));

    // The folder must exist before the window opens again, so that this time the click gets as far
    // as the name prompt.
    writeDosFolder();
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        // Cancelling the name ends in a message, not a silent return, so an Ok has to be queued
        // for it too.
        prompts.cancel();              // the name prompt
        prompts.press(ui::Button::Ok); // "Problem opening DOS ZT database."
        click(d, QStringLiteral("cmdOpenNew"));
        EXPECT_TRUE(child<QWidget>(d, QStringLiteral("cmdOpenNew"))->isVisibleTo(&d)) << "the window stays";
        static_cast<QDialog &>(d).reject();
    });
    trigger("mnuFile_1");
    EXPECT_TRUE(shown(QStringLiteral("Problem opening DOS ZT database.")));
}

} // namespace zt::test
