// File > Import > Accounts/Athletes through the real main window: a roster
// file, and the same file inside a zip, imported into a club that has some
// of its athletes already; the account choice answered; the accounts,
// athletes and the import report checked.
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "core/widest_values.h"
#include "import/accounts/import_fixture.h"
#include "import/accounts/ui/account_choice_dialog.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/grid/column_fit.h"
#include "shell/code_lists.h"
#include "support/choice_clock.h"
#include "support/real_dialogs.h"
#include "support/zip_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <iostream>

namespace zt::test {
namespace {

// Answers the picker that opens in the unpacked zip's folder with its
// roster member; every other box goes to the script.
class MemberPicker final : public ui::Prompter
{
public:
    explicit MemberPicker(ui::ScriptedPrompter &script) : m_script(script) { }
    ui::Button message(const ui::MessageRequest &r) override { return m_script.message(r); }
    std::optional<QString> input(const ui::InputRequest &r) override { return m_script.input(r); }
    std::optional<QString> folder(const ui::FolderRequest &r) override { return m_script.folder(r); }
    std::optional<QString> file(const ui::FileRequest &r) override
    {
        if (!r.start.contains("ZentallyTemp"))
            return m_script.file(r);
        unpacked = r.start;
        if (onFolder) {
            onFolder(r.start);
            return std::nullopt;
        }
        return r.start + "/roster.ob3";
    }
    QString unpacked;
    // When set, is shown the unpacked folder instead, and no member is picked.
    std::function<void(const QString &folder)> onFolder;

private:
    ui::ScriptedPrompter &m_script;
};

class ImportProgram : public TreasurerTest
{
protected:
    int count(const QString &sql, const QVariantList &params = {}) const
    {
        return gDataDB->scalar(sql, params).toInt();
    }

    // A club with one facility, one account "Smith" and its athlete Known Kim.
    void clubWithKnownAthlete()
    {
        startWithNewClub();
        ASSERT_TRUE(gDataDB);
        gDataDB->execute("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('MAI', 'Main Pool')");
        GetPools(*gDataDB);
        gDataDB->execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, facility_abbr) "
                         "VALUES (5, 'Smith', 'John', 'MAI')");
        gDataDB->execute("INSERT INTO athletezt (family_no, last_name, first_name, initial, ath_sex, facility_abbr) "
                         "VALUES (1, 'Known', 'Kim', '', 'F', 'MAI')");
    }

    // The roster: Known Kim (matched), New Nia of the Smith account (the
    // choice preselects it), Other Olive of a new account, Skip Sue.
    InterchangeBuilder roster() const
    {
        RosterAthlete olive{"Other", "Olive"};
        olive.mailTo = "Pat and Lou Other";
        return ob3Roster(
            {RosterAthlete{"Known", "Kim"}, RosterAthlete{"New", "Nia"}, olive, RosterAthlete{"Skip", "Sue"}});
    }

    // Answers the windows of one import with "Add and Update".
    void answerImport()
    {
        modals.on("frmDXDisplay", [](QWidget &d) { click(d, "cmdOk"); });
        // Two teams: none comes ticked, and OK wants one.
        prompts.press(ui::Button::Ok); // "Please select one team."
        modals.on("frmImpSelectTeam", [this](QWidget &d) {
            auto *grid = child<QTableWidget>(d, "TDBGridList");
            ASSERT_EQ(grid->rowCount(), 2);
            EXPECT_EQ(grid->item(0, 1)->text(), "OTH  ");
            EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Unchecked);
            EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Unchecked);
            click(d, "cmdPost_0");
            EXPECT_EQ(prompts.shown().last().text, "Please select one team.");
            // Space ticks the current row from the keyboard; ticking one unticks the other.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Space);
            grid->setCurrentCell(1, 2);
            QTest::keyClick(grid, Qt::Key_Space);
            EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Unchecked);
            EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Checked);
            click(d, "cmdPost_0");
        });
        modals.on("frmImpAccounts", [](QWidget &d) {
            click(d, "optOption_2");
            EXPECT_TRUE(child<QCheckBox>(d, "chkUpdateGroups")->isEnabled());
            click(d, "cmdSave_0");
        });
        // Nia: the Smith account is preselected by its names.
        modals.on("frmImpAccountsChoice", [](QWidget &d) {
            EXPECT_TRUE(child<QRadioButton>(d, "optQuestion_1")->isChecked());
            pickFacility(d);
            click(d, "cmdPost_0");
        });
        // Olive: no account matches; a new one from the file.
        modals.on("frmImpAccountsChoice", [](QWidget &d) {
            EXPECT_TRUE(child<QRadioButton>(d, "optQuestion_0")->isChecked());
            pickFacility(d);
            click(d, "cmdPost_0");
        });
        modals.on("frmImpAccountsChoice", [](QWidget &d) { click(d, "cmdPost_1"); });
        prompts.press(ui::Button::Yes); // the results: create the report
    }

    static void pickFacility(QWidget &d)
    {
        auto *facility = child<QComboBox>(d, "cboFacility_1");
        facility->setCurrentIndex(facility->findData("MAI"));
        EXPECT_EQ(facility->currentData().toString(), "MAI");
    }

    void checkClub()
    {
        EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt"), 3);
        EXPECT_EQ(count("SELECT family_no FROM athletezt WHERE first_name = 'Nia'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Family"), 2);
        EXPECT_EQ(count("SELECT acct_no FROM Family WHERE primary_lastname = 'Other'"), 6);
        EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt a JOIN Family f ON f.family_no = a.family_no "
                        "WHERE a.first_name = 'Olive' AND f.primary_firstname1 = 'Pat'"),
                  1);
        EXPECT_EQ(gDataDB->scalar("SELECT DoctorName FROM athletezt WHERE first_name = 'Kim'").toString(), "Dr Who");
        EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt WHERE first_name IN ('Sue', 'Sam')"), 0);
        ASSERT_EQ(reportsShown.size(), 1);
        QStringList text;
        for (const auto &page : reportsShown.first().pages)
            text << page.texts();
        const QString all = text.join('\n');
        EXPECT_TRUE(all.contains("Administrative data updated")) << all.toStdString();
        EXPECT_TRUE(all.contains("Not added because User chose to skip")) << all.toStdString();
        EXPECT_EQ(all.count("Added to database"), 2) << all.toStdString();
    }
};

TEST_F(ImportProgram, RosterFileAddsAndUpdatesThroughTheChoiceDialog)
{
    clubWithKnownAthlete();
    const QString file = dataFolder() + "/roster.ob3";
    roster().write(file);
    prompts.choose(file);
    answerImport();
    trigger("mnuImport_0");
    checkClub();
}

TEST_F(ImportProgram, TheSameRosterInsideAZip)
{
    clubWithKnownAthlete();
    const QString zipPath = dataFolder() + "/roster.zip";
    writeZip(zipPath, {{"roster.ob3", roster().bytes()}, {"results.dx2", QByteArray("x")}});
    prompts.choose(zipPath);
    prompts.press(ui::Button::Ok); // where the files went
    // The member is picked in the private folder the second picker opens on.
    MemberPicker picker(prompts);
    ui::ScopedPrompter useIt(picker);
    answerImport();
    trigger("mnuImport_0");
    checkClub();
    ASSERT_FALSE(picker.unpacked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(picker.unpacked)) << "the unpacked files are removed after the import";
}

// Members whose names take up to all the 255 bytes a file name may have
// unpack under those names into the folder the member picker opens on: the
// temporary each is written under is as long whatever its name.
TEST_F(ImportProgram, MembersOfNamesUpToTheLongestADiskTakesUnpack)
{
    clubWithKnownAthlete();
    for (const int length : {238, 239, 255}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, 'r') + ".ob3";
        const QString zipPath = dataFolder() + "/long.zip";
        ASSERT_TRUE(writeZip(zipPath, {{name.toLatin1(), roster().bytes()}}));
        prompts.choose(zipPath);
        prompts.press(ui::Button::Ok); // where the files went
        prompts.press(ui::Button::Ok); // "A valid account/athlete file was not selected."
        // The picker sees what was unpacked, and is closed without a choice.
        QStringList unpacked;
        QByteArray bytes;
        MemberPicker picker(prompts);
        picker.onFolder = [&](const QString &folder) {
            unpacked = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            QFile f(folder + "/" + name);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        };
        ui::ScopedPrompter useIt(picker);
        trigger("mnuImport_0");
        EXPECT_EQ(unpacked, QStringList{name});
        EXPECT_EQ(bytes, roster().bytes());
        for (const auto &p : prompts.shown())
            EXPECT_FALSE(p.text.startsWith("There was an error")) << p.text.toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt"), 1);
    }
}

// The same road with the program's real windows, answered only once each is
// the active window and a progress window has had time to cover it: both
// unmatched athletes reach their choice, each choice takes its click, and
// every athlete of the file is handled.
TEST_F(ImportProgram, EveryChoiceDialogIsOnTopAndTakesItsClickWhileTheScanWaits)
{
    clubWithKnownAthlete();
    modals.stop();
    const QString file = dataFolder() + "/roster.ob3";
    roster().write(file);
    RealBoxes boxes;
    boxes.choose(file);
    RealDialogs dialogs;
    const auto addNow = [](QWidget &d) {
        pickFacility(d);
        // No button of this dialog answers Enter: the athlete waits for a click.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &d ? focus : &d, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "Enter closed the account choice";
        RealDialogs::click(d, "cmdPost_0");
    };
    dialogs.dialog("frmDXDisplay", [](QWidget &d) { RealDialogs::click(d, "cmdOk"); })
        .dialog("frmImpSelectTeam",
                [](QWidget &d) {
                    // The second team, ticked from the keyboard.
                    auto *grid = child<QTableWidget>(d, "TDBGridList");
                    grid->setFocus();
                    grid->setCurrentCell(1, 2);
                    QTest::keyClick(grid, Qt::Key_Space);
                    RealDialogs::click(d, "cmdPost_0");
                })
        .dialog("frmImpAccounts", [](QWidget &d) { RealDialogs::click(d, "cmdSave_0"); })       // Add New Athletes
        .dialog("frmImpAccountsChoice", addNow)                                                 // New Nia
        .dialog("frmImpAccountsChoice", addNow)                                                 // Other Olive
        .dialog("frmImpAccountsChoice", [](QWidget &d) { RealDialogs::click(d, "cmdPost_1"); }) // Skip Sue
        .message("4 athletes scanned.", "No");
    RealDialogs::runFromEventLoop([&] { trigger("mnuImport_0"); });

    EXPECT_EQ(dialogs.pending(), 0) << "answered: " << dialogs.answered().join(", ").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt WHERE first_name IN ('Nia', 'Olive')"), 2);
    EXPECT_TRUE(RealDialogs::visibleWindows(window.get()).isEmpty())
        << RealDialogs::visibleWindows(window.get()).join(", ").toStdString();
}

// A roster long enough for the scan's progress window to show: it is gone
// while each choice dialog is open, the choice takes its click, and the scan
// handles every athlete to the end of the file.
TEST_F(ImportProgram, ALongScansProgressWindowNeverCoversAChoice)
{
    clubWithKnownAthlete();
    modals.stop();
    QList<RosterAthlete> athletes;
    {
        db::Transaction tx(*gDataDB);
        for (int i = 0; i < 3000; ++i) {
            const QString last = QStringLiteral("Known%1").arg(i, 4, 10, QLatin1Char('0'));
            gDataDB->execute("INSERT INTO athletezt (family_no, last_name, first_name, initial, ath_sex, "
                             "facility_abbr) VALUES (1, ?, 'Kim', '', 'F', 'MAI')",
                             {last});
            athletes << RosterAthlete{last, "Kim"};
        }
        tx.commit();
    }
    athletes << RosterAthlete{"New", "Nia"} << RosterAthlete{"Other", "Olive"};
    const QString file = dataFolder() + "/long.ob3";
    ob3Roster(athletes).write(file);

    // What the screen showed, looked at every 20 ms.
    bool progressSeen = false, progressOverChoice = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        bool progress = false, choice = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            progress = progress || (w->objectName() == "frmWait" && w->isVisible());
            choice = choice || (w->objectName() == "frmImpAccountsChoice" && w->isVisible());
        }
        if (progress && !progressSeen)
            QTimer::singleShot(300, [] { RealDialogs::shoot("progress window of the scan"); });
        progressSeen = progressSeen || progress;
        progressOverChoice = progressOverChoice || (progress && choice);
    });
    watch.start(20);

    RealBoxes boxes;
    boxes.choose(file);
    RealDialogs dialogs;
    const auto addNow = [](QWidget &d) {
        pickFacility(d);
        RealDialogs::click(d, "cmdPost_0");
    };
    dialogs.dialog("frmDXDisplay", [](QWidget &d) { RealDialogs::click(d, "cmdOk"); })
        .dialog("frmImpSelectTeam",
                [](QWidget &d) {
                    // The second team, ticked from the keyboard.
                    auto *grid = child<QTableWidget>(d, "TDBGridList");
                    grid->setFocus();
                    grid->setCurrentCell(1, 2);
                    QTest::keyClick(grid, Qt::Key_Space);
                    RealDialogs::click(d, "cmdPost_0");
                })
        .dialog("frmImpAccounts", [](QWidget &d) { RealDialogs::click(d, "cmdSave_0"); })
        .dialog("frmImpAccountsChoice", addNow)
        .dialog("frmImpAccountsChoice", addNow)
        .message("3002 athletes scanned.", "No");
    RealDialogs::runFromEventLoop([&] { trigger("mnuImport_0"); });

    EXPECT_EQ(dialogs.pending(), 0) << "answered: " << dialogs.answered().join(", ").toStdString();
    EXPECT_FALSE(progressOverChoice) << "the progress window showed while a choice dialog was open";
    EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt WHERE first_name IN ('Nia', 'Olive')"), 2);
    if (!progressSeen)
        std::cout << "(the scan was quicker than the progress window's delay)\n";
}

// The account choice shows the club's accounts with their numbers whole,
// seven digits at their widest, in a dialog that fits a 1024 x 768 screen.
TEST_F(ImportProgram, TheAccountChoiceShowsASevenDigitAccountNumberWhole)
{
    clubWithKnownAthlete();
    gDataDB->execute("UPDATE Family SET acct_no = 9999999");
    ImportAthleteRecord rec;
    rec.last_name = "New";
    rec.first_name = "Nia";
    rec.primary_lastname = "Smith";
    rec.primary_firstname1 = "John";
    ImportSettings settings;
    settings.maker = "SX";
    AccountChoiceDialog d(rec, settings, window.get());
    d.show();
    auto *grid = child<QTableWidget>(d, "TDBGridFamily");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 2)->text(), "9999999");
    EXPECT_EQ(grid->item(0, 1)->checkState(), Qt::Checked) << "the Smith account is preselected";
    const int need = ColumnWidthFor(*grid, WidestAccountNumberTexts(), grid->font());
    EXPECT_GE(grid->horizontalHeader()->sectionSize(2), need);
    EXPECT_LE(grid->horizontalHeader()->sectionViewportPosition(2) + grid->horizontalHeader()->sectionSize(2),
              grid->viewport()->width())
        << "the column is on screen";
    EXPECT_LE(d.frameGeometry().width(), 1024);
    EXPECT_LE(d.frameGeometry().height(), 768);
    d.hide();
}

// A roster without team lines: the team choice shows the placeholder that
// cannot be ticked, and only the discontinue question ends it; nothing is
// imported and no further message follows.
TEST_F(ImportProgram, ARosterWithoutTeamsEndsAtTheTeamChoice)
{
    clubWithKnownAthlete();
    InterchangeBuilder b(InterchangeKind::Ob3);
    b.ob3A1(3, "WIN-SX 2.1");
    addOb3Athlete(b, RosterAthlete{"New", "Nia"});
    const QString file = dataFolder() + "/noteams.ob3";
    b.write(file);
    prompts.choose(file);
    modals.on("frmDXDisplay", [](QWidget &d) { click(d, "cmdOk"); });
    prompts.press(ui::Button::Ok).press(ui::Button::No).press(ui::Button::Yes);
    modals.on("frmImpSelectTeam", [this](QWidget &d) {
        auto *grid = child<QTableWidget>(d, "TDBGridList");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 2)->text(), "No teams in File");
        click(d, "cmdPost_0");
        EXPECT_EQ(prompts.shown().last().text, "Please select one team.");
        click(d, "cmdPost_1"); // No: the choice stays open
        EXPECT_TRUE(d.isVisible());
        click(d, "cmdPost_1"); // Yes
    });
    const qsizetype before = prompts.shown().size();
    trigger("mnuImport_0");
    QApplication::processEvents();
    QStringList texts;
    for (qsizetype i = before; i < prompts.shown().size(); ++i)
        if (prompts.shown()[i].kind == ui::ShownPrompt::Kind::Message)
            texts << prompts.shown()[i].text;
    EXPECT_EQ(texts,
              (QStringList{"Please select one team.", "Discontinue the import process ?",
                           "Discontinue the import process ?"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt"), 1);
}

// A roster whose CR line ends were lost on the way (LF alone ends no line)
// reads as one line: after its header the user is told why it cannot be
// imported and picks again, as with a meet file; no empty team choice.
TEST_F(ImportProgram, ARosterWhoseLineEndsWereLostSendsTheUserBackToTheFileChoice)
{
    clubWithKnownAthlete();
    const QString stripped = "This file has had the carriage returns stripped, probably in e-mail transmission.\r"
                             "The file needs to be created again and zipped so that it will be preserved intact.";
    for (const bool track : {false, true}) {
        SCOPED_TRACE(track ? "TDX" : "OB3");
        gSport = track ? 2 : 0;
        InterchangeBuilder b(track ? InterchangeKind::Tdx : InterchangeKind::Ob3);
        if (track)
            b.tdxA1(3, "ZT 5").line("C1", {{3, "RTC"}, {7, "Riverside"}}).line("D1", {{3, "F"}, {9, "New"}});
        else
            b = roster();
        const QString file = dataFolder() + (track ? "/lf.tdx" : "/lf.ob3");
        b.write(file, "\n");
        prompts.choose(file);
        QString meetLine;
        modals.on("frmDXDisplay", [&](QWidget &d) {
            for (QLabel *l : d.findChildren<QLabel *>())
                if (l->text().startsWith("File meet name"))
                    meetLine = l->text();
            click(d, "cmdOk");
        });
        prompts.press(ui::Button::Ok); // the line ends
        prompts.cancel();              // the file dialog again
        const qsizetype before = prompts.shown().size();
        trigger("mnuImport_0");
        QStringList texts;
        for (qsizetype i = before; i < prompts.shown().size(); ++i)
            if (prompts.shown()[i].kind == ui::ShownPrompt::Kind::Message)
                texts << prompts.shown()[i].text;
        EXPECT_EQ(texts, QStringList{stripped});
        EXPECT_TRUE(meetLine.endsWith("File cannot be imported; carriage returns are missing"))
            << meetLine.toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt"), 1);
}

// A zip that cannot be unpacked, with the program's real boxes: the refusal
// says why, then the menu's own word that no file was taken.
TEST_F(ImportProgram, AZipThatCannotBeUnpackedSaysWhy)
{
    clubWithKnownAthlete();
    modals.stop();
    const QString zipPath = dataFolder() + "/rosters.zip";
    writeZip(zipPath, {{"spring/roster.ob3", roster().bytes()}, {"fall/roster.ob3", roster().bytes()}});
    RealBoxes boxes;
    boxes.choose(zipPath);
    RealDialogs dialogs;
    dialogs
        .message("There was an error extracting from your ZIP file.  Error: 1006\nThe archive holds two files named "
                 "roster.ob3 (spring/roster.ob3 and fall/roster.ob3): it cannot be unpacked without one replacing "
                 "the other.",
                 "OK")
        .message("A valid account/athlete file was not selected.", "OK");
    RealDialogs::runFromEventLoop([&] { trigger("mnuImport_0"); });
    EXPECT_EQ(dialogs.pending(), 0) << "answered: " << dialogs.answered().join(", ").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt"), 1);
}

// A zip of a hundred thousand one-line roster files, one whose thousand end
// records name a directory swollen with extra data, and ones whose members'
// headers hold thousands of distinct extra fields (which libzip's open
// compares pair by pair), are refused within a moment of their choice,
// before any of their entries is read.
TEST_F(ImportProgram, AZipOfAHundredThousandFilesIsRefusedAtOnce)
{
    clubWithKnownAthlete();
    const QString many = dataFolder() + "/many.zip";
    ASSERT_TRUE(writeManyMembersZip(
        many, 100000, [](qsizetype i) { return QStringLiteral("team%1.ob3").arg(i).toLatin1(); }, "C1\r\n"));
    const QString swollen = dataFolder() + "/swollen.zip";
    const QString pairs = dataFolder() + "/pairs.zip";
    const QString ids = dataFolder() + "/ids.zip";
    for (const auto &[path, bytes] :
         {std::pair{swollen, swollenDirectoryZip(1000, 32000, 1000)},
          std::pair{pairs, manyExtraFieldsZip(6, 10922, false)}, std::pair{ids, manyExtraFieldsZip(4, 16383, true)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    const QString oversized =
        "There was an error extracting from your ZIP file.  Error: 1008\nThe archive's list of its files is "
        "far larger than any archive of up to "
        + QLocale().toString(1000) + " files needs: it is damaged or no ordinary zip file.";
    const struct
    {
        QString zipPath;
        QString refusal;
    } cases[] = {
        {many,
         "There was an error extracting from your ZIP file.  Error: 1007\nThe zip file holds more than "
             + QLocale().toString(1000)
             + " files, more than any set of meet or roster files: it was not unzipped. Please check that "
               "you chose the right file."},
        {swollen, oversized},
        {pairs, oversized},
        {ids, oversized},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zipPath.toStdString());
        prompts.choose(c.zipPath);
        prompts.press(ui::Button::Ok); // the refusal
        prompts.press(ui::Button::Ok); // "A valid account/athlete file was not selected."
        ChoiceToBoxClock clock(prompts);
        trigger("mnuImport_0");
        EXPECT_GE(clock.elapsed(), 0);
        EXPECT_LT(clock.elapsed(), kAtOnceMs);
        EXPECT_LT(clock.cpuElapsed(), 100);
        ASSERT_GE(prompts.shown().size(), 2);
        EXPECT_EQ(prompts.shown().at(prompts.shown().size() - 2).text, c.refusal);
        EXPECT_EQ(prompts.shown().last().text, "A valid account/athlete file was not selected.");
        EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt"), 1);
    }
}

TEST_F(ImportProgram, BackupArchivesAndCancelAreRefused)
{
    clubWithKnownAthlete();
    prompts.choose(dataFolder() + "/SWSXBK0101.zip");
    prompts.press(ui::Button::Ok); // the backup refusal
    prompts.press(ui::Button::Ok); // "A valid account/athlete file was not selected."
    trigger("mnuImport_0");
    ASSERT_GE(prompts.shown().size(), 2);
    EXPECT_TRUE(prompts.shown()
                    .at(prompts.shown().size() - 2)
                    .text.startsWith("The file you selected is a OMBREL SQUADRIX Backup file"));
    EXPECT_EQ(prompts.shown().last().text, "A valid account/athlete file was not selected.");
}

} // namespace
} // namespace zt::test
