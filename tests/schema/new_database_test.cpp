// A new club database: its 29 tables, exactly the default rows of the eleven
// code tables, the club-database mark, and the stop at a failed step.
#include "core/session_state.h"
#include "platform/db/database.h"
#include "schema/club_tables.h"
#include "schema/default_rows.h"
#include "schema/new_database.h"
#include "schema/team_table.h"
#include "sys_test_support.h"

#include "platform/db/db_error.h"

#include "platform/db/table_schema.h"
#include <QDir>
#include <QFileInfo>

namespace zt::test {
namespace {

// Gives a day in the form in which the expected account dates are compared: the ISO date followed
// by midnight, so 3 March 2024 becomes "2024-03-03 00:00:00".
QString dateText(const QDate &d)
{
    return d.toString("yyyy-MM-dd") + " 00:00:00";
}

// The stored values of `fields` in every row of `table`, in stored order, one
// text per row with the values joined by "|" (Null as "<null>").
QStringList rowsOf(db::Database &database, const QString &table, const QStringList &fields)
{
    // Column names are quoted because some are SQL keywords: unquoted, the DESC of GroupCodes
    // would be a syntax error in the SELECT.
    QStringList cols;
    for (const QString &f : fields)
        cols << db::quoteIdent(f);
    QStringList out;
    // SQL promises no row order by itself. Sorting by rowid fixes it, so the result can be
    // compared with an expected list position by position.
    for (const QVariantList &row :
         database.select("SELECT " + cols.join(", ") + " FROM " + db::quoteIdent(table) + " ORDER BY rowid").rows) {
        QStringList cells;
        // A Null turned straight into text would be empty and look like a stored empty string,
        // hence the separate mark.
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join('|');
    }
    return out;
}

// Both ends are included: numbered("std_", 1, 5) gives std_1 to std_5. A first above last gives an
// empty list.
QStringList numbered(const QString &stem, int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << stem + QString::number(n);
    return out;
}

// Joins n equal cells with bars between them and none at the ends: repeat("0", 3) is "0|0|0".
// Callers add the bars that tie it to neighbouring cells.
QString repeat(const QString &cell, int n)
{
    return QStringList(n, cell).join('|');
}

// Each text in rows holds its cells in the order of fields, joined as rowsOf joins them, and the
// rows stand in rowid order. A change to the order of fields must be made in the row texts too.
struct ExpectedRows
{
    QString table;
    QStringList fields;
    QStringList rows;
};

// Every table of a new club database with the rows it must hold; the tables
// not listed must be empty.
QList<ExpectedRows> expectedDefaultRows(const QDate &today)
{
    // The month name comes from the default locale, as does the short month in the next line, so
    // these expected texts follow the locale the test runs under.
    const QString month = QLocale().monthName(today.month());
    // Every month has a 26th, so this date is valid whatever today is; in March 2024 an English
    // locale gives "26-Mar-24".
    const QString the26th = QLocale().toString(QDate(today.year(), today.month(), 26), "dd-MMM-yy");
    const QString zeros12 = repeat("0", 12);
    // A cell of one space means a stored space, which differs from both an empty text and
    // "<null>". In InvoiceMsg, three written lines and nine such blanks fill msgline_1 to
    // msgline_12, and the closing "0|1" is msg_selected and msg_ptr.
    return {
        {"AGEGROUPS", {"low_age", "high_age"}, {"0|8", "9|10", "11|12", "13|14", "15|16", "17|18", "19|109"}},
        {"GroupCodes",
         {"TYPE", "ABBR", "DESC", "CODE"},
         {"0|G|Gold|1", "0|B|Blue|2", "1|SR|Senior|3", "1|AGE|Age Group|4", "2|G|Gold|5", "2|B|Blue|6", "3|S|Senior|7",
          "3|AG|Age Group|8", "4|FR|Freshman|9", "4|SO|Sophomore|10", "4|JR|Junior|11", "4|SR|Senior|12"}},
        {"SpecialPayCodes", QStringList{"pay_code"} + numbered("std_", 1, 5), {"SKP|0|0|0|0|0"}},
        {"PoolCodes",
         {"pool_abbr", "pool_name", "pool_returnaddrname", "pool_payck1", "pool_payck2", "pool_codeno"},
         {"B|Best Sport Center|Best Sports Team|Best Sports Incorporated| |1"}},
        {"InvoiceCodes",
         {"row_no", "invoice_abbr", "invoice_desc", "invoice_reportname1", "invoice_reportname2", "is_escrow",
          "use_payck2", "order_no"},
         {"1|D|Dues| |Dues|0|0|1", "2|E|Entry Fee| |Entry Fee|1|0|2", "3|T|Travel Fund|Travel|Fund|1|0|3",
          "4|S|Taxable Sales|Taxable|Sales|0|0|4", "5|N|Non-Taxable Sales|No Tax|Sales|0|0|5", "6| | | | |0|0|0",
          "7| | | | |0|0|0"}},
        {"InvoiceMsg",
         QStringList{"msg_name"} + numbered("msgline_", 1, 12) + QStringList{"msg_selected", "msg_ptr"},
         {"Message 1|** Subtract $10.00 from the amount due for " + month + " dues, if you pay before|   " + the26th
          + ". If any athletes will not be attending this " + month
          + ",|   please call us at the number listed at the top of this invoice. Thank you.|" + repeat(" ", 9)
          + "|0|1"}},
        {"InvoiceEmailMsg",
         QStringList{"msg_name"} + numbered("msgline_", 1, 8) + QStringList{"msg_selected", "msg_ptr"},
         {"Invoice for|Dear Member :| |Your invoice appears below. Please remit payment at your earliest "
          "convenience.| |Regards,|Club Bookkeeper| | |0|1"}},
        {"InvoiceSubCategories",
         {"invsub_ptr", "invsub_desc", "invsubrept_desc", "yes_include"},
         {"1|Training Fees| |0", "2|Meet Fees| |0", "3|Raffle Proceeds| |0", "4|Uniforms| |0", "5|Lesson Fees| |0",
          "6|Registration Fees| |0"}},
        {"ChkAccount",
         {"acct_no", "acct_name", "acct_type", "begin_date", "curbal_date", "begin_balance", "cur_balance",
          "yes_include"},
         {"1|Payroll - FICA|L|" + dateText(today) + "|" + dateText(today) + "|0|0|0",
          "2|Payroll - FWH|L|" + dateText(today) + "|" + dateText(today) + "|0|0|0",
          "3|Payroll - MED|L|" + dateText(today) + "|" + dateText(today) + "|0|0|0",
          "4|Payroll - SEP-IRA|L|" + dateText(today) + "|" + dateText(today) + "|0|0|0"}},
        {"ChkCategories",
         QStringList{"cat_ptr", "cat_desc", "catrept_desc", "income_expense", "yes_include"}
             + numbered("month_", 1, 12),
         {"1|Bank Charges| |X|0|" + zeros12, "2|Entry Fees| |X|0|" + zeros12, "3|Legal and Prof| |X|0|" + zeros12,
          "4|Office Supplies| |X|0|" + zeros12, "5|Payroll| |X|0|" + zeros12, "6|Taxes| |X|0|" + zeros12,
          "7|Telephone| |X|0|" + zeros12, "8|Travel| |X|0|" + zeros12, "9|Travel Fund| |X|0|" + zeros12,
          "10|Dues| |I|0|" + zeros12, "11|Entry Fees| |I|0|" + zeros12, "12|Interest| |I|0|" + zeros12,
          "13|Non-Taxable Sales| |I|0|" + zeros12, "14|Taxable Sales| |I|0|" + zeros12,
          "15|Travel Fund| |I|0|" + zeros12}},
        {"ChkSubCategories",
         {"sub_ptr", "sub_desc", "subrept_desc", "yes_include"},
         {"1|Commissions| |0", "2|Company FICA| |0", "3|Company MED| |0", "4|Dross Salary| |0", "5|SEP-IRA| |0"}},
    };
}

// The order of the members matters, since they are destroyed in reverse: the scoped prompter goes
// before the prompter it refers to, and the database goes before the directory that holds its
// file.
class NewClubDatabase : public ::testing::Test
{
protected:
    TempDir dir;
    std::unique_ptr<db::Database> clubDb;
    AnsweringPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
};

TEST_F(NewClubDatabase, HoldsEveryTableAndExactlyTheDefaultRows)
{
    // Taken once, before the creation, and used for every expected date and month name below.
    const QDate today = QDate::currentDate();
    const QString path = dir.file("MyTeam.zdb");
    ASSERT_TRUE(CreateNewDataDatabase(path, clubDb)) << prompter.texts.join('\n').toStdString();
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_EQ(gDBPath, path);
    // An ASSERT, since the lines below dereference the pointer.
    ASSERT_TRUE(clubDb);

    QStringList expectedTables;
    for (const db::TableDef &t : ClubTableDefs())
        expectedTables << t.name;
    // TEAM has no entry in ClubTableDefs and is put in just before the last name: 28 names become
    // 29, with TEAM at index 27 and the former last at 28. The position counts because whole lists
    // are compared.
    expectedTables.insert(expectedTables.size() - 1, "TEAM");
    EXPECT_EQ(clubDb->tableNames(), expectedTables);
    ASSERT_EQ(expectedTables.size(), 29);

    // The mark the validity test of a club database looks for.
    bool marked = false;
    for (const db::FieldDef &f : clubDb->fields("FAMILY"))
        marked = marked || f.name.compare("ZT2003", Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(marked);

    const QList<ExpectedRows> expected = expectedDefaultRows(today);
    // Walks the tables found in the file, not the expected ones, so stray rows in a table without
    // default rows are caught as well. A missing table has already shown up in the comparison of
    // names.
    for (const QString &table : clubDb->tableNames()) {
        SCOPED_TRACE(table.toStdString());
        const auto it =
            std::find_if(expected.begin(), expected.end(), [&](const ExpectedRows &e) { return e.table == table; });
        if (it == expected.end())
            EXPECT_EQ(clubDb->scalar("SELECT COUNT(*) FROM " + db::quoteIdent(table)).toInt(), 0);
        else
            EXPECT_EQ(rowsOf(*clubDb, table, it->fields), it->rows);
    }
}

TEST_F(NewClubDatabase, AFailedStepStopsTheCreationWithItsMessage)
{
    // The invoice e-mail message's rows fail (the routine finds no table to
    // write to); everything from ItemCodes on must not be made.
    QList<NewDatabaseStep> steps = NewDataDatabaseSteps();
    // The count and the name pin down index 16. If steps are added or moved, the test stops here
    // instead of replacing some other step.
    ASSERT_EQ(steps.size(), 40);
    ASSERT_EQ(steps[16].name, "InvoiceEmailMsg");
    // Dropping the table first makes the real routine run into its missing table and report it.
    // The step then gives false whatever that routine returned, and this false is what must end
    // the creation.
    steps[16].run = [](db::Database &db) {
        db::dropTable(db, "InvoiceEmailMsg");
        PopulateInvoiceEmailMsgTable(db);
        return false;
    };
    const QString path = dir.file("Broken.zdb");
    EXPECT_FALSE(CreateNewDataDatabase(path, clubDb, steps));
    // The chosen path is kept in gDBPath even when the creation fails.
    EXPECT_EQ(gDBPath, path);
    ASSERT_FALSE(prompter.texts.isEmpty());
    // The last box is checked because the routine's own error boxes may come before it. The text
    // between "the" and "Table" is the name of the failed step.
    EXPECT_EQ(prompter.texts.last(), "Problem Creating the InvoiceEmailMsg Table\n");
    // Nothing half-made is left: not at the path, not beside it.
    EXPECT_FALSE(clubDb);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Hidden files are listed too, so a leftover with a leading dot would also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The same name can be made at once, whole.
    prompter.texts.clear();
    // Called without a list of steps, so the replaced step, which changed just the local copy,
    // plays no part.
    ASSERT_TRUE(CreateNewDataDatabase(path, clubDb));
    EXPECT_TRUE(clubDb->hasTable("FAVORITES"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Broken.zdb", "Broken.zdb.lck"}));
}

// A disk that fills up (a file size limit stands in for it) at any point of
// the creation leaves nothing at the path or beside it.
TEST_F(NewClubDatabase, AFullDiskLeavesNothingBehind)
{
    const QString path = dir.file("Full.zdb");
    // The smallest room stops the creation almost at once, the larger ones let it get further.
    // Even the largest must stay too small for a whole club, or the creation would succeed and the
    // check fail.
    for (const qint64 room : {1, 20000, 100000}) {
        SCOPED_TRACE(room);
        prompter.texts.clear();
        {
            // The inner block ends the limit before the checks, and each round sets its own.
            FileSizeLimit full(room);
            EXPECT_FALSE(CreateNewDataDatabase(path, clubDb));
        }
        EXPECT_FALSE(prompter.texts.isEmpty());
        EXPECT_FALSE(clubDb);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// The refusal must show in four ways: a false result, no open database, exactly one box, and a
// file whose content is unchanged.
TEST_F(NewClubDatabase, AnExistingFileIsNotOverwritten)
{
    const QString path = dir.file("Taken.zdb");
    writeFile(path, "not a club database");
    EXPECT_FALSE(CreateNewDataDatabase(path, clubDb));
    EXPECT_FALSE(clubDb);
    EXPECT_EQ(gDBPath, path);
    ASSERT_EQ(prompter.texts.size(), 1);
    // Just the start is compared, which leaves the reason after the colon free to vary.
    EXPECT_TRUE(prompter.texts.first().startsWith("The club database could not be created: "));
    EXPECT_EQ(readFile(path), "not a club database");
}

// A default-row routine whose table is missing reports each row it could not
// store, writes nothing and gives false.
TEST_F(NewClubDatabase, DefaultRowsWithoutTheirTableAreEachReported)
{
    clubDb = std::make_unique<db::Database>(db::Database::create(dir.file("Empty.zdb")));
    EXPECT_FALSE(PopulateInvoiceSubCodeTable(*clubDb));
    // InvoiceSubCategories has six default rows, so at least six boxes show that the routine went
    // on after the first failure.
    EXPECT_GE(prompter.errorBoxes(), 6);
    EXPECT_TRUE(clubDb->tableNames().isEmpty());
}

// Default rows that cannot all be stored end the creation with the step's
// name (the payroll accounts, whose names no longer fit a narrowed table),
// and no club is left with its accounts half written.
TEST_F(NewClubDatabase, DefaultRowsThatFailStopTheCreation)
{
    QList<NewDatabaseStep> steps = NewDataDatabaseSteps();
    // Step 27 writes the accounts into the table that step 26 makes, so the test swaps step 26 and
    // leaves step 27 as it is.
    ASSERT_EQ(steps[27].name, "Account Defaults");
    // With 13 characters allowed, "Payroll - FWH" and "Payroll - MED" fit exactly, while "Payroll
    // - FICA" (14) and "Payroll - SEP-IRA" (17) are refused. Some rows could thus be stored and
    // others not, which is the half-written state the test is about.
    steps[26].run = [](db::Database &db) {
        db.executeScript(R"(CREATE TABLE "ChkAccount" (acct_no INTEGER PRIMARY KEY AUTOINCREMENT, )"
                         R"(acct_name TEXT CHECK(length(acct_name) <= 13), acct_type TEXT, )"
                         R"(begin_date TEXT, curbal_date TEXT, begin_balance INTEGER, cur_balance INTEGER, )"
                         R"(yes_include INTEGER))");
        // Reports success, so that the creation goes on and fails in the next step, at the rows.
        return true;
    };
    EXPECT_FALSE(CreateNewDataDatabase(dir.file("Short.zdb"), clubDb, steps));
    EXPECT_GE(prompter.errorBoxes(), 1);
    ASSERT_FALSE(prompter.texts.isEmpty());
    EXPECT_EQ(prompter.texts.last(), "Problem Creating the Account Defaults Table\n");
    EXPECT_FALSE(clubDb);
    EXPECT_FALSE(QFileInfo::exists(dir.file("Short.zdb")));
}

TEST(InvoiceMessage, NamesTheMonthAndItsTwentySixthAsWritten)
{
    struct Case
    {
        QDate today;
        const char *line1;
        const char *line2;
    };
    const Case cases[] = {
        {QDate(2024, 3, 3), "** Subtract $10.00 from the amount due for March dues, if you pay before",
         "   26-Mar-24. If any athletes will not be attending this March,"},
        // The 26th has already passed: it is named all the same.
        {QDate(2024, 4, 30), "** Subtract $10.00 from the amount due for April dues, if you pay before",
         "   26-Apr-24. If any athletes will not be attending this April,"},
        // The longest month name still fits the 79 characters of a line.
        {QDate(2031, 9, 1), "** Subtract $10.00 from the amount due for September dues, if you pay before",
         "   26-Sep-31. If any athletes will not be attending this September,"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        AnsweringPrompter prompter;
        ui::ScopedPrompter scoped(prompter);
        db::Database clubDb = db::Database::create(dir.file("Club.zdb"));
        db::createTable(clubDb, *FindClubTableDef("InvoiceMsg"));
        // The day is passed in, so the result does not depend on when the test runs.
        PopulateInvoiceMsgTable(clubDb, c.today);
        EXPECT_TRUE(prompter.texts.isEmpty());
        EXPECT_EQ(rowsOf(clubDb, "InvoiceMsg", {"msgline_1", "msgline_2"}),
                  QStringList(QString(c.line1) + "|" + c.line2));
    }
}

TEST(TeamTable, KeysAndDefaultsOfANewRow)
{
    TempDir dir;
    AnsweringPrompter prompter;
    ui::ScopedPrompter scoped(prompter);
    db::Database clubDb = db::Database::create(dir.file("Club.zdb"));
    ASSERT_TRUE(CreateTeamTable(clubDb));
    EXPECT_EQ(clubDb.fields("TEAM").size(), 22);

    clubDb.execute("INSERT INTO TEAM (TCode, LSC, TName) VALUES ('ABC', 'PC', '')");
    // The same team code under another LSC is accepted: the key is the pair, not TCode alone.
    clubDb.execute("INSERT INTO TEAM (TCode, LSC) VALUES ('ABC', 'NE')");
    try {
        // Differs from the first row in case alone, so its refusal shows that the key ignores
        // case.
        clubDb.execute("INSERT INTO TEAM (TCode, LSC) VALUES ('abc', 'pc')");
        FAIL() << "the same LSC and team code twice must be refused";
    } catch (const DbError &e) {
        // The number is checked so that an insert failing for some other reason does not pass as
        // the refused duplicate.
        EXPECT_EQ(e.number(), 3022);
    }
    clubDb.execute("INSERT INTO TEAM DEFAULT VALUES");
    // Team runs 1, 2, 3, so the refused row used up no number. The row of defaults is accepted
    // with a Null TCode; MinAge and SX2000 start at 0, NumAth and EMail at Null.
    EXPECT_EQ(rowsOf(clubDb, "TEAM", {"Team", "TCode", "MinAge", "NumAth", "EMail", "SX2000"}),
              QStringList({"1|ABC|0|<null>|<null>|0", "2|ABC|0|<null>|<null>|0", "3|<null>|0|<null>|<null>|0"}));

    // A second creation is refused and reported.
    EXPECT_FALSE(CreateTeamTable(clubDb));
    // One box in total: the refused insert above threw its error without showing one.
    EXPECT_EQ(prompter.errorBoxes(), 1);
}

} // namespace
} // namespace zt::test
