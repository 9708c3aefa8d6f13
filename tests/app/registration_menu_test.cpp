// The registration commands as a club treasurer reaches them from the main
// window: Global > Registration Status in the account browser, and the
// Registration Check tab of Reports > Administrative with its browse button.
#include "accounts/ui/account_browser.h"
#include "app/treasurer_fixture.h"
#include "core/club_options.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/report/report_output.h"
#include "registration/registration_fixture.h"
#include "registration/registration_list.h"
#include "reports/engine/report_work_db.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTabWidget>

namespace zt::test {
namespace {

// Runs three registration commands from the main window on a small swim club and checks the
// messages, the database rows and the report they lead to. startSwimClub comes first in each test:
// it opens a new club, sets the globals gRegBody and gSport and inserts four athletes whose
// status, activity and id number make up the cases. Handlers for modal windows and answers to
// prompts are queued before the command that needs them, and the checks follow once the command
// has returned.
class RegistrationFromMainWindow : public TreasurerTest
{
protected:
    // A swimming club registered with the national body, with four athletes.
    void startSwimClub()
    {
        startWithNewClub();
        gRegBody = QStringLiteral("USS");
        gSport = 0;
        db::Database &club = *gDataDB;
        club.execute("INSERT INTO family (acct_no, primary_lastname) VALUES (1, 'Brandt')");
        // Read before the athletes go in, since each further insert changes the last row id.
        const qint32 family = qint32(club.lastInsertRowId());
        const auto athlete = [&](const QString &first, const QString &last, const QString &sex, const QString &regId,
                                 const QString &status, bool inactive) {
            // Every athlete starts with batch number 5, so a reset to 0 can be seen. The facility
            // is the lowest code the new club has, so no code need be known here.
            club.execute("INSERT INTO athletezt (family_no, first_name, last_name, ath_sex, reg_id, NRCDX_status, "
                         "batch_no, is_inactive, facility_abbr) VALUES (?, ?, ?, ?, ?, ?, 5, ?, "
                         "(SELECT MIN(pool_abbr) FROM PoolCodes))",
                         {family, first, last, sex, regId, status, inactive});
        };
        // Mia and Noah are active with status N, Zoë has the same status but is inactive, and Ida
        // is active with status R and no id number.
        athlete("Mia", "Brandt", "F", "041212MIABRAND", "N", false);
        athlete("Noah", "Brandt", "M", "093014NOABRAND", "N", false);
        athlete("Zoë", QStringLiteral("Müller"), "F", "010110ZOEMULLE", "N", true);
        athlete("Ida", "Ames", "F", "", "R", false);
    }
    // One text for each athlete in the order of ath_no, such as "Mia:N:5" for first name, status
    // and batch number.
    QStringList statuses()
    {
        QStringList out;
        for (const QVariantList &r :
             gDataDB->select("SELECT first_name, NRCDX_status, batch_no FROM athletezt ORDER BY ath_no").rows)
            out << r.at(0).toString() + ":" + r.at(1).toString() + ":" + r.at(2).toString();
        return out;
    }
    TempDir files;
};

// Team Registration Online opens from File > Import as from the menu bar;
// only the File > Import command turns report-only users away.
TEST_F(RegistrationFromMainWindow, TeamRegistrationOnlineFromFileImportAndTheMenuBar)
{
    startSwimClub();
    for (const char *name : {"mnuImport_2", "mnuTeamRegOnline"}) {
        ASSERT_TRUE(item(name)->isEnabled()) << name;
        modals.on(QStringLiteral("frmOnlineRegistrationActive"), [](QWidget &w) { click(w, "cmdCancel_0"); });
        trigger(name);
        // A handler still pending would mean that the window never opened.
        EXPECT_EQ(modals.pending(), 0) << name;
    }

    exitProgram();
    // The user has to be set before the start, which logs in with it.
    logInAs(6, 1);
    startProgram();
    ASSERT_TRUE(gDBOpen);
    // The sport is set again after the second start, and the menus are brought into line with it
    // before the item is checked.
    gSport = 0;
    window->EnableMenusForSport(true);
    // The item stays enabled for this user: the refusal comes as a message when it is used.
    ASSERT_TRUE(item("mnuImport_2")->isEnabled());
    prompts.press(ui::Button::Ok);
    trigger("mnuImport_2");
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("Access Denied to Report Only Users"));
    // Registered only after the refusal, so the count of pending handlers below speaks for the
    // menu bar command alone.
    modals.on(QStringLiteral("frmOnlineRegistrationActive"), [](QWidget &w) { click(w, "cmdCancel_0"); });
    trigger("mnuTeamRegOnline");
    EXPECT_EQ(modals.pending(), 0);
}

TEST_F(RegistrationFromMainWindow, GlobalStatusUpdateFromTheAccountBrowser)
{
    startSwimClub();
    trigger("mnuFamily");
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    auto *item = browser->findChild<QAction *>(QStringLiteral("mnuGlobalRegStatusChange"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());

    QString report;
    // The number of messages so far, so that the checks below find this window's messages whatever
    // was shown earlier.
    const qsizetype before = prompts.shown().size();
    modals.on(QStringLiteral("frmRegStatusUpdate"), [&](QWidget &d) {
        // Nothing chosen yet: refused.
        prompts.press(ui::Button::Ok);
        click(d, QStringLiteral("cmdUpdate_0"));
        // New to Renewal, active athletes only (as the window opens).
        click(d, QStringLiteral("SSOFrom_1"));
        click(d, QStringLiteral("SSOTo_2"));
        // Two answers, one for the warning that the operation cannot be reversed and one for the
        // message with the result.
        prompts.press(ui::Button::Ok).press(ui::Button::Ok);
        click(d, QStringLiteral("cmdUpdate_0"));
        report = prompts.shown().last().text;
        click(d, QStringLiteral("cmdUpdate_1"));
    });
    item->trigger();
    EXPECT_EQ(prompts.shown().at(before).text, "No changes requested");
    EXPECT_TRUE(prompts.shown().at(before + 1).text.startsWith("Operation is not reversible!"));
    EXPECT_EQ(report,
              "The changes have been made.\n\n Changed all Athletes with Status: New  To: Renewal\n\n\n\n"
              "Athletes changed: 2");
    // Mia and Noah went from N to R and their batch number from 5 to 0. Zoë, inactive, and Ida,
    // who had R already, keep status and batch number.
    EXPECT_EQ(statuses(), (QStringList{"Mia:R:0", "Noah:R:0", "Zoë:N:5", "Ida:R:5"}));
}

TEST_F(RegistrationFromMainWindow, ListCheckAndBrowserFromAdministrativeReports)
{
    startSwimClub();
    const QString team = gTeamAbbr.trimmed();
    // Mia and Zoë are listed as the club has them, apart from the capitals of BRANDT. Noah's last
    // name is spelt Brant, and Ida is not listed at all.
    const QString path =
        WriteRegList(files.file("pv.re1"),
                     {kListHeader, RegLine("041212MIABRAND", "BRANDT", "Mia", "F", team),
                      RegLine("093014NOABRAND", "Brant", "Noah", "M", team),
                      RegLine("010110ZOEMULLE", QStringLiteral("Müller"), QStringLiteral("Zoë"), "F", team)});
    // No row count can be -1, so a browse window that never opened cannot pass the check.
    int browsedRows = -1;
    QString browsedTitle;
    QStringList rowsLeft;
    modals.on(QStringLiteral("frmRptAthletes"), [&](QWidget &d) {
        child<QTabWidget>(d, QStringLiteral("vsIndexTab"))->setCurrentIndex(5);
        click(d, QStringLiteral("optAthActive_2")); // active and inactive athletes
        // The check: every athlete that passes the filters, against the list.
        prompts.choose(path).press(ui::Button::Yes);
        click(d, QStringLiteral("cmdPrint_0"));
        // Read before the browse button is clicked, so these are the rows the check itself left.
        for (const QVariantList &r : reports::gRptDB->select("SELECT ID_NO, MAILTO FROM RATHINFO ORDER BY ID_NO").rows)
            rowsLeft << r.at(0).toString() + "|" + r.at(1).toString();
        EXPECT_FALSE(child<QProgressBar>(d, QStringLiteral("SSPImp"))->isVisible());
        // The browse button shows the same list.
        modals.on(QStringLiteral("frmRegBrowse"), [&](QWidget &b) {
            auto *grid = child<QTableView>(b, QStringLiteral("TDBGridReg"));
            browsedRows = grid->model()->rowCount();
            browsedTitle = child<QLabel>(b, QStringLiteral("TDBGridRegCaption"))->text();
            EXPECT_TRUE(grid->isColumnHidden(7));
            EXPECT_EQ(grid->model()->index(2, 1).data().toString(), QStringLiteral("Müller"));
            click(b, QStringLiteral("cmdCancel"));
        });
        // The browse button asks for the file again, so the path is queued a second time.
        prompts.choose(path);
        click(d, QStringLiteral("cmdBrowseReg"));
        click(d, QStringLiteral("cmdPrint_1"));
    });
    trigger("mnuReport_0");
    // Only the exceptions remain: Ida, whose empty number sorts first, and Noah. Zoë is missing
    // because her entry matches, not because she is inactive.
    EXPECT_EQ(rowsLeft, (QStringList{"|ID Not Found", "093014NOABRAND|Last Name Mismatch: Brant"}));
    ASSERT_EQ(reportsShown.size(), 1);
    // The report is written as a PDF only when this variable names a folder; otherwise nothing is
    // left behind.
    const QString pdfFolder = qEnvironmentVariable("ZT_REPORT_PDF_DIR");
    if (!pdfFolder.isEmpty())
        report::writePdf(reportsShown.first(), pdfFolder + QStringLiteral("/ZTAthRegException.pdf"));
    EXPECT_EQ(browsedRows, 4);
    EXPECT_EQ(browsedTitle, "USA Swimming Registration List, 03/15/2025 - SWIMS Version 2.1");
}

} // namespace
} // namespace zt::test
