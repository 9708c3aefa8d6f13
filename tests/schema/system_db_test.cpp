// The start-up check of the system database: creation on first start, the
// reference lists, the "GIB" rule and the failures that end the check.
#include "platform/db/table_schema.h"
#include "schema/reference_lists.h"
#include "schema/resources_path.h"
#include "schema/system_db.h"
#include "support/queued_input.h"
#include "sys_test_support.h"

#include <QDir>

namespace zt::test {
namespace {

// Runs CheckSystemTables on throwaway folders and looks at what it returns, which connection it
// leaves in sysDb, which rows the tables hold and which message texts the prompter collected.
// SetUp only prepares the shipped lists and an empty program folder, so the first check() in a
// test acts as a first start. Later starts are imitated by changing rows or list files, resetting
// sysDb to close the connection, and calling check() again on the same folder.
class CheckSystemTablesTest : public ::testing::Test
{
protected:
    // Ships a small set of lists in a folder of their own.
    void SetUp() override
    {
        QDir().mkpath(shipped());
        // The list holds GIB, so a check that follows an untouched first start finds no reason to
        // reload the countries.
        writeFile(shippedFile("Country.txt"), "\"USA\",\"United States\",1\r\n\"GIB\",\"Gibraltar\",2\r\n");
        writeFile(shippedFile("States.txt"), "\"AL\",\"Alabama\",1\r\n");
        writeFile(shippedFile("LSC.txt"),
                  "\"AD\",\"A\",\"Adirondack\",\"\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\",\"\",\"\",0,0,0,0\r\n");
        QDir().mkpath(programFolder());
    }

    QString programFolder() const { return dir.file("program"); }
    QString shipped() const { return dir.file("shipped"); }
    QString shippedFile(const QString &name) const { return QDir(shipped()).filePath(name); }
    QString programFile(const QString &name) const { return QDir(programFolder()).filePath(name); }

    // sysDb is passed by reference: the check puts the open connection there, and leaves it empty
    // when it fails.
    bool check() { return CheckSystemTables(programFolder(), sysDb, shipped()); }

    qlonglong count(const QString &table)
    {
        return sysDb->scalar("SELECT COUNT(*) FROM " + db::quoteIdent(table)).toLongLong();
    }

    TempDir dir;
    std::unique_ptr<db::Database> sysDb;
    AnsweringPrompter prompter;
    // Members are destroyed in reverse order, so the prompter is unregistered before it goes, and
    // the connection closes before its folder does.
    ui::ScopedPrompter scoped{prompter};
};

// The system database is replaced with no event pumping in between.
TEST_F(CheckSystemTablesTest, QueuedClicksAndCommandsWaitUntilTheCheckEnds)
{
    QueuedInput queued;
    ASSERT_TRUE(check());
    EXPECT_EQ(queued.delivered, 0);
    // Pumping the events here proves that they really were queued, so the zero above means held
    // back and not lost.
    QCoreApplication::processEvents();
    EXPECT_EQ(queued.delivered, QueuedInput::kQueued);
}

TEST_F(CheckSystemTablesTest, FirstStartCreatesTheFileWithItsListsLoaded)
{
    ASSERT_TRUE(check()) << prompter.texts.join('\n').toStdString();
    ASSERT_TRUE(sysDb);
    EXPECT_TRUE(QFile::exists(programFile("ZentallySys.db")));
    EXPECT_EQ(sysDb->tableNames(), QStringList({"Country", "States", "LSC", "DBList", "LocalOptions"}));
    EXPECT_EQ(count("Country"), 2);
    EXPECT_EQ(count("States"), 1);
    EXPECT_EQ(count("LSC"), 1);
    EXPECT_EQ(count("DBList"), 0);
    EXPECT_EQ(count("LocalOptions"), 0);
    EXPECT_TRUE(prompter.texts.isEmpty());
    // The lists were copied into the program folder, where the switches work.
    EXPECT_TRUE(QFile::exists(programFile("LSC.txt")));

    // Started again: nothing is created or loaded twice.
    sysDb.reset();
    ASSERT_TRUE(check());
    EXPECT_EQ(count("Country"), 2);
    EXPECT_EQ(count("LSC"), 1);
}

TEST_F(CheckSystemTablesTest, WorkstationSettingsRowTakesTheLayoutDefaults)
{
    ASSERT_TRUE(check());
    // Only Import_Dir is named, so the other columns show what the table definition itself
    // supplies.
    sysDb->execute("INSERT INTO LocalOptions (Import_Dir) VALUES ('')");
    const db::ResultSet rs = sysDb->select("SELECT * FROM LocalOptions");
    const auto v = [&rs](const char *f) { return rs.value(0, f); };
    for (const char *f : {"Browser_ShowAthAges", "Browser_ShowAthBirthDate", "Browser_ShowAthClassYear",
                          "Preview_First", "Browser_ShowAthRegID", "Browser_ShowAthPrefName"})
        EXPECT_EQ(v(f).toInt(), 1) << f;
    for (const char *f : {"InvIncl_Msg", "InvSkipIf_BalDueLessThan", "InvSkipIf_NoTrans", "InvShow_Athletes",
                          "InvShow_AthleteGroups", "Label_Type", "Paper_size", "InvSort_Order", "HistSort_Order"})
        EXPECT_EQ(v(f).toInt(), 0) << f;
    // Null is asked for directly, because toInt() would turn it into 0 and hide the difference.
    for (const char *f : {"InvMsg_ptr", "InvEmailMsg_ptr", "HistSince_Date", "Export_Dir", "RepeatLabel_5"})
        EXPECT_TRUE(v(f).isNull()) << f;
    EXPECT_EQ(rs.columns.size(), 29);

    // The recent list accepts a full path of 160 characters and no more.
    const QString path160(160, QLatin1Char('p'));
    sysDb->execute("INSERT INTO DBList (FullName, ShortName) VALUES (?, '')", {path160});
    // 160 characters were just accepted; one more makes 161 and must be refused by the table
    // itself.
    EXPECT_THROW(sysDb->execute("INSERT INTO DBList (FullName) VALUES (?)", {path160 + "x"}), DbError);
}

TEST_F(CheckSystemTablesTest, AMissingTableIsCreatedAndNothingElseWritten)
{
    ASSERT_TRUE(check());
    db::dropTable(*sysDb, "DBList");
    // This row is in no list file. With the shipped AL it makes two states, so a reload of States
    // would show in the count below.
    sysDb->execute("INSERT INTO States (Code, Name) VALUES ('ZZ', 'Own row')");
    sysDb.reset();

    ASSERT_TRUE(check());
    EXPECT_TRUE(sysDb->hasTable("dblist"));
    EXPECT_EQ(count("States"), 2);
    EXPECT_EQ(count("Country"), 2);
    EXPECT_EQ(count("LSC"), 1);
}

TEST_F(CheckSystemTablesTest, CountriesWithoutGibraltarAreReloadedOnlyWhenTheListIsThere)
{
    ASSERT_TRUE(check());
    sysDb->execute("DELETE FROM Country WHERE Code = 'GIB'");
    // With GIB deleted and OLD added the table holds USA and OLD, the two rows expected while no
    // list can be found.
    sysDb->execute("INSERT INTO Country (Code, Name) VALUES ('OLD', 'Old entry')");
    sysDb.reset();

    // The list is gone: the old rows stay.
    QFile::remove(programFile("Country.txt"));
    // Both copies have to go, since a list left in the shipped folder could be copied into the
    // program folder again.
    QFile::remove(shippedFile("Country.txt"));
    ASSERT_TRUE(check());
    EXPECT_EQ(sysDb->select("SELECT Code FROM Country ORDER BY Code").rows.size(), 2);
    EXPECT_FALSE(sysDb->scalar("SELECT 1 FROM Country WHERE Code = 'GIB'").isValid());
    sysDb.reset();

    // A list is present again: every row is replaced by the list.
    writeFile(programFile("COUNTRY.TXT"), "\"GIB\",\"Gibraltar\",1\r\n\"NZL\",\"New Zealand\",2\r\n");
    ASSERT_TRUE(check());
    QStringList codes;
    for (const QVariantList &row : sysDb->select("SELECT Code FROM Country ORDER BY rowid").rows)
        codes << row.at(0).toString();
    // Rowid order is the order of loading, so this also checks that rows follow the file and that
    // USA and OLD are gone.
    EXPECT_EQ(codes, QStringList({"GIB", "NZL"}));
}

// A country list that is there but cannot be read fails the check without
// taking the countries the table already had.
TEST_F(CheckSystemTablesTest, AFailedCountryReloadKeepsTheOldRows)
{
    ASSERT_TRUE(check());
    sysDb->execute("DELETE FROM Country WHERE Code = 'GIB'");
    sysDb.reset();
    QFile::remove(programFile("Country.txt"));
    QFile::remove(shippedFile("Country.txt"));
    // A folder by the list's name passes a test for existence but cannot be opened for reading,
    // which forces the failure after the list was found.
    ASSERT_TRUE(QDir().mkpath(programFile("Country.txt"))); // present, yet no file to read
    prompter.texts.clear();

    EXPECT_FALSE(check());
    EXPECT_EQ(prompter.texts, QStringList({"Error loading Countries."}));
    // The failed check leaves sysDb empty, so the file is opened anew to see what was really
    // stored.
    db::Database after(programFile(SystemDatabaseFileName), db::OpenMode::Shared);
    EXPECT_EQ(after.scalar("SELECT Code FROM Country").toString(), "USA");
    // The shipped list gave USA and GIB and the test deleted GIB, so one row must remain.
    EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM Country").toInt(), 1);
}

TEST_F(CheckSystemTablesTest, MissingListsOnFirstStart)
{
    struct Case
    {
        const char *missing;
        bool result;
        QStringList messages;
    };
    // Missing states are reported but tolerated, while missing LSC or country lists end the check.
    // The messages are compared in the order shown.
    const Case cases[] = {
        {"States.txt", true, {"Required States.txt file not found.", "Error loading States."}},
        {"LSC.txt", false, {"Required LSC.txt file not found."}},
        {"Country.txt", false, {"Required Country.txt file not found.", "Error loading Countries."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing);
        // Each case needs a folder without a database, or the check would not take the first-start
        // path.
        TempDir fresh;
        const QString lists = fresh.file("lists");
        QDir().mkpath(lists);
        for (const char *name : {"Country.txt", "States.txt", "LSC.txt"})
            if (QString::fromLatin1(name) != QLatin1String(c.missing))
                QFile::copy(shippedFile(name), QDir(lists).filePath(name));
        prompter.texts.clear();

        EXPECT_EQ(CheckSystemTables(fresh.path(), sysDb, lists), c.result);
        EXPECT_EQ(prompter.texts, c.messages);
        EXPECT_EQ(bool(sysDb), c.result); // a failed check leaves no connection
        if (c.result) {
            // Reached only by the States case: the table was created but stays empty.
            EXPECT_EQ(count("States"), 0);
        }
    }
}

TEST_F(CheckSystemTablesTest, AFileThatIsNoDatabaseFailsWithItsDescription)
{
    // The file exists, so it is not created afresh, and 4096 bytes of 'x' lack the header SQLite
    // expects.
    writeFile(programFile("ZentallySys.db"), QByteArray(4096, 'x'));
    EXPECT_FALSE(check());
    EXPECT_FALSE(sysDb);
    EXPECT_EQ(prompter.texts.size(), 1);
}

} // namespace
} // namespace zt::test
