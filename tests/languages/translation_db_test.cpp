// The translation database: created with its English rows, an older file
// brought to this version's columns, and the copies of a language's rows
// into the report work database that every layout reads its captions from.
#include "core/club_options.h"
#include "core/state_reset.h"
#include "languages/translation_db.h"
#include "languages/vocabulary.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::lang;

namespace {

// Language code keeps its state in globals, so the fixture builds and clears it around every test:
// gLangDB is opened on a file in the temporary folder, and a separate report database gets Words
// and Phrases tables without rows. Tests that need an English report row to start from add it with
// the Fill functions.
class TranslationDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        // Clearing comes after the general reset, so a test starts with no language chosen
        // whatever the reset leaves in gLanguage.
        gLanguage.clear();
        // This opens gLangDB, which lang() dereferences. A failed ASSERT in SetUp makes GoogleTest
        // skip the test body, while TearDown still runs.
        ASSERT_TRUE(CheckLanguageTables(folder.path())) << prompts.failures().join(';').toStdString();
        report = std::make_unique<db::Database>(db::Database::create(folder.file("report.db")));
        ASSERT_TRUE(CreateWordsTable(*report, "Words"));
        ASSERT_TRUE(CreatePhrasesTable(*report, "Phrases"));
    }
    void TearDown() override
    {
        // Anything the prompter recorded as a failure is turned into a test failure here, so the
        // tests need no check of their own.
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
        // TearDown runs before the fixture's members are destroyed, so the database file is closed
        // before the temporary folder goes.
        gLangDB.reset();
        gWordsRS = {};
        gPhrasesRS = {};
        resetGlobals();
    }
    db::Database &lang() { return *gLangDB; }
    QVariant at(db::Database &db, const QString &sql) { return db.scalar(sql); }
    // Simulates a file left by another program version: the global connection is closed, the
    // change is made on the bare file, and the file is closed again. gLangDB is left null, so a
    // test must call CheckLanguageTables before it uses lang().
    void reopen(const std::function<void(db::Database &)> &change)
    {
        gLangDB.reset();
        {
            // The inner block ends this exclusive connection before the test opens the file again.
            db::Database raw(translationDbPath(folder.path()), db::OpenMode::Exclusive);
            change(raw);
        }
    }
    // Fills one caption in each of the two tables. The other captions stay Null, which the tests
    // use to see how an untranslated text is handled.
    void addLanguage(const QString &name, const QString &total, const QString &summary)
    {
        lang().execute("INSERT INTO \"Words\" (\"Language\", \"l_Total\") VALUES (?, ?)", {name, total});
        lang().execute("INSERT INTO \"Phrases\" (\"Language\", \"l_Summary\") VALUES (?, ?)", {name, summary});
    }

    // Members are destroyed in reverse order: the report database closes before the folder is
    // removed, and the scoped prompter goes before the prompter it refers to.
    test::TempDir folder;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    std::unique_ptr<db::Database> report;
};

TEST_F(TranslationDb, FirstStartCreatesEveryTableWithItsEnglishRow)
{
    for (const char *table : {"Words", "English", "Phrases", "englishphrases"}) {
        EXPECT_EQ(at(lang(), QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(), 1) << table;
        EXPECT_EQ(at(lang(), QStringLiteral("SELECT \"Language\" FROM \"%1\"").arg(table)).toString(), "English");
    }
    // These totals include the Language column. A caption added to or taken from the program's
    // column lists changes them here and in the older-file test.
    EXPECT_EQ(lang().fields("Words").size(), 108);
    EXPECT_EQ(lang().fields("Phrases").size(), 81);
    EXPECT_EQ(lang().fields("Phrases").last().name, "l_JoinDate");
    EXPECT_EQ(at(lang(), "SELECT \"l_MON\" FROM \"Words\"").toString(), "MON");
    EXPECT_EQ(at(lang(), "SELECT \"l_doctorsphone\" FROM \"englishphrases\"").toString(), "Doctor's Phone");
    EXPECT_EQ(at(lang(), "SELECT \"l_CheckNum\" FROM \"Phrases\"").toString(), "Check #");
}

TEST_F(TranslationDb, WidthsAreEnforcedAndEmptyTextRefused)
{
    // 'MOND' has four characters where the English text 'MON' has three, and 'Portuguese!' has
    // eleven. The database itself has to refuse them, not cut them.
    EXPECT_THROW(lang().execute("UPDATE \"Words\" SET \"l_MON\" = 'MOND'"), DbError);
    EXPECT_THROW(lang().execute("INSERT INTO \"Words\" (\"Language\") VALUES ('Portuguese!')"), DbError);
    // Empty text is an error although Null is allowed: addLanguage leaves most captions Null
    // without trouble.
    EXPECT_THROW(lang().execute("UPDATE \"Words\" SET \"l_Total\" = ''"), DbError);
}

TEST_F(TranslationDb, OlderFileGetsThisVersionsColumns)
{
    // The second row is added before the file is altered, so the check has a translated row to
    // carry over as well as the English one.
    addLanguage("Deutsch", "Summe", "Zusammenfassung");
    reopen([](db::Database &raw) {
        raw.execute("ALTER TABLE \"Words\" DROP COLUMN \"l_Yr\"");
        raw.execute("ALTER TABLE \"Words\" DROP COLUMN \"l_Year\"");
        raw.execute("ALTER TABLE \"Words\" ADD COLUMN \"l_Obsolete\" TEXT(10)");
        raw.execute("ALTER TABLE \"Phrases\" ADD COLUMN \"L_SUMMARYOLD\" TEXT(10)");
        // Edits the master table, not the English row in Words, to show that the check restores
        // the master's text.
        raw.execute("UPDATE \"English\" SET \"l_Total\" = 'Edited'");
    });
    ASSERT_TRUE(CheckLanguageTables(folder.path()));
    QStringList words;
    for (const db::FieldDef &f : lang().fields("Words"))
        words.append(f.name);
    // The altered table had 108 - 2 + 1 = 107 columns. Removing l_Obsolete and adding l_Yr and
    // l_Year brings it back to 108.
    EXPECT_EQ(words.size(), 108);
    EXPECT_TRUE(words.contains("l_Year"));
    EXPECT_FALSE(words.contains("l_Obsolete"));
    EXPECT_EQ(lang().fields("Phrases").size(), 81);
    // The first row gets the English text of an added column; other rows stay Null.
    const db::ResultSet rows =
        lang().select("SELECT \"Language\", \"l_Year\", \"l_Total\" FROM \"Words\" ORDER BY rowid");
    // An ASSERT, because the lines below read rows 0 and 1 by index.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, "l_Year").toString(), "Year");
    EXPECT_TRUE(rows.value(1, "l_Year").isNull());
    EXPECT_EQ(rows.value(1, "l_Total").toString(), "Summe");
    // The English master is the program's again.
    EXPECT_EQ(at(lang(), "SELECT \"l_Total\" FROM \"English\"").toString(), "Total");
}

TEST_F(TranslationDb, ObsoleteColumnThatCannotGoStillLetsTheNewColumnsIn)
{
    reopen([](db::Database &raw) {
        raw.execute("ALTER TABLE \"Words\" DROP COLUMN \"l_Year\"");
        raw.execute("ALTER TABLE \"Words\" ADD COLUMN \"l_Gone\" TEXT(10)");
        // An indexed column cannot be dropped.
        raw.execute("CREATE INDEX \"GoneIdx\" ON \"Words\" (\"l_Gone\")");
    });
    // The answer is queued first, because the message comes up while the check is running.
    prompts.press(ui::Button::Ok);
    // A column that cannot be dropped is reported but does not fail the check: the result is true
    // and l_Year has been added.
    EXPECT_TRUE(CheckLanguageTables(folder.path()));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown().first().text.startsWith("Problem: "));
    EXPECT_EQ(at(lang(), "SELECT \"l_Year\" FROM \"Words\"").toString(), "Year");
    EXPECT_EQ(at(lang(), "SELECT count(*) FROM \"englishphrases\"").toInt(), 1);
}

TEST_F(TranslationDb, MasterTableThatCannotBeMadeStopsTheCheck)
{
    reopen([](db::Database &raw) {
        // The table has to go first because tables and views share one set of names. The view then
        // keeps the name taken, and it cannot be dropped as a table.
        db::dropTable(raw, "English");
        raw.execute("CREATE VIEW \"English\" AS SELECT * FROM \"Words\"");
    });
    // Two messages are expected: one for the table that could not be created, then a bare
    // "Problem: " from the check as it gives up.
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    EXPECT_FALSE(CheckLanguageTables(folder.path()));
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_TRUE(prompts.shown().at(0).text.startsWith("Problem creating Language Table: "));
    EXPECT_EQ(prompts.shown().at(1).text, "Problem: ");
}

TEST_F(TranslationDb, StartUpCopiesTheFirstWordsRowUnlessOnlyTheCaseDiffers)
{
    ASSERT_TRUE(FillEnglishWords(*report, "Words"));
    // Three cases in one row: 'TOTAL' differs from 'Total' in case alone and is kept, 'Yrs'
    // differs from 'Age' and is replaced, and Null stays Null.
    report->execute("UPDATE \"Words\" SET \"l_Total\" = 'TOTAL', \"l_Age\" = 'Yrs', \"l_Code\" = NULL");
    ASSERT_TRUE(CopyLanguageToReportDatabase(*report));
    EXPECT_EQ(at(*report, "SELECT \"l_Total\" FROM \"Words\"").toString(), "TOTAL");
    EXPECT_EQ(at(*report, "SELECT \"l_Age\" FROM \"Words\"").toString(), "Age");
    EXPECT_TRUE(at(*report, "SELECT \"l_Code\" FROM \"Words\"").isNull());

    // This copy needs an existing report row. Without one it reports a problem and returns false,
    // unlike CheckReportLanguage, which adds the row.
    report->execute("DELETE FROM \"Words\"");
    prompts.press(ui::Button::Ok);
    EXPECT_FALSE(CopyLanguageToReportDatabase(*report));
    EXPECT_TRUE(prompts.shown().last().text.startsWith("Problem: "));
}

TEST_F(TranslationDb, ReportRowsTakeTheChosenLanguage)
{
    // The apostrophe would break a statement that pasted the language name between single quotes.
    addLanguage("O'Neill", "Gesamt", "Zusammenfassung");
    gLanguage = "O'Neill";
    // Both report tables are still empty here, so the check has to add their rows in the chosen
    // language.
    ASSERT_TRUE(CheckReportLanguage(*report));
    EXPECT_EQ(at(*report, "SELECT \"l_Total\" FROM \"Words\"").toString(), "Gesamt");
    EXPECT_EQ(at(*report, "SELECT \"l_Summary\" FROM \"Phrases\"").toString(), "Zusammenfassung");
    // A Null translation makes the report field Null.
    EXPECT_TRUE(at(*report, "SELECT \"l_Age\" FROM \"Words\"").isNull());
    // The global record set has to show the new row too, not just the table.
    EXPECT_EQ(gWordsRS.value("l_total").toString(), "Gesamt");

    // Rows that are there are left alone by the check, whatever language they hold.
    gLanguage = "English";
    ASSERT_TRUE(CheckReportLanguage(*report));
    EXPECT_EQ(at(*report, "SELECT \"l_Total\" FROM \"Words\"").toString(), "Gesamt");
    // An explicit update (after an edit or a new choice) overwrites only the first row.
    report->execute("INSERT INTO \"Words\" (\"Language\", \"l_Total\") VALUES ('Second', 'Zwei')");
    // gLanguage is "English" by now, so the first row goes from 'Gesamt' to 'Total', while the row
    // added last keeps 'Zwei'.
    ASSERT_TRUE(UpdateReportWords(*report));
    const db::ResultSet rows = report->select("SELECT \"l_Total\" FROM \"Words\" ORDER BY rowid");
    EXPECT_EQ(rows.value(0, "l_Total").toString(), "Total");
    EXPECT_EQ(rows.value(1, "l_Total").toString(), "Zwei");
}

TEST_F(TranslationDb, ChosenLanguageReachesBothReportRows)
{
    addLanguage("Deutsch", "Gesamt", "Zusammenfassung");
    // Starting from English rows gives ApplyChosenLanguage a language difference to act on in both
    // tables.
    ASSERT_TRUE(FillEnglishWords(*report, "Words"));
    ASSERT_TRUE(FillEnglishPhrases(*report, "Phrases"));
    gLanguage = "Deutsch";
    ASSERT_TRUE(ApplyChosenLanguage(*report));
    EXPECT_EQ(at(*report, "SELECT \"l_Total\" FROM \"Words\"").toString(), "Gesamt");
    EXPECT_EQ(at(*report, "SELECT \"l_Summary\" FROM \"Phrases\"").toString(), "Zusammenfassung");
    // Rows already in the chosen language are left as they are.
    report->execute("UPDATE \"Words\" SET \"l_Total\" = 'Summe'");
    ASSERT_TRUE(ApplyChosenLanguage(*report));
    // The row's Language is still Deutsch, so the changed text survives. An edit within the same
    // language therefore needs UpdateReportWords or UpdateReportPhrases to reach the reports.
    EXPECT_EQ(at(*report, "SELECT \"l_Total\" FROM \"Words\"").toString(), "Summe");
    gLanguage = "English";
    ASSERT_TRUE(ApplyChosenLanguage(*report));
    EXPECT_EQ(at(*report, "SELECT \"l_Total\" FROM \"Words\"").toString(), "Total");
    EXPECT_EQ(at(*report, "SELECT \"Language\" FROM \"Phrases\"").toString(), "English");
}

TEST_F(TranslationDb, UnknownOrEmptyLanguageFallsBackToTheFirstRow)
{
    addLanguage("Deutsch", "Gesamt", "Zusammenfassung");
    // A name with no row in the translation tables is no error: the first row, here English, is
    // used instead.
    gLanguage = "Klingon";
    ASSERT_TRUE(UpdateReportPhrases(*report));
    EXPECT_EQ(at(*report, "SELECT \"Language\" FROM \"Phrases\"").toString(), "English");
    gLanguage.clear();
    ASSERT_TRUE(UpdateReportWords(*report));
    // With an empty choice the update also writes the language it fell back to into the global, so
    // later calls see "English".
    EXPECT_EQ(gLanguage, "English");
    EXPECT_EQ(at(*report, "SELECT \"l_Acctno\" FROM \"Words\"").toString(), "Acct#");
}

} // namespace
