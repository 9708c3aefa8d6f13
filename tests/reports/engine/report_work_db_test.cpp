// The report work database: its creation with every table and the English
// language rows, the check of an existing file (missing tables made, a stale
// file rebuilt), the import reasons and the rebuild.
#include "engine_fixture.h"

#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "reports/engine/report_tables.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace zt;
using namespace zt::reports;

namespace {

// Shared helpers for the tests below, on top of the engine fixture. A test that needs a bent file
// changes it through reopenAfter and then runs CheckReportTables, which has to open the file again
// before rpt() can be used.
class ReportWorkDb : public test::EngineFixture
{
protected:
    // The names come back in the order of the table definition, which is what lets the layout test
    // look fields up by position.
    QStringList fieldNames(const QString &table)
    {
        QStringList names;
        for (const db::FieldDef &f : rpt().fields(table))
            names.append(f.name);
        return names;
    }
    // Leaves the report database closed on return, so the caller has to run CheckReportTables
    // next. The shared connection goes first because the raw one asks for exclusive use of the
    // file, and the inner block ends the raw connection before the helper returns.
    void reopenAfter(const std::function<void(db::Database &)> &change)
    {
        reports::CloseReportDatabase();
        {
            db::Database raw(reportDbPath(folder.path()), db::OpenMode::Exclusive);
            change(raw);
        }
    }
};

TEST_F(ReportWorkDb, FirstStartCreatesEveryTableWithTheEnglishRows)
{
    // Nothing in this test creates the file: the fixture has already done so by the time the body
    // runs.
    EXPECT_TRUE(QFileInfo::exists(folder.file("Reports/ZTReports.db")));
    EXPECT_EQ(gRptDBPath, folder.file("Reports/ZTReports.db"));
    const QStringList expected = {"RATHINFO",   "RACCOUNT",    "RBALANCES",       "RPLAIN",   "RTRANSACTION",
                                  "RQUICKBILL", "rChkSummary", "rChkTransaction", "CODE",     "RPTISDIN",
                                  "RPTRSDIN",   "RPTENTIMP",   "IMPRULES",        "RPTWINSX", "Words",
                                  "Phrases",    "REGISTRATION"};
    // The comparison covers order and letter case as well as the names. A new table has to be
    // added here at its place, and the count of 17 in the later tests goes up with it.
    EXPECT_EQ(rpt().tableNames(), expected);

    // Field counts and positions the layouts rely on.
    const struct
    {
        const char *table;
        int count;
        // Counted from 1, so prevbal_1 at 24 is element 23 of the name list.
        int position;
        const char *field;
    } layout[] = {
        {"RACCOUNT", 86, 24, "prevbal_1"},         {"RACCOUNT", 86, 65, "baldue_7"},
        {"RACCOUNT", 86, 81, "athbirth_7"},        {"RBALANCES", 32, 30, "escrow_7"},
        {"RATHINFO", 107, 31, "ATHLETE"},          {"RATHINFO", 107, 107, "FINACompeted"},
        {"RTRANSACTION", 14, 14, "sort_field"},    {"RQUICKBILL", 7, 1, "acct_no"},
        {"RPTRSDIN", 59, 16, "ANAME(1)"},          {"RPTRSDIN", 59, 57, "RELAY"},
        {"RPTISDIN", 24, 24, "IntDIST"},           {"RPTENTIMP", 23, 23, "ID_NO"},
        {"rChkSummary", 8, 7, "add_line"},         {"REGISTRATION", 8, 8, "LSCSeasonalFee"},
        {"RPTWINSX", 58, 58, "Incl_AthBeginDate"}, {"RACCOUNT", 86, 86, "invoice_no"},
    };
    for (const auto &l : layout) {
        const QStringList names = fieldNames(l.table);
        EXPECT_EQ(names.size(), l.count) << l.table;
        // Reading through value() gives an empty string when the position lies past the end, so a
        // table that is too short fails this line instead of stopping the run.
        EXPECT_EQ(names.value(l.position - 1), l.field) << l.table;
    }
    // The definition is held in a local because index() returns a pointer, which must not outlive
    // the definition it was looked up in.
    const db::TableDef quickBillLayout = rpt().tableDef("RQUICKBILL");
    const db::IndexDef *quick = quickBillLayout.index("sortfileld");
    ASSERT_NE(quick, nullptr);
    EXPECT_FALSE(quick->unique);

    // English words and phrases rows, and the word list built from them.
    EXPECT_EQ(rpt().scalar("SELECT \"l_Acctno\" FROM \"Words\"").toString(), "Acct#");
    EXPECT_EQ(rpt().scalar("SELECT \"l_andOver\" FROM \"Phrases\"").toString(), "& Over");
    // A hard stop on the size, since first() and [1] below are not valid on a list that is too
    // short.
    ASSERT_EQ(gWordArray.size(), 108);
    EXPECT_EQ(gWordArray.first().name, "Language");
    EXPECT_EQ(gWordArray.first().value.toString(), "English");
    EXPECT_EQ(gWordArray[1].size, 15);
    EXPECT_TRUE(std::all_of(gWordArray.begin(), gWordArray.end(), [](const auto &e) { return e.mark == " "; }));

    // The import reasons of the shipped list's format.
    const db::ResultSet rules = rpt().select("SELECT \"REASON\", \"DESC\" FROM \"IMPRULES\" ORDER BY \"REASON\"");
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.value(0, "DESC").toString(), "Added, new athlete");
    EXPECT_EQ(rules.value(1, "DESC").toString(), "Skipped");
    // Creating the file and loading the reasons must not put any box in front of the user.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(ReportWorkDb, ScratchTablesTakeEmptyTextRefuseLongTextAndDefaultIntegersToZero)
{
    // 71 characters is the longest cat_name that fits and 72 the first that does not. SQLite does
    // not enforce a declared text length by itself, so the refusal has to come from the table's
    // own definition or the database layer.
    rpt().execute("INSERT INTO \"rChkSummary\" (\"cat_name\") VALUES (?)", {QString(71, 'x')});
    EXPECT_EQ(rpt().scalar("SELECT \"add_line\" FROM \"rChkSummary\"").toInt(), 0);
    // Caught by hand rather than with EXPECT_THROW because the error number matters too: it has to
    // be the one for a field that is too small.
    try {
        rpt().execute("INSERT INTO \"rChkSummary\" (\"cat_name\") VALUES (?)", {QString(72, 'x')});
        ADD_FAILURE() << "a 72-character category name was stored";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::FieldTooSmall);
    }
    rpt().execute("INSERT INTO \"RATHINFO\" (\"NAME\") VALUES ('')");
    const db::ResultSet r = rpt().select("SELECT \"ATHLETE\", \"AGE\", \"TEAMID\", \"NAME\" FROM \"RATHINFO\"");
    EXPECT_EQ(r.value(0, "ATHLETE").toInt(), 0);
    EXPECT_EQ(r.value(0, "AGE").toInt(), 0);
    // A text column left out of the insert reads back as null, while the empty text given for NAME
    // is accepted.
    EXPECT_TRUE(r.value(0, "TEAMID").isNull());
    EXPECT_EQ(r.value(0, "NAME").toString(), "");
    // Primary indexes refuse a second account row; the counter numbers relay rows.
    rpt().execute("INSERT INTO \"RACCOUNT\" (\"family_no\") VALUES (7)");
    EXPECT_THROW(rpt().execute("INSERT INTO \"RACCOUNT\" (\"family_no\") VALUES (7)"), DbError);
    rpt().execute("INSERT INTO \"RPTRSDIN\" (\"REASON\") VALUES ('Y')");
    rpt().execute("INSERT INTO \"RPTRSDIN\" (\"REASON\") VALUES ('Y')");
    // Neither insert names RELAY. count(DISTINCT) skips nulls, so 2 means that both rows were
    // given a number and that the numbers differ.
    EXPECT_EQ(rpt().scalar("SELECT count(DISTINCT \"RELAY\") FROM \"RPTRSDIN\"").toInt(), 2);
}

TEST_F(ReportWorkDb, MissingTablesAreMadeAndTheRestKeepTheirRows)
{
    rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES ('kept')");
    reopenAfter([](db::Database &raw) {
        db::dropTable(raw, "IMPRULES");
        db::dropTable(raw, "RQUICKBILL");
    });
    // Only the two dropped tables may be made. IMPRULES is filled again from the rules file, the
    // RPLAIN row shows that the file was not rebuilt whole, and the single Words row shows that
    // the English row was not added twice.
    ASSERT_TRUE(CheckReportTables(folder.path(), rulesPath()));
    // Asked in lower case on purpose: the lookup ignores the case of the table name.
    EXPECT_TRUE(ReportTableExists("rquickbill"));
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"IMPRULES\"").toInt(), 2);
    EXPECT_EQ(rpt().scalar("SELECT \"text_line\" FROM \"RPLAIN\"").toString(), "kept");
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"Words\"").toInt(), 1);
}

TEST_F(ReportWorkDb, TablesOfAnOlderLayoutAreRebuiltAtTheCheck)
{
    // A file of the same version whose RTRANSACTION was made with a shorter
    // description and no sort field, whose CODE lacks its index and whose
    // Words lacks a caption column: the version number alone says nothing.
    rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES ('kept')");
    reopenAfter([](db::Database &raw) {
        db::dropTable(raw, "RTRANSACTION");
        db::TableDef older = reportTableDef("RTRANSACTION");
        // Takes off sort_field, the last of the 14 fields, which leaves 13.
        older.fields.removeLast();
        older.fields[4].size = 30;
        db::createTable(raw, older);
        // This row marks the old table; it is gone afterwards if the table was made anew.
        raw.execute("INSERT INTO \"RTRANSACTION\" (\"trans_description\") VALUES ('old line')");
        db::dropTable(raw, "CODE");
        db::TableDef code = reportTableDef("CODE");
        code.indexes.clear();
        db::createTable(raw, code);
        raw.executeScript("ALTER TABLE \"Words\" DROP COLUMN \"l_Acctno\"");
    });
    ASSERT_TRUE(CheckReportTables(folder.path(), rulesPath())) << failures();
    EXPECT_EQ(fieldNames("RTRANSACTION").last(), "sort_field");
    // 50 characters do not fit the older size of 30, so this insert succeeds only with the current
    // definition in place.
    rpt().execute("INSERT INTO \"RTRANSACTION\" (\"trans_description\") VALUES (?)", {QString(50, 'd')});
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"RTRANSACTION\" WHERE \"trans_description\" = 'old line'").toInt(),
              0);
    const db::TableDef code = rpt().tableDef("CODE");
    EXPECT_NE(code.index("ZID"), nullptr);
    // The rebuilt Words table has its English row again, and the word list has the column.
    EXPECT_EQ(rpt().scalar("SELECT \"l_Acctno\" FROM \"Words\"").toString(), "Acct#");
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"Words\"").toInt(), 1);
    EXPECT_EQ(gWordArray.size(), 108);
    // Tables that match their definitions keep their rows.
    EXPECT_EQ(rpt().scalar("SELECT \"text_line\" FROM \"RPLAIN\"").toString(), "kept");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(ReportWorkDb, StaleOrDamagedFileIsRebuiltWhole)
{
    rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES ('old')");
    // The tables themselves stay as they were, so the version number alone has to bring about the
    // rebuild.
    reopenAfter([](db::Database &raw) { raw.execute("PRAGMA user_version = 0"); });
    ASSERT_TRUE(CheckReportTables(folder.path(), rulesPath()));
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"RPLAIN\"").toInt(), 0);
    EXPECT_EQ(rpt().scalar("PRAGMA user_version").toInt(), kReportSchemaVersion);

    reports::CloseReportDatabase();
    {
        // WriteOnly truncates, so the text replaces the whole database. The block closes the file,
        // and so flushes it, before the check reads it.
        QFile f(reportDbPath(folder.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no database at all, just some text that fills the header");
    }
    ASSERT_TRUE(CheckReportTables(folder.path(), rulesPath()));
    EXPECT_EQ(rpt().tableNames().size(), 17);
}

TEST_F(ReportWorkDb, CreatorFailureStopsTheCheckWithTheTablesDescription)
{
    // Tables and views share one set of names in SQLite, so the view makes the creation of
    // RPTISDIN fail. RPTRSDIN, which comes later in the creation order, is dropped too, to show
    // whether the check goes on after the failure.
    reopenAfter([](db::Database &raw) {
        db::dropTable(raw, "RPTISDIN");
        db::dropTable(raw, "RPTRSDIN");
        raw.execute("CREATE VIEW \"RPTISDIN\" AS SELECT 1 AS x");
    });
    // The creator's own box with the reason, then the check's message.
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    EXPECT_FALSE(CheckReportTables(folder.path(), rulesPath()));
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 2);
    // The second box repeats the whole text of the first after its own description and a line
    // break.
    EXPECT_EQ(texts.last(), "Problem Creating the Report SDIF Table\n" + texts.first());
    // The tables after it wait for the next check.
    EXPECT_FALSE(ReportTableExists("RPTRSDIN"));
}

TEST_F(ReportWorkDb, ImportReasonsLoadPairsAndKeepTheFirstOfADuplicateCode)
{
    // Four lines, two of them good: the quotes keep the comma inside the first description, the
    // second X is a duplicate and LONG exceeds the code's size. A refused line costs one box but
    // does not fail the load.
    writeRules("X,\"Late entry, no fee\"\r\nZ,Scratched\r\nX,Again\r\nLONG,Too long a code\r\n");
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    ASSERT_TRUE(LoadImpRulesFile(rulesPath()));
    EXPECT_EQ(prompts.shown().size(), 2); // the duplicate and the long code
    const db::ResultSet rules = rpt().select("SELECT \"REASON\", \"DESC\" FROM \"IMPRULES\" ORDER BY \"REASON\"");
    // The two reasons loaded by the fixture are gone, so a load replaces the list instead of
    // adding to it.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.value(0, "DESC").toString(), "Late entry, no fee");
    EXPECT_EQ(rules.value(1, "DESC").toString(), "Scratched");

    prompts.press(ui::Button::Ok);
    EXPECT_FALSE(LoadImpRulesFile(folder.file("missing.txt")));
    EXPECT_EQ(shownTexts().last(), "Required sximprul.txt file not found.");
    // A missing file leaves the earlier list in place: the table is not emptied before the file
    // has been found.
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"IMPRULES\"").toInt(), 2);
}

TEST_F(ReportWorkDb, ShippedImportReasonListLoads)
{
    // This reads the real list rather than the short one of the fixture. The count is only a lower
    // bound, so the list may grow, but code Y has to keep a description.
    ASSERT_TRUE(LoadImpRulesFile(importRulesPath()));
    EXPECT_GE(rpt().scalar("SELECT count(*) FROM \"IMPRULES\"").toInt(), 2);
    EXPECT_FALSE(rpt().scalar("SELECT \"DESC\" FROM \"IMPRULES\" WHERE \"REASON\" = 'Y'").toString().isEmpty());
}

// Reports write member data into the file: it, its journal and its folder
// are the user's alone under the usual umask, and a file and folder that an
// older run left readable by everyone are made private at the next check.
TEST_F(ReportWorkDb, TheFileItsJournalAndItsFolderAreTheUsersAlone)
{
    const QString reports = folder.file("Reports");
    const QString file = reportDbPath(folder.path());
    const auto mode = [](const QString &path) {
        struct stat info
        { };
        // The mask drops the file type and keeps the permission bits. A path that cannot be read
        // gives -1, so a missing journal fails the comparison.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    // The journal of a write under way.
    const auto journalMode = [&] {
        // The journal is there only while the write is under way. The mode in the return statement
        // is read before tx is destroyed, and so still inside the transaction.
        db::Transaction tx(rpt());
        rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES ('Mary Smith, asthma')");
        return mode(file + "-journal");
    };
    // With 022 a plain create would give 0755 and 0644, so 0700 and 0600 can only come from modes
    // set on purpose. The umask belongs to the whole process, so the old value is kept for the
    // last line.
    const mode_t umaskBefore = ::umask(022);

    reports::CloseReportDatabase();
    // Removing the folder makes the check create both folder and file from nothing.
    ASSERT_TRUE(QDir(reports).removeRecursively());
    ASSERT_TRUE(CheckReportTables(folder.path(), rulesPath())) << failures();
    EXPECT_EQ(mode(reports), 0700);
    EXPECT_EQ(mode(file), 0600);
    EXPECT_EQ(journalMode(), 0600);

    reports::CloseReportDatabase();
    // The second half starts from an existing file and folder with open modes, which the check has
    // to tighten without making them anew.
    ASSERT_EQ(::chmod(QFile::encodeName(reports).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(CheckReportTables(folder.path(), rulesPath())) << failures();
    EXPECT_EQ(mode(reports), 0700);
    EXPECT_EQ(mode(file), 0600);
    EXPECT_EQ(journalMode(), 0600);

    ::umask(umaskBefore);
}

TEST_F(ReportWorkDb, RebuildWhileOpenMakesACompleteNewFile)
{
    rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES ('old')");
    // Called without CloseReportDatabase first, so the rebuild itself has to deal with the open
    // connection and leave a new one in gRptDB.
    RebuildReportDatabase(folder.path(), rulesPath());
    ASSERT_TRUE(gRptDB);
    EXPECT_EQ(rpt().tableNames().size(), 17);
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"RPLAIN\"").toInt(), 0);
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"Phrases\"").toInt(), 1);
}

} // namespace
