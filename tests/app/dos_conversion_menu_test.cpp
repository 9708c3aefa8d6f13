// File > Convert DOS Zentally Database as the user drives it in the running program.
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "dos_conversion/dos_sample.h"
#include "dos_conversion/ui/convert_window.h"
#include "platform/db/database.h"
#include "shell/password_file.h"
#include "support/real_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace zt::test {

namespace {

// Shared helpers for the conversion tests. Answers are queued in prompts and modals first, and
// trigger("mnuFile_1") then runs the whole conversation, so a test queues them in the order the
// questions will come and checks the outcome after the call.
class FileMenuConversion : public TreasurerTest
{
protected:
    // The DOS data where the window searches first: ~/ztdata/SHARKS.
    QString writeDosFolder()
    {
        const QString folder = QDir::home().filePath(QStringLiteral("ztdata/SHARKS"));
        // EXPECT, since ASSERT returns without a value and so can't stand in a function that
        // returns a QString.
        EXPECT_TRUE(dos::writeDosFolder(folder, dos::sampleDosData()));
        return folder;
    }
    // Matches the start of the text only, so a message with a variable tail can be found. It
    // searches the whole record of prompts, not just those of the last trigger.
    bool shown(const QString &text) const
    {
        for (const auto &p : prompts.shown())
            if (p.text.startsWith(text))
                return true;
        return false;
    }
    // Only registers the answer. It has to be called before the click or menu action that leads to
    // the preferences window.
    void closeSystemPreferences()
    {
        modals.on(QStringLiteral("frmSystem"), [](QWidget &d) { click(d, QStringLiteral("SSComSave_1")); });
    }
    // Gives -1 when no database is open, so a comparison with an expected count fails instead of
    // reading through a null connection. The table name is joined into the SQL as it stands.
    static int count(const QString &table)
    {
        return gDataDB ? gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() : -1;
    }
    // Returns the first match, or null if there is none, hence the ASSERT_NE before its use. The
    // pointer leads into the record of prompts, not to a copy, so read it before anything shows
    // another prompt.
    const ui::ShownPrompt *prompt(const QString &start) const
    {
        for (const auto &p : prompts.shown())
            if (p.text.startsWith(start))
                return &p;
        return nullptr;
    }
    QString badge() const
    {
        auto *label = window->findChild<QLabel *>(QStringLiteral("vsBadgeText"));
        // A missing label gives an empty string, so the endsWith check fails rather than crashes.
        return label ? label->text() : QString();
    }
};

// Permission bits and group of a file.
std::pair<mode_t, gid_t> modeOf(const QString &path)
{
    // The word struct is needed here, because the function stat hides the type of the same name.
    struct stat st
    { };
    // A file that can't be read gives mode 0 and group -1, which equals no pair the tests expect,
    // so a missing file fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, gid_t(-1)};
    // The mask drops the file type and keeps the permission bits: a regular file's 0100660 becomes
    // 0660.
    return {st.st_mode & 07777, st.st_gid};
}

} // namespace

TEST_F(FileMenuConversion, FullConversionOpensTheConvertedClub)
{
    const QString harbour = startWithNewClub();
    const QString source = writeDosFolder();
    // A club folder shared by a group: the new club is shared like the club beside it.
    const gid_t group = ::getegid() == 0 ? 100 : ::getegid();
    // uid_t(-1) leaves the owner as it is. Root may give a file to any group and so takes 100
    // instead of its own; another user may only name a group it belongs to, so its effective group
    // is used.
    ASSERT_EQ(::chown(QFile::encodeName(harbour).constData(), uid_t(-1), group), 0);
    // 0660 can't come about by chance below: under umask 022 a file created with 0666 ends up as
    // 0644. Finding 0660 on the new files shows that the mode was set on purpose.
    ASSERT_EQ(::chmod(QFile::encodeName(harbour).constData(), 0660), 0);
    // This handler runs inside the trigger call below. The name, both OKs and the preferences
    // answer are queued before the click on cmdOpenNew, because the conversion asks for them
    // before that click returns.
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        auto *list = child<QListWidget>(d, QStringLiteral("lstDBs"));
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QDir::toNativeSeparators(source));
        EXPECT_TRUE(child<QCheckBox>(d, QStringLiteral("chkConvertChkBookOnly"))->isEnabled());
        prompts.type(QStringLiteral("Sharks"));
        prompts.press(ui::Button::Ok); // what was converted otherwise than it stood
        prompts.press(ui::Button::Ok); // the success message
        closeSystemPreferences();
        click(d, QStringLiteral("cmdOpenNew"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("New Database:Sharks.zdb"));
    });
    // Under the usual umask.
    const mode_t umaskBefore = ::umask(022);
    // The umask belongs to the whole process, so it is put back as soon as the conversion returns.
    trigger("mnuFile_1");
    ::umask(umaskBefore);
    // Zero means that both the conversion window and the preferences window opened and used their
    // handlers.
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_TRUE(shown(QStringLiteral("Zentally has successfully converted your DOS ZT database.")));
    ASSERT_TRUE(gDBOpen);
    const QString sharks = dataFolder() + QStringLiteral("/Sharks.zdb");
    EXPECT_EQ(gDBPath, sharks);
    // count reads through gDataDB, so these are rows of the converted club that is now open, not
    // of the club that was open before.
    EXPECT_EQ(count(QStringLiteral("Family")), 3);
    EXPECT_EQ(count(QStringLiteral("AthleteZT")), 2);
    EXPECT_EQ(count(QStringLiteral("ChkAccount")), 2);
    EXPECT_TRUE(QFile::exists(harbour));
    EXPECT_TRUE(badge().endsWith(QStringLiteral("Single-User - Admin"))) << badge().toStdString();

    // The converted club has its user file, with open slots, as a new club has.
    const QString users = PasswordFilePath(sharks);
    ASSERT_TRUE(PasswordFileExists(users));
    EXPECT_EQ(ReadPasswordFile(users)[nameLine(0)], QStringLiteral("Admin"));
    EXPECT_EQ(ReadPasswordFile(users)[passwordLine(0)], QString());
    EXPECT_EQ(modeOf(sharks), std::make_pair(mode_t(0660), group));
    EXPECT_EQ(modeOf(users), std::make_pair(mode_t(0660), group));
    // So is the user file's lock, which the conversion made before the user file.
    EXPECT_EQ(modeOf(users + QStringLiteral(".lck")), std::make_pair(mode_t(0660), group));
}

// A FAMILY table cut short is refused as the import's error, with the
// table's messages, and nothing is made: the open club stays open.
TEST_F(FileMenuConversion, ACutFamilyTableIsAnImportError)
{
    const QString harbour = startWithNewClub();
    const QString source = writeDosFolder();
    QFile family(QDir(source).filePath(QStringLiteral("FAMILY.DBF")));
    // ReadWrite keeps the contents. WriteOnly alone would empty the file on opening, and there
    // would be no table left to cut.
    ASSERT_TRUE(family.open(QIODevice::ReadWrite));
    // Only the last 40 bytes go. The start of the file, where a dBase table has its header, stays
    // as written.
    ASSERT_TRUE(family.resize(family.size() - 40));
    family.close();
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.type(QStringLiteral("Cut"));
        prompts.press(ui::Button::Ok); // "... FAMILY.dbf is corrupted. ..."
        prompts.press(ui::Button::Ok); // "Conversion will now be terminated."
        click(d, QStringLiteral("cmdOpenNew"));
    });
    trigger("mnuFile_1");
    EXPECT_EQ(modals.pending(), 0);
    const ui::ShownPrompt *corrupted = prompt(QStringLiteral("FAMILY.DBF is not a readable dBase table"));
    ASSERT_NE(corrupted, nullptr);
    // The start and the end of one prompt are checked, which shows that the table reader's message
    // and the import's own are joined in a single box. What stands between them is left open.
    EXPECT_TRUE(corrupted->text.endsWith(QStringLiteral("\rFAMILY.dbf is corrupted.\rConversion cannot be completed.")))
        << corrupted->text.toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Conversion will now be terminated.")));
    EXPECT_FALSE(shown(QStringLiteral("Zentally has successfully converted")));
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, harbour);
    // The second pattern and QDir::Hidden also catch a working file whose name begins with a dot,
    // which a plain listing leaves out.
    EXPECT_EQ(
        QDir(dataFolder()).entryList({QStringLiteral("Cut*"), QStringLiteral(".Cut*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

// A name over 50 characters is offered cut to 50: No asks for the name
// again, Yes converts under the shorter name.
TEST_F(FileMenuConversion, ALongNameIsOfferedShorter)
{
    startWithNewClub();
    writeDosFolder();
    const QString typed = QStringLiteral("TheHarbourHurricanesSwimmingAndDivingClubOfSpringfield"); // 54
    // 54 characters less the last four: the name now ends in "OfSpringf".
    const QString shorter = typed.left(50);
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        // Two rounds of name and answer. The full name is typed again after No, so the same
        // question comes back and Yes can accept the cut.
        prompts.type(typed);
        prompts.press(ui::Button::No);
        prompts.type(typed);
        prompts.press(ui::Button::Yes);
        prompts.press(ui::Button::Ok); // notes
        prompts.press(ui::Button::Ok); // success
        closeSystemPreferences();
        click(d, QStringLiteral("cmdOpenNew"));
    });
    trigger("mnuFile_1");
    const ui::ShownPrompt *question = prompt(QStringLiteral("The name you gave is over 50 characters."));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title, QStringLiteral("Database Name Truncated"));
    EXPECT_EQ(question->buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question->text,
              QStringLiteral("The name you gave is over 50 characters.\r\n\r\nTruncated to 50 "
                             "characters it would be: \r\n")
                  + shorter + QStringLiteral("\r\n\r\nDo you want to use this shorter name?"));
    int asked = 0;
    // Counts the input prompts in the whole record: one before No and one after it make 2. The sum
    // holds only while the set-up itself asks for no typed input.
    for (const auto &p : prompts.shown())
        asked += p.kind == ui::ShownPrompt::Kind::Input ? 1 : 0;
    EXPECT_EQ(asked, 2) << "No asks for the name again";
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(gDBPath, dataFolder() + QLatin1Char('/') + shorter + QStringLiteral(".zdb"));
}

// With the program's real windows: the name asked before the run, the notes
// and the success message after it, and the preferences of the new club are
// each the active window over the conversion window and take their keys and
// clicks; the converted club is open at the end.
TEST_F(FileMenuConversion, EveryQuestionOfAConversionIsOnTopAndAnswered)
{
    startWithNewClub();
    writeDosFolder();
    // The scripted window handlers are stopped first, so that the real dialogs below are answered
    // by RealDialogs alone.
    modals.stop();
    RealBoxes boxes;
    RealDialogs dialogs;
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
    EXPECT_TRUE(RealDialogs::visibleWindows(window.get()).isEmpty())
        << RealDialogs::visibleWindows(window.get()).join(", ").toStdString();
}

TEST_F(FileMenuConversion, CheckbookOnlyReplacesTheOpenClubsCheckbook)
{
    const QString harbour = startWithNewClub();
    writeDosFolder();
    // Taken before the run, so the later comparison shows that the accounts were left alone while
    // the checkbook tables were filled.
    const int families = count(QStringLiteral("Family"));
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        // Ticked before the click, which then takes the checkbook road. No name is queued, since
        // the data goes into the open club and gDBPath stays the same.
        child<QCheckBox>(d, QStringLiteral("chkConvertChkBookOnly"))->setChecked(true);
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
    // Written to the temporary folder instead of ~/ztdata, where the window searches, so the data
    // reaches the conversion through the archive.
    ASSERT_TRUE(dos::writeDosFolder(dir.file("data"), dos::sampleDosData()));
    const QString archive = dir.file("obbackup1.zip");
    ASSERT_TRUE(
        dos::writeDosBackup(archive, dir.file("data"),
                            dos::obbackupText("SWZT", "Treasurer", "05/01/2003", "10:15:00", {"End of season"})));
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.choose(archive);
        prompts.type(QStringLiteral("FromBackup"));
        prompts.press(ui::Button::Ok); // "Restore completed successfully..."
        // Registered from within the outer handler, before the menu action that opens the restore
        // window. That window is answered while the conversion window is still open beneath it.
        modals.on(QStringLiteral("frmZTConvertRestore"), [&](QWidget &r) {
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
    ASSERT_TRUE(dos::writeDosBackup(other, dir.file("data"), dos::obbackupText("XXXX", "", "", "", {})));
    // Both refusals happen in one opening of the window. Each menu action uses up one chosen file
    // and one OK, and since nothing is converted the handler closes the window itself.
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.choose(other);
        prompts.press(ui::Button::Ok); // "Not a DOS Zentally backup."
        d.findChild<QAction *>(QStringLiteral("mnuConvertDOS"))->trigger();
        // This file is never written: the refusal concerns its name. The two archives above,
        // obbackup1.zip and OBBACKUP.ZIP, get past that check in either letter case.
        prompts.choose(dir.file("backup.zip"));
        prompts.press(ui::Button::Ok); // "Not a valid filename: "
        d.findChild<QAction *>(QStringLiteral("mnuConvertDOS"))->trigger();
        static_cast<QDialog &>(d).reject();
    });
    trigger("mnuFile_1");
    EXPECT_TRUE(shown(QStringLiteral("Not a DOS Zentally backup.")));
    EXPECT_TRUE(
        shown(QStringLiteral("Not a valid filename: ") + QDir::toNativeSeparators(dir.file("backup.zip")).toUpper()));
}

TEST_F(FileMenuConversion, AFailedConversionKeepsTheOpenClub)
{
    const QString harbour = startWithNewClub();
    const QString source = writeDosFolder();
    QFile::remove(QDir(source).filePath("TRAN87ON.DBF"));
    // The text is no dBase table, so the run fails after the name has been accepted, later than
    // the refusals tested below.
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
    // Neither the finished file nor the .part file may remain, or a broken club would lie beside
    // the good one.
    EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("/Broken.zdb")));
    EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("/Broken.zdb.part")));
}

TEST_F(FileMenuConversion, RefusalsBeforeTheRun)
{
    startWithNewClub();
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.press(ui::Button::Ok); // "You must search for DOS Zentally first."
        // No DOS folder has been written yet in this test, so the window has no source to convert
        // when the button is clicked.
        click(d, QStringLiteral("cmdOpenNew"));
        static_cast<QDialog &>(d).reject();
    });
    trigger("mnuFile_1");
    EXPECT_TRUE(shown(QStringLiteral("You must search for DOS Zentally first.")));

    // From here the search has a folder to find, so the second opening gets past the first refusal
    // and reaches the name prompt.
    writeDosFolder();
    modals.on(QStringLiteral("frmZTConvert"), [&](QWidget &d) {
        prompts.cancel();              // the name prompt
        prompts.press(ui::Button::Ok); // "Problem opening DOS ZT database."
        click(d, QStringLiteral("cmdOpenNew"));
        // isVisibleTo asks whether the button is hidden within the dialog, whatever the state of
        // the dialog itself on screen.
        EXPECT_TRUE(child<QWidget>(d, QStringLiteral("cmdOpenNew"))->isVisibleTo(&d)) << "the window stays";
        static_cast<QDialog &>(d).reject();
    });
    trigger("mnuFile_1");
    EXPECT_TRUE(shown(QStringLiteral("Problem opening DOS ZT database.")));
}

} // namespace zt::test
