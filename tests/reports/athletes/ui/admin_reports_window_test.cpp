// The administrative reports window, driven as a user drives it from the
// Reports and Labels commands: the tab it opens on, the checks of its
// entries, and the reports it prints from a small club.
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "languages/translation_db.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/report_output.h"
#include "platform/ui/date_box.h"
#include "reports/athletes/ui/admin_reports_window.h"
#include "reports/athletes/ui/label_select_dialog.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/new_database.h"
#include "shell/code_lists.h"
#include "shell/ui/menu_commands.h"
#include "support/modal_script.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

namespace zt::test {
namespace {

// Runs the real menu commands against a small club and catches the finished reports instead of
// printing them. A test queues what to do in each dialog and how to answer each prompt, then runs
// a command, and afterwards examines the reports, printers and prompts that were recorded.
class AdminReportsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        reports::resetReportState();
        gUserLevel = 1;
        // A one-line rules file of the test's own, so setting up the report tables does not depend
        // on a file installed elsewhere. It is closed before the check so that its text is on disk
        // when it is read.
        QFile rules(folder.file("sximprul.txt"));
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        rules.write("A,Added\n");
        rules.close();
        ASSERT_TRUE(reports::CheckReportTables(folder.path(), folder.file("sximprul.txt")));
        ASSERT_TRUE(lang::CheckLanguageTables(folder.path()));
        ASSERT_TRUE(CreateNewDataDatabase(folder.file("Club.zdb"), gDataDB));
        // The database was created directly and not opened through a command, so the open flag and
        // path are set by hand to match.
        gDBOpen = true;
        gDBPath = folder.file("Club.zdb");
        club = gDataDB.get();
        club->execute("INSERT INTO GROUPCODES (Abbr, \"Desc\", Type) VALUES ('SR', 'Senior', 0), ('JR', 'Junior', 0)");
        // Four accounts with two athletes each. Kid0 is a boy in JR and Kid1 a girl in SR, so both
        // groups and both sexes appear in every family.
        for (int a = 0; a < 4; ++a) {
            club->execute("INSERT INTO family (acct_no, primary_lastname, primary_firstname1, primary_address1, "
                          "primary_city, primary_state, primary_zip, primary_homephone, primary_cellphone) "
                          "VALUES (?, ?, 'Pat', ?, 'Springfield', 'IL', '62704', '555-0100', '555-0199')",
                          {300 + a, QStringLiteral("Family%1").arg(a), QStringLiteral("%1 Main St").arg(a + 1)});
            // Read before the athletes are added, because each of their inserts changes the last
            // row id.
            const qint64 familyNo = club->lastInsertRowId();
            for (int k = 0; k < 2; ++k)
                club->execute("INSERT INTO athletezt (family_no, last_name, first_name, birth_date, group_abbr, "
                              "ath_sex) VALUES (?, ?, ?, ?, ?, ?)",
                              {familyNo, QStringLiteral("Family%1").arg(a), QStringLiteral("Kid%1").arg(k),
                               QDate(2010 + k, 3 + a, 1), k ? "SR" : "JR", k ? "F" : "M"});
        }
        // Comes after the group codes are inserted so that the lists include them, and before the
        // facility list is used below.
        LoadCodeLists(*club);
        // A club with one facility has it chosen in the window: its members belong to it.
        if (gPoolArray.size() == 2) {
            // The list has one entry more than there are facilities, so a size of 2 means one.
            // Without this update the facility filter would leave out every member.
            club->execute("UPDATE family SET facility_abbr = ?", {gPoolArray[0].pool_abbr});
            club->execute("UPDATE athletezt SET facility_abbr = ?", {gPoolArray[0].pool_abbr});
        }
        RegisterAthleteReportCommands();
        // Stands in for the printer: each finished report is kept in the order it was made, next
        // to the printer name passed with it. It captures this, so it must not be called once the
        // fixture is gone.
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &printer) {
            shown.append(r);
            printers.append(printer);
            // The PDF is numbered after the report has been added, so the first file of a test is
            // window-1. Tests that share a folder overwrite each other's files.
            const QString out = qEnvironmentVariable("ZT_REPORT_PDF_DIR");
            if (!out.isEmpty())
                report::writePdf(r, QDir(out).filePath(QStringLiteral("window-%1.pdf").arg(shown.size())));
        };
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        // The report database is closed here, while the temporary folder that holds its files
        // still exists.
        reports::CloseReportDatabase();
        reports::resetReportState();
        lang::resetLanguageState();
        gDataDB.reset();
        resetGlobals();
    }
    // Looks a widget up by its object name. If it is missing or of another type, the failure names
    // it, though the null pointer is still returned to the caller.
    template <class T> static T *find(QDialog &d, const QString &name)
    {
        T *w = d.findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // With ZT_SCREENSHOT_DIR set (a run on a real display), the screen as
    // the user sees the window, taken with the desktop's own tools.
    static void shoot(QDialog &d, const QString &name)
    {
        const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        // The window is brought to the front and given 700 ms to be drawn, because the picture is
        // taken of the whole screen and not of the dialog alone.
        d.activateWindow();
        QTest::qWait(700);
        QProcess::execute("import", {"-window", "root", QDir(dir).filePath(name + ".png")});
    }
    static void create(QDialog &d) { find<QPushButton>(d, "cmdPrint_0")->click(); }
    static QStringList texts(const report::RenderedReport &r)
    {
        QStringList t;
        for (const report::Page &p : r.pages)
            t += p.texts();
        return t;
    }

    TempDir folder;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    // Holds the steps for dialogs that have yet to open. A command blocks while its dialog is up,
    // so the steps must be queued before the command is run.
    ModalScript dialogs;
    db::Database *club = nullptr;
    QList<report::RenderedReport> shown;
    QStringList printers;
};

TEST_F(AdminReportsWindow, OpensOnTheCallersTab)
{
    const struct
    {
        CommandId command;
        int tab;
    } cases[] = {{CommandId::ReportAdministrative, 0},
                 {CommandId::Labels, 3},
                 {CommandId::AccountListPrint, 0},
                 {CommandId::AthleteListPrint, 1}};
    for (const auto &c : cases) {
        // The step runs during runCommand in the same pass of the loop, so capturing the case by
        // reference is sound.
        dialogs.then([&](QDialog &d) {
            shoot(d, QStringLiteral("tab%1").arg(c.tab));
            EXPECT_EQ(find<QTabWidget>(d, "vsIndexTab")->currentIndex(), c.tab);
            EXPECT_EQ(find<QPushButton>(d, "cmdPrint_0")->text(), c.tab == 3 ? "Create Labels" : "Create Report");
        });
        EXPECT_EQ(runCommand(c.command), CommandResult::Ran);
    }
    // Report-only users print reports too.
    gUserLevel = 3;
    // The empty step lets the window open and close again, as only the command's result matters
    // here.
    dialogs.then([](QDialog &) {});
    EXPECT_EQ(runCommand(CommandId::Labels), CommandResult::Ran);
}

// Prints four reports one after another, each from a newly opened window. The list of shown
// reports keeps growing, so each part looks at its own index: 0 for the roster up to 3 for the
// labels.
TEST_F(AdminReportsWindow, PrintsRosterAttendanceContactListAndLabels)
{
    // A roster by group.
    dialogs.then([&](QDialog &d) {
        find<QTabWidget>(d, "vsIndexTab")->setCurrentIndex(1);
        find<QRadioButton>(d, "optSortAttend_6")->setChecked(true);
        create(d);
    });
    runCommand(CommandId::ReportAdministrative);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(texts(shown[0]).contains("Senior"));
    // The name has the last name first, and Kid1 belongs to SR, the group whose full description
    // is expected above.
    EXPECT_TRUE(texts(shown[0]).contains("Family2, Kid1"));
    EXPECT_TRUE(texts(shown[0]).join('|').contains("Roster - "));

    // A monthly attendance sheet for February 2024: asked to confirm the month.
    prompts.press(ui::Button::Yes);
    dialogs.then([&](QDialog &d) {
        find<QTabWidget>(d, "vsIndexTab")->setCurrentIndex(2);
        find<QRadioButton>(d, "optAttendance_2")->setChecked(true);
        // The day within the month does not matter: the 10th is given, but the question and the
        // title name only February 2024.
        find<ui::DateBox>(d, "SSDateMonth")->setDate(QDate(2024, 2, 10));
        create(d);
    });
    runCommand(CommandId::ReportAdministrative);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(prompts.shown().last().text, "Print Attendance Form for: February 2024?");
    EXPECT_TRUE(texts(shown[1]).join('|').contains("Attendance List - February 2024 - "));
    // The sort code left in the report database carries the month's shape: February 2024 starts on
    // a Thursday, the fifth day counted from Sunday, and has 29 days.
    EXPECT_EQ(reports::gRptDB->scalar("SELECT SortBy FROM RPTWINSX").toString(), "NS529");

    // A contact list for accounts with the primary address, cell phones left out.
    prompts.press(ui::Button::Yes);
    dialogs.then([&](QDialog &d) {
        find<QCheckBox>(d, "chkAddress_5")->setChecked(true);
        create(d);
    });
    runCommand(CommandId::ReportAdministrative);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(prompts.shown().last().text, "Include Primary Address Information?");
    const QStringList contact = texts(shown[2]);
    // House numbers are one above the account index, so this is the address of Family2.
    EXPECT_TRUE(contact.contains("3 Main St"));
    // Every account has this cell number, so finding it nowhere shows that the column was left out
    // and not that it was empty.
    EXPECT_FALSE(contact.contains("555-0199"));
    EXPECT_TRUE(contact.contains("555-0100"));

    // A 3 x 10 sheet of account labels on the label printer.
    dialogs.then([&](QDialog &d) {
        find<QRadioButton>(d, "SSOLabels_1")->setChecked(true);
        create(d);
    });
    runCommand(CommandId::Labels);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(texts(shown[3]).contains("Pat Family0"));
    // Four accounts need only four of the sheet's thirty places, so there is a single page.
    EXPECT_EQ(shown[3].pages.size(), 1);
}

// All four refusals happen in one window, which stays open after each of them. Every step
// therefore builds on the entries made before it, and their order matters.
TEST_F(AdminReportsWindow, RefusedEntriesPrintNothing)
{
    // One Ok for each message that is expected.
    for (int i = 0; i < 4; ++i)
        prompts.press(ui::Button::Ok);
    // Repeating labels without address lines, then without a sheet count.
    dialogs.then([&](QDialog &d) {
        find<QRadioButton>(d, "optMailingLabelStyle_3")->setChecked(true);
        create(d);
        // Filling in the address line gets past the first check, so the next attempt stops at the
        // missing sheet count.
        find<QLineEdit>(d, "txtRepeating_1")->setText("Riverside Swim Club");
        create(d);
        // A birthday range that runs backwards.
        find<QRadioButton>(d, "optMailingLabelStyle_2")->setChecked(true);
        // December to January is refused here as running backwards, because month and day are
        // compared without a year.
        find<QLineEdit>(d, "txtMonthDay_0")->setText("12/01");
        find<QLineEdit>(d, "txtMonthDay_1")->setText("01/31");
        create(d);
        // A filter no athlete passes.
        find<QTabWidget>(d, "vsIndexTab")->setCurrentIndex(1);
        // The athletes were born in 2010 and 2011, so a lowest age of 60 leaves nobody.
        find<QLineEdit>(d, "txtAge_0")->setText("60");
        create(d);
    });
    runCommand(CommandId::Labels);
    EXPECT_TRUE(shown.isEmpty());
    QStringList messages;
    for (const ui::ShownPrompt &p : prompts.shown())
        messages.append(p.text);
    // The whole list is compared, so a message that is missing, repeated or out of order fails the
    // test.
    EXPECT_EQ(messages,
              (QStringList{"Please enter your Repeating Address Information",
                           "Please enter the number of sheets for the Repeating Label",
                           "The Start month and day must be earlier than the End month and day",
                           "No Athletes meet the Filter criteria"}));
}

// Two dialogs are scripted for each command: the reports window first, then the selection dialog
// that opens from it when the labels are created.
TEST_F(AdminReportsWindow, CustomSelectPrintsOnlyTickedLabelsAndRefusesNone)
{
    dialogs.then([&](QDialog &d) {
        find<QCheckBox>(d, "chkCustomSelect")->setChecked(true);
        create(d);
    });
    dialogs.then([&](QDialog &d) {
        shoot(d, QStringLiteral("select"));
        // The cast relies on the order of the queued steps: the second dialog to open is the
        // selection dialog.
        auto &select = static_cast<frmRptAthLabelsSelect &>(d);
        // Nothing ticked: refused with a message, the dialog stays.
        find<QPushButton>(d, "cmdSelectAll_2")->click();
        EXPECT_FALSE(select.Accept());
        // Rows count from 0 in account order, so row 1 is Family1. Row 2 is ticked and unticked
        // again, which leaves Family1 as the only label.
        select.toggleRow(1);
        select.toggleRow(2);
        select.toggleRow(2); // a second click unticks
        find<QPushButton>(d, "cmdSelectAll_2")->click();
        EXPECT_TRUE(select.Accept());
    });
    prompts.press(ui::Button::Ok);
    runCommand(CommandId::Labels);
    EXPECT_EQ(prompts.shown().first().text, "Please select at least one label.");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(texts(shown[0]).contains("Pat Family1"));
    EXPECT_FALSE(texts(shown[0]).contains("Pat Family0"));
    // Family2 was ticked for a moment, so its absence shows that the second toggle really took it
    // out.
    EXPECT_FALSE(texts(shown[0]).contains("Pat Family2"));

    // Leaving the selection prints nothing.
    prompts.press(ui::Button::Yes);
    dialogs.then([&](QDialog &d) {
        find<QCheckBox>(d, "chkCustomSelect")->setChecked(true);
        create(d);
    });
    dialogs.then([&](QDialog &d) {
        // The click is called by name through the meta-object, so the test does not need to know
        // the control's class.
        d.findChild<QWidget *>("SSCTool_6")->metaObject()->invokeMethod(d.findChild<QObject *>("SSCTool_6"), "click");
    });
    runCommand(CommandId::Labels);
    // Still the one report from the first half of the test, so the second command added none.
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
} // namespace zt::test
