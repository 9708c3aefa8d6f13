// The translation editor and the new-language dialog: translations cut to
// their size and saved, the chosen language kept in the club settings and
// copied into the report work database, and new languages checked and made
// whole.
#include "core/club_options.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "languages/translation_db.h"
#include "languages/translations.h"
#include "languages/ui/translation_windows.h"
#include "platform/prompt/scripted_prompter.h"
#include "reports/engine/report_work_db.h"
#include "schema/new_database.h"
#include "shell/ui/menu_commands.h"
#include "support/modal_script.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace zt::test {
namespace {

// Runs the language commands against real files: translation, report and club databases are all
// created in the temporary folder and reached through globals. Dialogs are driven by handlers
// queued in the modal script, and message boxes by buttons queued in the prompter. Both must be
// queued before the command that opens them, because the command returns after its window has
// closed.
class Translations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        // The tests run the commands at this level; the last one switches to level 3 to see them
        // refused.
        gUserLevel = 1;
        QFile rules(folder.file("sximprul.txt"));
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        rules.write("A,Added\n");
        // Closing writes out the buffered text before CheckReportTables is given the file's path.
        rules.close();
        ASSERT_TRUE(lang::CheckLanguageTables(folder.path()));
        ASSERT_TRUE(reports::CheckReportTables(folder.path(), folder.file("sximprul.txt")));
        ASSERT_TRUE(CreateNewDataDatabase(folder.file("Club.zdb"), gDataDB));
        gDBOpen = true;
        // The settings row as the program has it once the club is open.
        gDataDB->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
        // Matches the settings row above, so the chosen language and the stored one agree when a
        // test begins.
        gLanguage = "English";
        RegisterLanguageCommands();
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        // The databases live in globals that outlast the fixture, so they are closed here, before
        // the folder that holds their files is removed.
        reports::CloseReportDatabase();
        lang::resetLanguageState();
        gDataDB.reset();
        resetGlobals();
    }
    db::Database &langDb() { return *lang::gLangDB; }
    // With ZT_SCREENSHOT_DIR set (a run on a real display), the screen as
    // the user sees the window.
    static void shoot(QDialog &d, const QString &name)
    {
        const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
        // Ordinary runs leave here, so they neither wait nor need a display or the screenshot
        // tool.
        if (dir.isEmpty())
            return;
        d.activateWindow();
        // qWait keeps the event loop running, which lets the window be raised and painted before
        // the picture is taken.
        QTest::qWait(700);
        // ImageMagick's import grabs the whole X11 root window, so the dialog is shown together
        // with what surrounds it.
        QProcess::execute("import", {"-window", "root", QDir(dir).filePath(name + ".png")});
    }
    // Finds a row by its exact English text in column 0, so the tests don't depend on the order of
    // the captions. A text that isn't there fails the test and gives -1.
    int rowOf(QTableWidget &grid, const QString &english)
    {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.item(r, 0)->text() == english)
                return r;
        ADD_FAILURE() << english.toStdString();
        return -1;
    }

    TempDir folder;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    ModalScript dialogs;
};

TEST_F(Translations, LanguageNamesAreCheckedTrimmedAndBound)
{
    const QStringList listed = {"English", "French"};
    // clang-format off
    const struct { const char *name, *problem; } cases[] = {
        {"",           "You must enter a Language."},
        {"   ",        "You must enter a Language."},
        {" french ",   "That Language already is available."},
        {"Norwegian",  "A Language name may have at most 8 characters."},
        {"O'Brien",    "A Language name may not hold quotes."},
        {"Say\"x",     "A Language name may not hold quotes."},
        {" German ",   ""},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(lang::LanguageNameProblem(c.name, listed), c.problem) << c.name;
}

TEST_F(Translations, NewLanguageIsACopyOfTheTemplateInBothTables)
{
    // Makes the template's row differ from the program's own English text, so 'Yrs' in the Dutch
    // row proves that the row was copied.
    langDb().execute("UPDATE Words SET l_Age = 'Yrs' WHERE Language = 'English'");
    QStringList statuses; // each status text, with the count of Dutch word rows when it shows
    lang::AddNewLanguage(langDb(), " Dutch ", "English", [&](const QString &text) {
        statuses << text + "|" + langDb().scalar("SELECT COUNT(*) FROM Words WHERE Language = 'Dutch'").toString();
    });
    // Each status comes before its copy: no Dutch word row exists at the first, one at the second.
    // The double space shows that the status uses the name as typed, " Dutch ", while the rows are
    // stored under the trimmed name.
    EXPECT_EQ(statuses, (QStringList{"Adding new Words for  Dutch |0", "Adding new Phrases for  Dutch |1"}));
    EXPECT_EQ(langDb().scalar("SELECT l_Age FROM Words WHERE Language = 'Dutch'").toString(), "Yrs");
    EXPECT_EQ(langDb().scalar("SELECT COUNT(*) FROM Phrases WHERE Language = 'Dutch'").toInt(), 1);
    EXPECT_EQ(langDb().scalar("SELECT l_PrintedOn FROM Phrases WHERE Language = 'Dutch'").toString(), "Printed On");

    // A template without phrases: neither row is added.
    langDb().execute("INSERT INTO Words (Language, l_Age) VALUES ('Half', 'H')");
    // Words are handled before Phrases, so a template that fails on its phrases must not leave a
    // Words row behind.
    EXPECT_THROW(lang::AddNewLanguage(langDb(), "Other", "Half"), std::runtime_error);
    EXPECT_EQ(langDb().scalar("SELECT COUNT(*) FROM Words WHERE Language = 'Other'").toInt(), 0);
}

TEST_F(Translations, EditedTranslationIsCutSavedAndReachesTheReports)
{
    lang::AddNewLanguage(langDb(), "Dutch", "English");
    dialogs.then([&](QDialog &d) {
        auto &editor = static_cast<frmLanguage &>(d);
        // The language is chosen before any cell is touched, so that the grid shows the Dutch row
        // and the edits go there.
        editor.languageList()->setCurrentText("Dutch");
        auto *grid = d.findChild<QTableWidget *>("TDBGridLang");
        const int age = rowOf(*grid, "Age");
        // Column 0 holds the English text, column 1 the translation and column 2 its size in
        // characters.
        EXPECT_EQ(grid->item(age, 2)->text(), "4");
        EXPECT_FALSE(grid->item(age, 0)->flags() & Qt::ItemIsEditable);
        grid->item(age, 1)->setText("Leeftijd"); // cut to its 4 characters
        EXPECT_EQ(grid->item(age, 1)->text(), "Leef");
        // Blank text brings up a message, answered by the Ok queued below, and the old translation
        // 'Sex' is what gets saved.
        grid->item(rowOf(*grid, "Sex"), 1)->setText("   "); // refused
        d.findChild<QPushButton *>("cmdOk")->click();
    });
    prompts.press(ui::Button::Ok);
    EXPECT_EQ(runCommand(CommandId::LanguageWords), CommandResult::Ran);
    EXPECT_EQ(prompts.shown().first().text, "Translation requires at least one text character !");
    EXPECT_EQ(langDb().scalar("SELECT l_Age FROM Words WHERE Language = 'Dutch'").toString(), "Leef");
    EXPECT_EQ(langDb().scalar("SELECT l_Sex FROM Words WHERE Language = 'Dutch'").toString(), "Sex");
    // The choice has to arrive in several places: the global, the club's settings row and the
    // report database. Phrases changes language there too, although the editor was opened for
    // words.
    EXPECT_EQ(gLanguage, "Dutch");
    EXPECT_EQ(gDataDB->scalar("SELECT Language FROM OPTIONS").toString(), "Dutch");
    EXPECT_EQ(reports::gRptDB->scalar("SELECT l_Age FROM Words").toString(), "Leef");
    EXPECT_EQ(reports::gRptDB->scalar("SELECT Language FROM Phrases").toString(), "Dutch");
}

TEST_F(Translations, ChangingLanguageAloneCopiesItsRowsToTheReports)
{
    lang::AddNewLanguage(langDb(), "Dutch", "English");
    // Written straight to the database, so the Dutch text differs from the English and no cell has
    // to be edited in the window.
    langDb().execute("UPDATE Phrases SET l_PrintedOn = 'Gedrukt' WHERE Language = 'Dutch'");
    dialogs.then([&](QDialog &d) {
        static_cast<frmLanguage &>(d).languageList()->setCurrentText("Dutch");
        d.findChild<QPushButton *>("cmdOk")->click();
    });
    runCommand(CommandId::LanguagePhrases);
    EXPECT_EQ(reports::gRptDB->scalar("SELECT l_PrintedOn FROM Phrases").toString(), "Gedrukt");
}

TEST_F(Translations, NewLanguageFromTheEditorsButton)
{
    dialogs.then([&](QDialog &d) {
        auto &editor = static_cast<frmLanguage &>(d);
        shoot(d, "frmLanguage");
        // Queued from inside the first handler, because the second dialog opens during the click
        // on cmdNewLang below and that click returns once the dialog has closed.
        dialogs.then([&](QDialog &n) {
            shoot(n, "frmNewLang");
            n.findChild<QLineEdit *>("txtLanguage")->setText(" english");
            // The leading space and lower case don't get the name past the check. The dialog stays
            // open, so a second name can be tried.
            n.findChild<QPushButton *>("cmdOk")->click(); // refused: already there
            n.findChild<QLineEdit *>("txtLanguage")->setText("Dutch");
            auto *status = n.findChild<QLabel *>("SSPanel1");
            ASSERT_TRUE(status);
            // isHidden tells whether the label itself was hidden. isVisible would also be false
            // whenever the dialog around it is closed.
            EXPECT_TRUE(status->isHidden()); // until the copy starts
            n.findChild<QPushButton *>("cmdOk")->click();
            // The whole copy runs inside the click, so the text left is that of its second step,
            // although the label is hidden again.
            EXPECT_EQ(status->text(), "Adding new Phrases for Dutch");
            EXPECT_TRUE(status->isHidden());
        });
        d.findChild<QPushButton *>("cmdNewLang")->click();
        EXPECT_EQ(editor.languageList()->itemText(editor.languageList()->count() - 1), "Dutch");
        // Cancelling the editor does not take the new language back: its Phrases row is still
        // counted below.
        d.findChild<QPushButton *>("cmdCancel")->click();
    });
    // Answers are used in order: Ok for the refused name, then Yes to the question whether to
    // create Dutch.
    prompts.press(ui::Button::Ok).press(ui::Button::Yes);
    runCommand(CommandId::LanguageWords);
    EXPECT_EQ(prompts.shown().at(0).text, "That Language already is available.");
    EXPECT_EQ(prompts.shown().at(1).text, "Create New Language called 'Dutch' based on 'English?");
    EXPECT_EQ(langDb().scalar("SELECT COUNT(*) FROM Phrases WHERE Language = 'Dutch'").toInt(), 1);

    // Report-only users are refused.
    gUserLevel = 3;
    prompts.press(ui::Button::Ok);
    EXPECT_EQ(runCommand(CommandId::LanguageWords), CommandResult::Refused);
}

} // namespace
} // namespace zt::test
