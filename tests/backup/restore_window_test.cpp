/*
 * Drives the restore window against a real backup of a freshly created club, with its boxes and
 * file dialogs answered from a queue. The fixture makes the club and its zip, then sets the
 * globals as if that club were open. A test prepares a window on the zip, works its controls by
 * object name, and checks the texts shown, gDBPath and the files left on disk. An answer has to be
 * queued before the click that raises its box, in the order the boxes come. The progress bar test
 * swaps the queue for real dialogs.
 */
#include "backup/backup_header.h"
#include "backup/backup_run.h"
#include "backup/windows/restore_window.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "shell/ui/connection.h"
#include "support/real_dialogs.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace zt;

namespace {

class RestoreWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        gDataDB.reset();
        club = dir.file(QStringLiteral("MyTeam.zdb"));
        std::unique_ptr<db::Database> made;
        ASSERT_TRUE(CreateNewDataDatabase(club, made));
        // Closes the new database before it is backed up, so the fixture holds no connection to
        // the file while it is read.
        made.reset();
        backup::BackupRequest r;
        r.databasePath = club;
        r.archivePath = dir.file(QStringLiteral("ZT-BkUpMyTeam-01.zip"));
        r.header = backup::SilentBackupHeader(); // an archive backup
        r.workFolder = work.path();
        ASSERT_TRUE(backup::BackupDatabase(r).ok());
        archive = r.archivePath;
        // The club counts as open by these globals alone: gDataDB was emptied above and stays
        // empty. Tests flip gDBOpen to change what the window offers.
        gDBPath = club;
        gDBFolder = dir.path();
        gDBOpen = true;
    }
    void TearDown() override
    {
        // An answer still queued fails the test as well, so a box that did not appear is noticed.
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(prompts.pending(), 0);
    }
    // Finds a control by type and object name. ASSERT_NE needs a function returning void, so a
    // missing control is reported here by name and null is returned.
    template <class T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &p : prompts.shown())
            t << p.text;
        return t;
    }

    test::TempDir dir, work, other;
    QString club, archive;
    ui::ScriptedPrompter prompts;
    // Declared after prompts because it is built on it; members are destroyed in reverse, so the
    // scope ends while the prompter still exists.
    ui::ScopedPrompter scope{prompts};
};

} // namespace

TEST_F(RestoreWindow, ArchiveBackupIsShownLikeABackup)
{
    frmRestore w;
    ASSERT_TRUE(w.PrepareFor(archive));
    EXPECT_EQ(child<QLabel>(w, "LblBackup_5")->text(), QStringLiteral("Silent Backup"));
    EXPECT_EQ(child<QLabel>(w, "LblBackup_0")->text(), QStringLiteral("Backup was Created:"));
    EXPECT_FALSE(child<QLabel>(w, "LblBackup_2")->text().contains(QStringLiteral("by Version")));
    EXPECT_EQ(child<QLineEdit>(w, "txtDBName")->text(), QStringLiteral("MyTeam"));

    // The copy has the same bytes as the good archive, so the refusal can come from its name
    // alone. Prepare() asks for the file, which takes the queued choice, and the Ok closes the
    // message.
    QFile::copy(archive, dir.file(QStringLiteral("backup.zip.old")));
    prompts.choose(dir.file(QStringLiteral("backup.zip.old")));
    prompts.press(ui::Button::Ok);
    frmRestore refused;
    EXPECT_FALSE(refused.Prepare());
    EXPECT_EQ(texts().last(),
              QStringLiteral("Not a valid filename: ")
                  + QDir::toNativeSeparators(dir.file(QStringLiteral("backup.zip.old"))).toUpper());
}

TEST_F(RestoreWindow, ChosenFolderUnderANewNameAfterItsRefusals)
{
    frmRestore w;
    ASSERT_TRUE(w.PrepareFor(archive));
    w.show();
    prompts.cancel(); // the folder dialog that the third option opens
    child<QRadioButton>(w, "optRestore_2")->click();
    EXPECT_TRUE(child<QPushButton>(w, "cmdNewFolder")->isVisible());
    // The cancelled dialog left no folder, so the restore button must answer with a message and
    // keep the window open.
    prompts.press(ui::Button::Ok);
    child<QPushButton>(w, "cmdDoBackup_0")->click();
    EXPECT_EQ(texts().last(), QStringLiteral("Please select a directory to restore to."));
    EXPECT_TRUE(w.isVisible()) << "the window stays open";

    prompts.choose(other.path());
    child<QPushButton>(w, "cmdNewFolder")->click();
    EXPECT_EQ(child<QLabel>(w, "LblBackup_12")->text(), QDir::toNativeSeparators(other.path()));

    child<QCheckBox>(w, "chkRename")->setChecked(true);
    auto *name = child<QLineEdit>(w, "txtDBName");
    struct Typed
    {
        QString text;
        bool message;
    };
    // Three names that must fall back to MyTeam. The 51 letters and the path raise a message; the
    // blank one does so silently, and an Ok queued for it would leave pending() at 1 and fail
    // TearDown.
    for (const Typed &t : {Typed{QString(51, QLatin1Char('n')), true}, Typed{QStringLiteral("   "), false},
                           Typed{QStringLiteral("../escape"), true}}) {
        if (t.message)
            prompts.press(ui::Button::Ok);
        name->setText(t.text);
        // setText does not emit editingFinished, so the signal is raised by hand to run the
        // window's name check.
        QMetaObject::invokeMethod(name, "editingFinished");
        EXPECT_EQ(name->text(), QStringLiteral("MyTeam")) << t.text.toStdString();
    }
    name->setText(QStringLiteral("Copy Of Club"));
    QMetaObject::invokeMethod(name, "editingFinished");
    prompts.press(ui::Button::Ok); // a new file: no question, no archive backup
    child<QPushButton>(w, "cmdDoBackup_0")->click();
    EXPECT_EQ(texts().last(), QStringLiteral("Restore completed successfully..."));
    const QString restored = other.file(QStringLiteral("Copy Of Club.zdb"));
    EXPECT_TRUE(QFile::exists(restored));
    // After the restore gDBPath names the new file while gDBOpen has gone from true to false.
    EXPECT_EQ(gDBPath, restored) << "opened after the restore";
    EXPECT_FALSE(gDBOpen);
    EXPECT_TRUE(QDir(other.path()).entryList({QStringLiteral("ZT-Archive-*")}).isEmpty());
}

TEST_F(RestoreWindow, WithoutAnOpenDatabaseOnlyTheThirdOption)
{
    gDBOpen = false;
    frmRestore w;
    ASSERT_TRUE(w.PrepareFor(archive));
    EXPECT_FALSE(child<QRadioButton>(w, "optRestore_0")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(w, "optRestore_1")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(w, "optRestore_2")->isChecked());

    // The second option with the open database's own name warns that it is the first one.
    gDBOpen = true;
    // A second window is prepared after the flag changes, so it starts with a club open.
    frmRestore same;
    ASSERT_TRUE(same.PrepareFor(archive));
    prompts.press(ui::Button::Ok);
    child<QRadioButton>(same, "optRestore_1")->click();
    EXPECT_TRUE(texts().last().startsWith(
        QStringLiteral("The zipped database name is the same as the currently opened database.")));
    // Unticked "Open database after restore": the database that was open stays the one to reopen.
    child<QCheckBox>(same, "chkMakeCurrent")->setChecked(false);
    prompts.press(ui::Button::Yes); // "Overwrite existing database: ... ?"
    prompts.press(ui::Button::Ok);
    // Called directly instead of through the button so that its result can be checked. The Yes
    // answers the overwrite question and the Ok closes the final message, hence their order.
    EXPECT_TRUE(same.RestoreZTDatabase());
    EXPECT_EQ(texts().last(),
              QStringLiteral("Restore completed successfully and your previous database has been Archived."));
    EXPECT_EQ(gDBPath, club);
    // Overwriting the club first archives it beside itself; the restore to a new name above leaves
    // no such zip.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("ZT-Archive-MyTeam-01.zip"))));
}

// The result is told with both bars where the work ended: the whole and the
// file at 100, not at the last step that had been painted.
TEST_F(RestoreWindow, TheBarsAreFullWhenTheResultIsTold)
{
    frmRestore w;
    ASSERT_TRUE(w.PrepareFor(archive));
    w.show();
    ui::QtPrompter qt;
    // Takes over from the fixture's scripted prompter until the test ends, so real message boxes
    // appear. The scripted queue stays empty, which TearDown accepts.
    ui::ScopedPrompter real(qt);
    test::RealDialogs dialogs;
    QList<int> shown;
    dialogs.message(QStringLiteral("Overwrite"), QStringLiteral("Yes"))
        .message(QStringLiteral("Restore completed successfully"), QStringLiteral("OK"), [&](QWidget &) {
            // A hidden bar is recorded as -1, so {100, 100} needs exactly two bars, both visible
            // and full; one hidden bar at 100 would still fail.
            for (QProgressBar *bar : w.findChildren<QProgressBar *>())
                shown << (bar->isVisible() ? bar->value() : -1);
        });
    test::RealDialogs::runFromEventLoop([&] { child<QPushButton>(w, "cmdDoBackup_0")->click(); });
    EXPECT_EQ(dialogs.pending(), 0) << dialogs.answered().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(shown, (QList<int>{100, 100}));
}
