// The report language through the start-up: after the club's settings load,
// the report work database's words and phrases and the word rows that the
// lookups read are in the club's language; a change of language follows.
#include "connection_fixture.h"
#include "core/club_options.h"
#include "core/session_state.h"

#include "core/lookups.h"
#include "core/program_folder.h"
#include "languages/translation_db.h"
#include "reports/engine/report_work_db.h"
#include "shell/ui/report_language.h"

namespace zt::test {
namespace {

class ReportLanguageTest : public ConnectionTest
{
protected:
    void SetUp() override
    {
        ConnectionTest::SetUp();
        gReportWordReader = nullptr;
        startupDeps() = defaultStartupDeps();
        // No recent database and no printers: only the shared databases are checked.
        startupDeps().loadRecentDatabases = [] {};
        CheckAllTables();
        ASSERT_TRUE(reports::gRptDB);
        ASSERT_TRUE(lang::gLangDB);
        addLanguage(QStringLiteral("French"), QStringLiteral("Autre"), QStringLiteral("Compte"));
        club = makeClub();
    }

    void TearDown() override
    {
        gReportWordReader = nullptr;
        CloseCurrentDB();
        ConnectionTest::TearDown();
    }

    // A second language in the translation database: the English rows with
    // their Language and a few words changed.
    static void addLanguage(const QString &name, const QString &other, const QString &account)
    {
        db::Database &langDb = *lang::gLangDB;
        for (const char *table : {"Words", "Phrases"}) {
            langDb.execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"Language\" = ?").arg(QString::fromLatin1(table)),
                           {name});
            langDb.execute(
                QStringLiteral("CREATE TEMP TABLE copyrow AS SELECT * FROM \"%1\" WHERE \"Language\" = 'English'")
                    .arg(QString::fromLatin1(table)));
            langDb.execute(QStringLiteral("UPDATE copyrow SET \"Language\" = ?"), {name});
            if (QLatin1String(table) == QLatin1String("Words"))
                langDb.execute(QStringLiteral("UPDATE copyrow SET l_Other = ?, l_Account = ?"), {other, account});
            langDb.execute(QStringLiteral("INSERT INTO \"%1\" SELECT * FROM copyrow").arg(QString::fromLatin1(table)));
            langDb.execute(QStringLiteral("DROP TABLE copyrow"));
        }
    }

    // Opens the club with `language` in its settings row and loads its settings.
    void openClubIn(const QVariant &language)
    {
        {
            db::Database c(club, db::OpenMode::Exclusive);
            c.execute(QStringLiteral("DELETE FROM \"OPTIONS\""));
            c.execute(QStringLiteral("INSERT INTO \"OPTIONS\" (\"Language\") VALUES (?)"), {language});
        }
        gDBPath = club;
        ASSERT_TRUE(OpenLocalDB());
        LoadDatabaseSettings();
    }

    QString reportWord(const char *column)
    {
        return reports::gRptDB->scalar(QStringLiteral("SELECT \"%1\" FROM \"Words\"").arg(QString::fromLatin1(column)))
            .toString();
    }
    QString reportPhraseLanguage()
    {
        return reports::gRptDB->scalar(QStringLiteral("SELECT \"Language\" FROM \"Phrases\"")).toString();
    }

    QString club;
};

TEST_F(ReportLanguageTest, TheClubsLanguageReachesTheReportRowsAndTheLookups)
{
    openClubIn(QStringLiteral("French"));

    EXPECT_EQ(gLanguage, "French");
    EXPECT_EQ(reports::gRptDB->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Words\"")).toInt(), 1);
    EXPECT_EQ(reportWord("Language"), "French");
    EXPECT_EQ(reportWord("l_Other"), "Autre");
    EXPECT_EQ(reportWord("l_Account"), "Compte");
    EXPECT_EQ(reportPhraseLanguage(), "French");
    // A category that is not on the list reads as the language's "other".
    EXPECT_EQ(GetCategoryDesc(987654, false, QStringLiteral("I"), false), "Autre");
}

TEST_F(ReportLanguageTest, AnEnglishClubPrintsEnglishAfterAFrenchOne)
{
    openClubIn(QStringLiteral("French"));
    CloseCurrentDB();
    // An empty language is English.
    openClubIn(QString(""));

    EXPECT_EQ(gLanguage, "English");
    EXPECT_EQ(reportWord("Language"), "English");
    EXPECT_EQ(reportWord("l_Other"), "Other");
    EXPECT_EQ(reportPhraseLanguage(), "English");
    EXPECT_EQ(GetCategoryDesc(987654, false, QStringLiteral("I"), false), "Other");
}

TEST_F(ReportLanguageTest, AChangedLanguageMovesTheWordRowsEvenWhenTheReportRowsAgree)
{
    openClubIn(QStringLiteral("French"));
    // The word rows read the first (English) row again, as after a restart,
    // while the report rows already hold French.
    lang::LoadLanguageRows();
    ASSERT_EQ(GetCategoryDesc(987654, false, QStringLiteral("I"), false), "Other");
    EXPECT_TRUE(ApplyReportLanguage());
    EXPECT_EQ(GetCategoryDesc(987654, false, QStringLiteral("I"), false), "Autre");

    // A language the translation database lacks falls back to its first row.
    gLanguage = QStringLiteral("Klingon");
    EXPECT_TRUE(ApplyReportLanguage());
    EXPECT_EQ(reportWord("Language"), "English");
    EXPECT_EQ(GetCategoryDesc(987654, false, QStringLiteral("I"), false), "Other");
}

} // namespace
} // namespace zt::test
