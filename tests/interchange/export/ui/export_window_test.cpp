// File > Export from the main window: each of the four modes driven through
// its dialog on a small club, checked in the files it leaves, and a report-
// only user refused.
#include "core/club_options.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "interchange/export/ui/export_commands.h"
#include "interchange/export/ui/export_dialog.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/zip/zip_archive.h"
#include "schema/new_database.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "support/modal_script.h"
#include "support/real_dialogs.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace zt::test {

namespace {

// Works the real main window from outside: a test queues what is to happen in the dialog, then
// triggers the menu item, and the queued step runs while the dialog is open. Steps must be queued
// first, because the trigger does not return until the dialog has closed.
class FileMenuExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        qputenv("ZENTALLY_HOME", dir.file(QStringLiteral("home")).toUtf8());
        std::unique_ptr<db::Database> created;
        gDBPath = dir.file(QStringLiteral("Harbour.zdb"));
        ASSERT_TRUE(CreateNewDataDatabase(gDBPath, created));
        gDataDB = std::move(created);
        gDBOpen = true;
        // Level 1 may export; ReportOnlyUsersAreRefused changes this to 3 to be turned away.
        gUserLevel = 1;
        // No LSC is set here, and the archive names expected below carry the team abbreviation
        // alone, as in HSC-SwimRoster001.ZIP.
        gTeamAbbr = QStringLiteral("HSC");
        gTeamName = QStringLiteral("Harbour Swim Club");
        gRegBody = QStringLiteral("USS");
        gDataDB->execute(QStringLiteral(
            "INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, primary_email, primary_address1, "
            "primary_city, primary_state, primary_zip, primary_homephone) VALUES "
            "(1, 'Lee', 'Pat', 'pat@example.org', '1 Bay Rd', 'Harbour', 'ME', '04000', '555-0100')"));
        // The athlete must refer to the row id of the account, which need not equal acct_no. It
        // has to be read before the next insert replaces it.
        const qint64 fam = gDataDB->lastInsertRowId();
        gDataDB->execute(QStringLiteral("INSERT INTO AthleteZT (family_no, last_name, first_name, ath_sex, birth_date, "
                                        "ath_email, NRCDX_status, reg_date) VALUES "
                                        "(?, 'Lee', 'Kim', 'F', '2012-05-01 00:00:00', 'kim@example.org', 'N', "
                                        "'2024-09-01 00:00:00')"),
                         {fam});
        athlete = gDataDB->lastInsertRowId();
        RegisterExportCommands();
        window = std::make_unique<frmMDI>();
        // Nothing opens the club through the menus in these tests, so the menus are enabled by
        // hand; trigger requires an enabled item.
        window->ActivateMainMenu(true);
        window->EnableFileMenu(true);
        window->EnableMenusForSport(true);
    }
    void TearDown() override
    {
        // The window goes first, while the database and globals it may still use are in place.
        window.reset();
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(prompts.pending(), 0);
        // A queued step left over means that an expected dialog never opened.
        EXPECT_EQ(modals.pending(), 0);
        gDataDB.reset();
        resetGlobals();
    }

    void trigger(const char *name)
    {
        auto *a = window->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        // A user can't choose a greyed item, so a disabled action counts as a failure. The
        // assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    static void click(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    // Opens File > Export's item `item`, points the dialog at the output
    // folder, lets `prepare` set it up and presses OK once.
    void exportWith(const char *item, const std::function<void(QDialog &)> &prepare = {})
    {
        // Queued before the trigger below. The answer for the closing message is scripted inside
        // the step and before the click on OK, because the message appears during that click.
        modals.then([this, prepare](QDialog &d) {
            // The cast is unchecked, so `item` must be one that opens frmExportAthletes.
            static_cast<frmExportAthletes &>(d).setFolder(out.path());
            // The default argument is an empty function, and calling one would throw.
            if (prepare)
                prepare(d);
            prompts.press(ui::Button::Ok); // the closing message
            click(d, "OKButton");
            // The dialog is still open after the export, so Cancel closes it and lets the trigger
            // return.
            click(d, "CancelButton");
        });
        trigger(item);
    }

    QStringList members(const QString &zipName) const
    {
        zip::Reader r(out.file(zipName));
        QStringList names;
        for (const auto &m : r.members())
            names << m.name;
        return names;
    }
    // Gives an empty text when no box was shown, so a check fails instead of reading from an empty
    // list.
    QString lastText() const { return prompts.shown().isEmpty() ? QString() : prompts.shown().last().text; }

    TempDir dir;
    // Kept apart from dir, so the database and home folder don't appear when the exported files
    // are counted.
    TempDir out;
    qint64 athlete = 0;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scope{prompts};
    ModalScript modals;
    std::unique_ptr<frmMDI> window;
};

} // namespace

// Runs the four menu items in turn into one folder, and ends by counting four files, one for each
// mode.
TEST_F(FileMenuExport, EachModeLeavesItsFile)
{
    exportWith("mnuExport_0");
    EXPECT_EQ(members(QStringLiteral("HSC-SwimRoster001.ZIP")), QStringList{QStringLiteral("OFILE001.OB3")});
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("1 Athletes exported to "))) << lastText().toStdString();

    exportWith("mnuExport_1");
    QFile accounts(out.file(QStringLiteral("Zentally-AcctEmail001.csv")));
    ASSERT_TRUE(accounts.open(QIODevice::ReadOnly));
    EXPECT_EQ(accounts.readAll(),
              QByteArray("\"Name\",\"Last Name\",\"First Name\",\"E-mail Address\",\"Home Phone\"\r\n"
                         "\"Pat Lee\",\"Lee\",\"Pat\",\"pat@example.org\",\"555-0100\"\r\n"));

    exportWith("mnuExport_2");
    QFile athletes(out.file(QStringLiteral("Zentally-AthleteEmail001.csv")));
    ASSERT_TRUE(athletes.open(QIODevice::ReadOnly));
    // Compares just the end of the file; the athlete has no phone, so the last field is an empty
    // pair of quotes.
    EXPECT_TRUE(athletes.readAll().endsWith("\"Lee\",\"Kim\",\"kim@example.org\",\"\"\r\n"));

    // A registration status has to be ticked first, since a run without one exports nothing.
    exportWith("mnuExport_3",
               [](QDialog &d) { d.findChild<QCheckBox *>(QStringLiteral("SSChkReg_0"))->setChecked(true); });
    EXPECT_EQ(members(QStringLiteral("HSC-RegBatch001.ZIP")), QStringList{QStringLiteral("HSC-RegBatch001.sd3")});
    // In a new database the first registration export stamps batch 1.
    EXPECT_EQ(gDataDB->scalar(QStringLiteral("SELECT batch_no FROM AthleteZT WHERE ath_no = ?"), {athlete}).toInt(), 1);
    // Only the archives and lists reach the folder.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 4);
}

// The result is told with the bar where the work ended: full, not at the
// first step it had painted.
TEST_F(FileMenuExport, TheBarIsFullWhenTheResultIsTold)
{
    ui::QtPrompter qt;
    // Puts a prompter with real message boxes in place of the scripted one for this test, because
    // the bar has to be read while the message is on screen.
    ui::ScopedPrompter real(qt);
    RealDialogs dialogs;
    // Keeps -1 if the message step never runs; the step sets -2 if the bar is hidden, otherwise
    // the percentage reached.
    int shown = -1;
    modals.then([&](QDialog &d) {
        static_cast<frmExportAthletes &>(d).setFolder(out.path());
        auto *bar = d.findChild<QProgressBar *>(QStringLiteral("SSPExp"));
        ASSERT_NE(bar, nullptr);
        dialogs.message(QStringLiteral("Athletes exported to"), QStringLiteral("OK"), [&](QWidget &) {
            // Multiplying before dividing keeps the integer percentage: 3 of 4 gives 300 / 4 = 75,
            // where 3 / 4 first would give 0. qMax avoids a division by zero when the maximum is
            // 0.
            shown = bar->isVisibleTo(&d) ? bar->value() * 100 / qMax(1, bar->maximum()) : -2;
        });
        click(d, "OKButton");
        click(d, "CancelButton");
    });
    RealDialogs::runFromEventLoop([&] { trigger("mnuExport_0"); });
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(shown, 100);
}

TEST_F(FileMenuExport, RosterNeedsATeamNameOrAbbreviation)
{
    // Cleared after SetUp has built the window, so the export must see the names as they are when
    // OK is pressed.
    gTeamAbbr.clear();
    gTeamName.clear();
    modals.then([this](QDialog &d) {
        static_cast<frmExportAthletes &>(d).setFolder(out.path());
        prompts.press(ui::Button::Ok);
        click(d, "OKButton");
        click(d, "CancelButton");
    });
    trigger("mnuExport_0");
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("A team name and team abbreviation is required.")));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(FileMenuExport, ReportOnlyUsersAreRefused)
{
    gUserLevel = 3;
    prompts.press(ui::Button::Ok);
    // Runs the command directly instead of through the menu, so the refusal can't depend on a
    // disabled item. No dialog step is queued, because access is denied before a dialog is needed.
    EXPECT_EQ(runCommand(CommandId::ExportAccountEmail), CommandResult::Refused);
    EXPECT_EQ(lastText(), QStringLiteral("Access Denied to Report Only Users"));
}

} // namespace zt::test
