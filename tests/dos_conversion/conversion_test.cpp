// The conversion of a DOS data folder into a club database, without windows.
#include "core/program_folder.h"
#include "core/state_reset.h"
#include "dos_conversion/conversion_run.h"
#include "dos_sample.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "settings/system_prefs.h"
#include "support/peak_memory.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zt;
using namespace zt::dos;
namespace fx = zt::test::dos;

namespace {

// Each test gets a fresh temporary folder with the sample DOS tables in it, and converts without
// windows: questions go to a scripted prompter. Tests alter the source folder first and build
// their request afterwards, since the request lists the tables found at that moment.
class DosConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Program-wide state is reset first, so that no test depends on what an earlier one left.
        resetGlobals();
        source = dir.file("DOSDATA");
        // A fatal failure here keeps the test body from running on a half-written folder.
        ASSERT_TRUE(fx::writeDosFolder(source, fx::sampleDosData()));
    }

    void TearDown() override
    {
        // What the prompter recorded as a failure during the test makes the test fail here, even
        // if the conversion itself went well.
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
    }

    // Gives the same paths at each call, so a test can call it again just to learn where the club
    // was made. Only the table list can differ, because it is read from the folder anew.
    ConversionRequest fullRequest() const
    {
        ConversionRequest r;
        r.sourceFolder = source;
        r.tables = DosTablesIn(source, false);
        r.newDatabasePath = dir.file("Sharks.zdb");
        r.stagingFolder = dir.file("work");
        // A fixed moment makes dates taken from it predictable: the tests below expect 1 June 2026
        // as the start date of a family and of a checkbook account.
        r.now = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
        r.prepareNewClub = [](db::Database &club) { settings::EnsureSystemOptionsRow(club); };
        return r;
    }

    static db::ResultSet rows(db::Database &db, const QString &sql) { return db.select(sql); }
    static QVariant one(db::Database &db, const QString &sql) { return db.scalar(sql); }

    test::TempDir dir;
    QString source;
    ui::ScriptedPrompter prompts;
    // Declared after the prompter it refers to, so that it is destroyed before it.
    ui::ScopedPrompter scope{prompts};
};

} // namespace

// Every value a posting can carry, as it lands in the new club.
TEST_F(DosConversion, PostingsCarryTheirValuesAsTheDosTablesHoldThem)
{
    // Only the postings are replaced; the accounts they refer to still come from the sample.
    fx::DosData d = fx::sampleDosData();
    d.rows["TRANS"] = {
        {{"code_no", "101"},
         {"a", "D"},
         {"post_dat", "20240229"},
         {"entrydate", "20240301"},
         {"Descript", "Dues"},
         {"taxch", "0.80"},
         {"charges", "10.00"},
         {"credits", "1.005"}},
        {{"code_no", "101"}, {"a", "E"}},
        {{"code_no", "101"}, {"a", "T"}, {"post_dat", "20230229"}, {"entrydate", "01500101"}, {"Descript", "Café"}},
        {{"code_no", "101"}, {"a", "N"}, {"charges", "-5.25"}, {"credits", "-0.01"}, {"Descript", "  lead"}},
        {{"code_no", "101"}, {"a", "é"}, {"Descript", "no category: skipped"}},
        {{"code_no", "101"}, {"a", " S"}, {"Descript", "blank first: skipped"}},
        {{"code_no", "101"}, {"a", "Sx"}, {"post_dat", "2024 1 5"}, {"Descript", "S"}},
    };
    // Writes over the folder that SetUp made, so it has to come before the request is built.
    ASSERT_TRUE(fx::writeDosFolder(source, d));
    const ConversionResult result = ConvertDatabase(fullRequest());
    ASSERT_TRUE(result.ok) << result.failedStep.toStdString() << ": " << result.message.toStdString();
    db::Database club(dir.file("Sharks.zdb"), db::OpenMode::Exclusive);
    // SQL's quote() keeps NULL, an empty text and a number apart, which plain text would blur, and
    // one string for each row makes a difference easy to read.
    const auto tr = rows(club,
                         "SELECT quote(posting_date) || '|' || quote(entered_date) || '|' || quote(trans_abbr) || '|' "
                         "|| quote(trans_description) || '|' || quote(tax_amount) || '|' || quote(debit_amount) || "
                         "'|' || quote(credit_amount) FROM \"Transaction\" ORDER BY invtran_ptr");
    // Amounts are kept in ten-thousandths, and the debit includes the tax: 10.00 and 0.80 give
    // 108000, while 1.005 gives 10050. An impossible date such as 29 February 2023 becomes NULL.
    // Seven rows go in and five come out, because "é" and " S" give no category, while "Sx" is cut
    // to "S".
    const QStringList expected = {
        "'2024-02-29 00:00:00'|'2024-03-01 00:00:00'|'D'|'Dues'|8000|108000|10050",
        "NULL|NULL|'E'|''|0|0|0",
        "NULL|'0150-01-01 00:00:00'|'T'|'Café'|0|0|0",
        "NULL|NULL|'N'|'  lead'|0|-52500|-100",
        "NULL|NULL|'S'|'S'|0|0|0",
    };
    QStringList got;
    for (const QVariantList &row : tr.rows)
        got << row[0].toString();
    EXPECT_EQ(got, expected);
}

TEST_F(DosConversion, ListsTheDosTablesWhateverTheCaseOfTheirFiles)
{
    EXPECT_EQ(DosTablesIn(source, false).size(), 18);
    // With the second argument true, only the checkbook tables are listed, and their order is part
    // of the check.
    EXPECT_EQ(DosTablesIn(source, true),
              QStringList({"CKACCT", "CKTRAN", "CKCAT", "CKMEM", "CKSCATS", "CKSUBS", "CKEMP", "CKPAY"}));
    // The name comes back in capitals even when the file's name is in small letters.
    QFile::rename(QDir(source).filePath("GROUP.DBF"), QDir(source).filePath("group.dbf"));
    // A .DBF extension is not enough: a name that is not one of the DOS program's tables is left
    // out.
    fx::writeFile(QDir(source).filePath("OTHER.DBF"), "x");
    EXPECT_TRUE(DosTablesIn(source, false).contains("GROUP"));
    EXPECT_FALSE(DosTablesIn(source, false).contains("OTHER"));
}

TEST_F(DosConversion, FullConversionWritesEveryTable)
{
    const ConversionRequest r = fullRequest();
    QStringList marked;
    ConversionObserver o;
    // The observer is also called when a table is not done yet; only the finished ones are
    // gathered.
    o.markTable = [&](const QString &t, bool done) {
        if (done)
            marked << t;
    };
    int last = 0, total = 0;
    // Keeps the last state reported. The returned true lets the run go on; false would cancel it.
    o.progress = Progress([&](const Progress::State &s) {
        last = int(s.done), total = int(s.total);
        return true;
    });
    const ConversionResult result = ConvertDatabase(r, o);
    ASSERT_TRUE(result.ok) << result.failedStep.toStdString() << ": " << result.message.toStdString();
    EXPECT_EQ(total, 39);
    // The last report must reach the total that was announced, so the bar ends full.
    EXPECT_EQ(last, 39);
    EXPECT_TRUE(QFileInfo::exists(r.newDatabasePath));
    // The unfinished club beside the target and the staging database must both be gone after a run
    // that succeeds.
    EXPECT_FALSE(QFileInfo::exists(r.newDatabasePath + ".part"));
    EXPECT_FALSE(QFileInfo::exists(QDir(r.stagingFolder).filePath(kStagingFileName)));
    EXPECT_EQ(result.usaFlag, "T");
    for (const QString &t : r.tables)
        EXPECT_TRUE(marked.contains(t)) << t.toStdString();

    db::Database club(r.newDatabasePath, db::OpenMode::Exclusive);
    // Accounts: the repeated number becomes an account of its own without the first one's rows.
    const auto fam = rows(club, "SELECT * FROM Family ORDER BY family_no");
    // Three families although two of them share number 101, so from here on rows are told apart by
    // family_no and not by the account number.
    ASSERT_EQ(fam.size(), 3);
    EXPECT_EQ(fam.value(0, "acct_no").toInt(), 101);
    EXPECT_EQ(fam.value(0, "primary_mailto").toString(), "John & Mary Smith");
    EXPECT_EQ(fam.value(0, "primary_firstname1").toString(), "John");
    EXPECT_EQ(fam.value(0, "primary_firstname2").toString(), "Mary");
    EXPECT_EQ(fam.value(0, "primary_address2").toString(), "Apt 2 Kent");
    EXPECT_EQ(fam.value(0, "primary_homephone").toString(), "217-555-0101");
    EXPECT_EQ(fam.value(0, "primary_offphone").toString(), "217-555-0199 x42");
    EXPECT_EQ(fam.value(0, "facility_abbr").toString(), "M");
    EXPECT_EQ(fam.value(0, "curbal_1").toLongLong(), 25001000); // 2500.10 to the cent
    // In ten-thousandths, -52500 is -5.25; the escrow of 250000 below is 25.00.
    EXPECT_EQ(fam.value(0, "curbal_2").toLongLong(), -52500);
    EXPECT_EQ(fam.value(0, "entryfee_escrow").toLongLong(), 250000);
    EXPECT_EQ(db::dateFromText(fam.value(0, "start_date").toString()), QDate(1995, 9, 1));
    // This family gets the request's own date as its start date.
    EXPECT_EQ(db::dateFromText(fam.value(1, "start_date").toString()), QDate(2026, 6, 1));
    EXPECT_EQ(fam.value(1, "is_inactive").toInt(), 1);
    EXPECT_EQ(fam.value(2, "acct_no").toInt(), 101);
    // The repeated number must also be told to the user, not just dealt with.
    EXPECT_TRUE(result.notes.join(" ").contains("101")) << result.notes.join(" | ").toStdString();

    // The keys are read back from the table, because the two families with number 101 can be told
    // apart in no other way.
    const qlonglong smith = fam.value(0, "family_no").toLongLong();
    const qlonglong smythe = fam.value(2, "family_no").toLongLong();
    const auto ath = rows(club, "SELECT * FROM AthleteZT ORDER BY ath_no");
    ASSERT_EQ(ath.size(), 2); // the orphan swimmer is not converted
    EXPECT_EQ(ath.value(0, "family_no").toLongLong(), smith);
    EXPECT_EQ(ath.value(0, "group_abbr").toString(), "G05");
    EXPECT_EQ(ath.value(0, "ath_Age").toInt(), 15);
    EXPECT_EQ(ath.value(0, "seasonal_code").toString(), "1");
    EXPECT_EQ(ath.value(0, "reg_type").toString(), "U");
    EXPECT_EQ(ath.value(0, "citizen_of").toString(), "USA");
    EXPECT_EQ(ath.value(0, "dual_citizen").toInt(), 1);
    EXPECT_EQ(ath.value(0, "is_FinaFed").toInt(), 1);
    EXPECT_EQ(ath.value(0, "ethnic_choice").toInt(), 32);
    EXPECT_EQ(ath.value(0, "is_blind").toInt(), 1);
    EXPECT_EQ(ath.value(0, "is_cognitive").toInt(), 1);
    EXPECT_EQ(ath.value(0, "comment_1").toString(), "Asthma inhaler");
    // No group is stored as a single blank, not as NULL or an empty text.
    EXPECT_EQ(ath.value(1, "group_abbr").toString(), " ");
    EXPECT_EQ(ath.value(1, "ath_sex").toString(), "M");
    EXPECT_EQ(ath.value(1, "ath_Age").toInt(), 0);
    EXPECT_EQ(ath.value(1, "is_inactive").toInt(), 1);
    EXPECT_EQ(ath.value(1, "reg_type").toString(), "N");
    EXPECT_TRUE(ath.value(1, "comment_1").isNull());
    // The account with the repeated number must not take over swimmers of the first one.
    EXPECT_EQ(one(club, QString("SELECT COUNT(*) FROM AthleteZT WHERE family_no = %1").arg(smythe)).toInt(), 0);

    // Transactions, history and edit records.
    const auto tr = rows(club, "SELECT * FROM \"Transaction\" ORDER BY invtran_ptr");
    ASSERT_EQ(tr.size(), 2);
    // The debit holds charge and tax together, so 108000 includes the 8000 of tax checked next.
    EXPECT_EQ(tr.value(0, "debit_amount").toLongLong(), 108000);
    EXPECT_EQ(tr.value(0, "tax_amount").toLongLong(), 8000);
    EXPECT_EQ(tr.value(1, "credit_amount").toLongLong(), 25001000);
    EXPECT_EQ(tr.value(1, "debit_amount").toLongLong(), 0);
    // A posting without a usable date keeps NULL; it does not get the day of the conversion.
    EXPECT_TRUE(tr.value(1, "posting_date").isNull());
    const auto hist = rows(club, "SELECT * FROM History");
    ASSERT_EQ(hist.size(), 1);
    EXPECT_EQ(hist.value(0, "trans_abbrdesc").toString(), "Swim Wear");
    const auto edits = rows(club, "SELECT * FROM TranEdit");
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.value(0, "trans_abbr").toString(), " ");
    EXPECT_EQ(edits.value(0, "debit_amount").toLongLong(), 120000);
    EXPECT_EQ(edits.value(0, "was_printed").toInt(), 1);

    // Groups and codes.
    EXPECT_EQ(one(club, "SELECT \"DESC\" FROM GroupCodes WHERE ABBR = 'A05' AND TYPE = 0").toString(), "Masters");
    // 500000 stands for 50.00. A rate with nothing to convert is stored as 0, as the next check
    // shows.
    EXPECT_EQ(one(club, "SELECT std_1 FROM GroupPayCodes WHERE group_abbr = 'G05'").toLongLong(), 500000);
    EXPECT_EQ(one(club, "SELECT std_3 FROM GroupPayCodes WHERE group_abbr = 'G05'").toLongLong(), 0);
    // A DOS group named like an existing group takes its code, whatever the case and blanks.
    EXPECT_EQ(one(club, "SELECT COUNT(*) FROM GroupCodes WHERE TYPE = 0 AND \"DESC\" LIKE '%gold%'").toInt(), 1);
    // The rate has to land under the existing group's code "G", with a blank subgroup, and not
    // under a code made for the DOS group.
    EXPECT_EQ(one(club, "SELECT std_1 FROM GroupPayCodes WHERE group_abbr = 'G' AND subgroup_abbr = ' '").toLongLong(),
              70000);
    EXPECT_EQ(one(club, "SELECT std_2 FROM SpecialPayCodes WHERE pay_code = 'SIB'").toLongLong(), 50000);
    EXPECT_EQ(one(club, "SELECT COUNT(*) FROM ItemCodes").toInt(), 1);
    EXPECT_EQ(one(club, "SELECT item_name FROM ItemCodes").toString(), "Cap");
    EXPECT_EQ(one(club, "SELECT COUNT(*) FROM Descriptions WHERE desc_name LIKE 'meet fees'").toInt(), 1);
    // Accented letters differing only in case are one description too.
    EXPECT_EQ(
        one(club, "SELECT group_concat(desc_name, '|') FROM Descriptions WHERE desc_name LIKE '%ber x'").toString(),
        "\u00dcber x");

    // Settings.
    const auto opt = rows(club, "SELECT * FROM OPTIONS");
    // Exactly one row: the conversion has to fill the row that prepareNewClub made sure of, not
    // add a second.
    ASSERT_EQ(opt.size(), 1);
    EXPECT_EQ(opt.value(0, "team_abbr").toString(), "SHRKS");
    EXPECT_EQ(opt.value(0, "invoice_addr3").toString(), "Springfield IL 62701");
    EXPECT_EQ(opt.value(0, "invoice_addr2").toString(), "Attn Treasurer");
    EXPECT_EQ(opt.value(0, "base_country").toString(), "USA");
    EXPECT_EQ(opt.value(0, "default_RegType").toString(), "USS");
    EXPECT_EQ(opt.value(0, "invoice_number").toInt(), 1);
    EXPECT_EQ(opt.value(0, "two_invoicepayto").toInt(), 1);
    const auto msg = rows(club, "SELECT * FROM InvoiceMsg");
    ASSERT_EQ(msg.size(), 1);
    EXPECT_EQ(msg.value(0, "msgline_1").toString(), "Thank you");
    // An unused message line holds a single blank, as an unused invoice code does further down.
    EXPECT_EQ(msg.value(0, "msgline_2").toString(), " ");
    const auto codes = rows(club, "SELECT * FROM InvoiceCodes ORDER BY row_no");
    ASSERT_EQ(codes.size(), 7);
    EXPECT_EQ(codes.value(1, "is_escrow").toInt(), 1);
    EXPECT_EQ(codes.value(0, "use_payck2").toInt(), 1);
    EXPECT_EQ(codes.value(1, "use_payck2").toInt(), 1);
    EXPECT_EQ(codes.value(2, "use_payck2").toInt(), 0);
    EXPECT_EQ(codes.value(6, "invoice_abbr").toString(), " ");
    const auto pools = rows(club, "SELECT pool_abbr, pool_name, pool_payck2 FROM PoolCodes ORDER BY pool_codeno");
    ASSERT_EQ(pools.size(), 2); // "X" is no facility, "x" is
    EXPECT_EQ(pools.value(0, "pool_name").toString(), "Main Pool");
    EXPECT_EQ(pools.value(0, "pool_payck2").toString(), "City");
    EXPECT_EQ(pools.value(1, "pool_abbr").toString(), "x");
}

TEST_F(DosConversion, CheckbookKeysAndTransferPair)
{
    const ConversionResult result = ConvertDatabase(fullRequest());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Asking for the request again gives the same path as the one just converted.
    db::Database club(fullRequest().newDatabasePath, db::OpenMode::Exclusive);
    const auto acc = rows(club, "SELECT * FROM ChkAccount ORDER BY acct_no");
    ASSERT_EQ(acc.size(), 2);
    // The keys are read from the new club and compared by variable below, so the test does not
    // depend on how accounts are numbered.
    const qlonglong checking = acc.value(0, "acct_no").toLongLong(), savings = acc.value(1, "acct_no").toLongLong();
    EXPECT_EQ(acc.value(0, "begin_balance").toLongLong(), 10000000);
    EXPECT_EQ(acc.value(1, "yes_include").toInt(), 0);
    EXPECT_EQ(db::dateFromText(acc.value(1, "begin_date").toString()), QDate(2026, 6, 1));

    // The two sides of the transfer are found by their descriptions, since each must be linked to
    // the key that the other one got in the new club.
    const qlonglong toSavings =
        one(club, "SELECT splittran_ptr FROM ChkTrans WHERE check_desc = 'To savings'").toLongLong();
    const qlonglong fromChecking =
        one(club, "SELECT splittran_ptr FROM ChkTrans WHERE check_desc = 'From checking'").toLongLong();
    EXPECT_EQ(one(club, "SELECT check_stat FROM ChkTrans WHERE check_desc = 'From checking'").toString(), " ");
    const auto out = rows(club, QString("SELECT * FROM ChkSplitTran WHERE splittran_ptr = %1").arg(toSavings));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.value(0, "acct_no").toLongLong(), checking);
    // A transfer holds the other account's number, negated, where a category would stand. The side
    // in checking therefore has -savings and the side in savings -checking, and each trans_link
    // names the other side's transaction.
    EXPECT_EQ(out.value(0, "cat_ptr").toLongLong(), -savings);
    EXPECT_EQ(out.value(0, "trans_link").toLongLong(), fromChecking);
    const auto in = rows(club, QString("SELECT * FROM ChkSplitTran WHERE splittran_ptr = %1").arg(fromChecking));
    ASSERT_EQ(in.size(), 1);
    EXPECT_EQ(in.value(0, "cat_ptr").toLongLong(), -checking);
    EXPECT_EQ(in.value(0, "trans_fer").toInt(), 1);
    EXPECT_EQ(in.value(0, "trans_link").toLongLong(), toSavings);

    // The category and subcategory are looked up by name, so that the checks below compare against
    // their new keys.
    const qlonglong rent = one(club, "SELECT cat_ptr FROM ChkCategories WHERE cat_desc = 'Pool Rent'").toLongLong();
    const qlonglong winter = one(club, "SELECT sub_ptr FROM ChkSubCategories WHERE sub_desc = 'Winter'").toLongLong();
    // Found by its amount: 500000 is 50.00, and only one split may have it.
    const auto split = rows(club, "SELECT * FROM ChkSplitTran WHERE split_amount = 500000");
    ASSERT_EQ(split.size(), 1);
    EXPECT_EQ(split.value(0, "cat_ptr").toLongLong(), rent);
    EXPECT_EQ(split.value(0, "sub_ptr").toLongLong(), winter);
    EXPECT_EQ(split.value(0, "trans_link").toLongLong(), 0); // names no converted transaction
    EXPECT_TRUE(result.notes.join(" ").contains("4000"));
    EXPECT_EQ(one(club, "SELECT COUNT(*) FROM ChkCategories").toInt(), 2); // number 0 is not converted
    // 12500000 is 1250.00. The month after it must be 0, so the amount is not carried over into
    // other months.
    EXPECT_EQ(one(club, "SELECT month_1 FROM ChkCategories WHERE cat_ptr = " + QString::number(rent)).toLongLong(),
              12500000);
    EXPECT_EQ(one(club, "SELECT month_2 FROM ChkCategories WHERE cat_ptr = " + QString::number(rent)).toLongLong(), 0);
    EXPECT_EQ(one(club, "SELECT yes_include FROM ChkCategories WHERE cat_desc = 'Dues In'").toInt(), 0);

    const auto mem = rows(club, "SELECT * FROM ChkMemorizedTran");
    ASSERT_EQ(mem.size(), 1);
    EXPECT_EQ(mem.value(0, "acct_no").toLongLong(), checking);
    EXPECT_EQ(mem.value(0, "cat_ptr1").toLongLong(), rent);
    EXPECT_EQ(mem.value(0, "sub_ptr1").toLongLong(), winter);
    // A memorized transaction marks a transfer in the same way, with the negated number of the
    // account.
    EXPECT_EQ(mem.value(0, "cat_ptr2").toLongLong(), -savings);
    EXPECT_EQ(mem.value(0, "split_amt3").toLongLong(), 0);

    const auto pay = rows(club, "SELECT * FROM ChkPayrollPercentages ORDER BY rowid");
    ASSERT_EQ(pay.size(), 2);
    EXPECT_EQ(pay.value(0, "cat_ptr").toLongLong(), rent);
    // Percentages use the scale of the amounts, so 76500 is 7.65.
    EXPECT_EQ(pay.value(0, "per_cent").toLongLong(), 76500);
    EXPECT_EQ(pay.value(1, "cat_ptr").toLongLong(), 0);
    EXPECT_EQ(one(club, "SELECT social_sec FROM ChkEmployeeList").toString(), "123-45-6789");
}

TEST_F(DosConversion, WithoutSettingsFilesTheNewDatabaseKeepsItsDefaults)
{
    // Both settings files go before the request is made. All the tables stay, so the conversion
    // itself must still succeed.
    QFile::remove(QDir(source).filePath("SWIMTEAM.MEM"));
    QFile::remove(QDir(source).filePath("POOLMEM.MEM"));
    const ConversionResult result = ConvertDatabase(fullRequest());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // The flag comes from the settings files: the full sample gives "T", and without the files it
    // stays empty.
    EXPECT_EQ(result.usaFlag, QString());
    db::Database club(fullRequest().newDatabasePath, db::OpenMode::Exclusive);
    // The facilities are not emptied when there is no file to fill them from.
    EXPECT_GT(one(club, "SELECT COUNT(*) FROM PoolCodes").toInt(), 0);
    // The invoice codes keep their defaults for the same reason as the facilities.
    EXPECT_GT(one(club, "SELECT COUNT(*) FROM InvoiceCodes").toInt(), 0);
}

TEST_F(DosConversion, AFailureAtAnyStepLeavesNothingBehind)
{
    // The failure is injected as a table is marked done: once after its import,
    // once after the step that converts it. One table stands for each step.
    struct Point
    {
        const char *table;
        int mark; // 1 after the import, 2 after the conversion
    };
    // Ten points, two after an import and eight after a conversion step. They share one temporary
    // folder, so a file left by one point would also be noticed at the next.
    const Point points[] = {{"FAMILY", 1},   {"CKPAY", 1},   {"GROUP", 2},   {"FAMILY", 2}, {"PAYRATE", 2},
                            {"CHARCODE", 2}, {"DESLIST", 2}, {"CKSCATS", 2}, {"CKACCT", 2}, {"CKEMP", 2}};
    for (const Point &p : points) {
        const QString failing = QString::fromLatin1(p.table);
        {
            ConversionObserver o;
            int seen = 0;
            o.markTable = [&](const QString &t, bool done) {
                // The counter rises only when the chosen table is reported done, because the tests
                // before it in the condition stop the evaluation otherwise. With mark 2 the first
                // report passes and the second one throws.
                if (done && t == failing && ++seen == p.mark)
                    throw DbError(dberr::DiskIo, "Injected failure");
            };
            const ConversionRequest r = fullRequest();
            // The exception leaves the observer in the middle of the conversion. It must come back
            // as a failed result with its text unchanged, and not escape to the caller.
            const ConversionResult result = ConvertDatabase(r, o);
            EXPECT_FALSE(result.ok) << failing.toStdString();
            EXPECT_FALSE(result.failedStep.isEmpty());
            EXPECT_EQ(result.message, "Injected failure");
            EXPECT_FALSE(QFileInfo::exists(r.newDatabasePath)) << failing.toStdString();
            EXPECT_FALSE(QFileInfo::exists(r.newDatabasePath + ".part")) << failing.toStdString();
            EXPECT_FALSE(QFileInfo::exists(QDir(r.stagingFolder).filePath(kStagingFileName)));
        }
    }
}

TEST_F(DosConversion, ABrokenTableIsNamedAndNothingIsMade)
{
    // Two broken tables, to show that the import goes on after the first and names both in one
    // run.
    fx::writeFile(QDir(source).filePath("PAYRATE.DBF"), "not a table");
    fx::writeFile(QDir(source).filePath("CKPAY.DBF"), "not a table either");
    ConversionResult result = ConvertDatabase(fullRequest());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedTables, QStringList({"PAYRATE", "CKPAY"}));
    EXPECT_TRUE(result.message.contains("PAYRATE.dbf")) << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fullRequest().newDatabasePath));

    // A broken vital table ends the import at once.
    fx::writeFile(QDir(source).filePath("SWIMMER.DBF"), "broken");
    result = ConvertDatabase(fullRequest());
    EXPECT_EQ(result.failedTables, QStringList({"SWIMMER"}));
    // SWIMMER is still broken here, but the missing file has to be what ends the run, named as the
    // failed step.
    QFile::remove(QDir(source).filePath("TRANS.DBF"));
    result = ConvertDatabase(fullRequest());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedStep, "TRANS.DBF");
}

// Each table's import is told as it starts; a table cut short is the
// import's error, and a cut FAMILY table ends the run with nothing made.
TEST_F(DosConversion, ACutTableIsAnImportErrorThatLeavesNothing)
{
    QStringList importing;
    ConversionObserver o;
    o.progress = Progress([&](const Progress::State &s) {
        // Progress can be reported more than once for a table, so a name is added only when it
        // differs from the last one. The stage text is compared exactly, blanks included.
        if (s.stage == QLatin1String("Importing Table  Please wait...") && !s.detail.isEmpty()
            && (importing.isEmpty() || importing.last() != s.detail))
            importing << s.detail;
        return true;
    });
    const ConversionRequest r = fullRequest();
    ASSERT_TRUE(ConvertDatabase(r, o).ok);
    // Equal lists mean that each requested table was announced once, and in the order of the
    // request.
    EXPECT_EQ(importing, r.tables);
    // The first run's club has to go, or the check further down would find it and blame the second
    // run.
    QFile::remove(r.newDatabasePath);

    const QString family = QDir(source).filePath("FAMILY.DBF");
    QFile file(family);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 40)); // the end mark and the end of the last family
    file.close();
    // Cleared so that only the tables of the second run are listed; FAMILY must be the only one,
    // with none tried after it.
    importing.clear();
    const ConversionResult result = ConvertDatabase(r, o);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(importing, QStringList({"FAMILY"}));
    EXPECT_EQ(result.failedTables, QStringList({"FAMILY"}));
    // The lines of the message are parted by carriage returns, and the text may go on after the
    // part compared here.
    EXPECT_TRUE(result.message.contains("FAMILY.DBF is not a readable dBase table: record 3 of its 3 records is cut "
                                        "short.\rFAMILY.dbf is corrupted.\rConversion cannot be completed."))
        << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(r.newDatabasePath));
    EXPECT_FALSE(QFileInfo::exists(r.newDatabasePath + ".part"));
    // Hidden files are listed too, so no staging file of any name may stay.
    EXPECT_TRUE(QDir(r.stagingFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A family's memo pointing into a memo file of hundreds of megabytes that
// holds no end mark (a sparse file) is refused at the longest memo the DOS
// program writes: the import names the memo and nothing is made, at once
// and within a few megabytes.
TEST_F(DosConversion, AMemoWithoutItsEndMarkIsRefusedInBoundedTimeAndMemory)
{
    fx::DbfTableData family;
    // A memo column holds no text, only the number of the block in the .DBT file where the text
    // starts; the "1" below points to the first block after the file's header.
    family.columns = {{"code_no", 'N', 6}, {"notes", 'M', 10}};
    family.rows = {{{"code_no", "101"}, {"notes", "1"}}};
    ASSERT_TRUE(fx::writeFile(QDir(source).filePath("FAMILY.DBF"), fx::dbfBytes(family)));
    QFile memo(QDir(source).filePath("FAMILY.DBT"));
    // 256 shifted by 20 bits is 256 MB. Growing the file without writing makes it read as zeros,
    // so a search for the end mark would run through all of it.
    ASSERT_TRUE(memo.open(QIODevice::WriteOnly) && memo.resize(qint64(256) << 20));
    memo.close();

    // Measuring starts after the files are made, so that only the conversion counts.
    const test::PeakMemory peak;
    ASSERT_TRUE(peak.ok());
    QElapsedTimer clock;
    clock.start();
    const ConversionResult result = ConvertDatabase(fullRequest());
    EXPECT_LT(clock.elapsed(), test::kAtOnceMs);
    // Far below the size of the memo file: reading the whole file into memory would go over this
    // limit.
    EXPECT_LT(peak.grownMb(), 50.0);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedTables, QStringList({"FAMILY"}));
    EXPECT_TRUE(result.message.startsWith(
        "FAMILY.DBF is not a readable dBase table: the memo of record 1 in FAMILY.DBT is longer than 64 KB, longer "
        "than any memo can be (its end mark is missing or the memo file is damaged).\rFAMILY.dbf is corrupted.\r"
        "Conversion cannot be completed."))
        << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fullRequest().newDatabasePath));
}

// A long list of descriptions lands each name once, whatever the case of its
// letters, at a cost that grows with the list, not with its square.
TEST_F(DosConversion, ALongDescriptionListLandsEachNameOnceInTimeThatGrowsWithIt)
{
    // Starts from the full sample and exchanges only the description list, so the other steps have
    // their usual data.
    fx::DosData data = fx::sampleDosData();
    auto &list = data.rows["DESLIST"];
    list.clear();
    const int names = 15000;
    // 15000 names and 5000 repeats make 20000 rows. A repeat uses i / 2, so its name is already in
    // the list: at i = 30 the capitals are those of name 15.
    for (int i = 0; i < names; ++i) {
        list.append({{"DescName", QStringLiteral("Meet fee %1 \u00fcber").arg(i)}});
        if (i % 3 == 0) // the same name again, in capitals
            list.append({{"DescName", QStringLiteral("MEET FEE %1 \u00dcBER").arg(i / 2)}});
    }
    // The folder is emptied first, so the new one holds nothing but what is written now.
    QDir(source).removeRecursively();
    ASSERT_TRUE(fx::writeDosFolder(source, data));

    QElapsedTimer clock;
    clock.start();
    const ConversionResult result = ConvertDatabase(fullRequest());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Comparing each name with all earlier ones would take over a hundred million comparisons for
    // this list; the limit is there to notice such a search.
    EXPECT_LT(clock.elapsed(), 5000);
    db::Database club(fullRequest().newDatabasePath, db::OpenMode::Exclusive);
    // LIKE ignores the case of these letters. The blank before the percent sign keeps a name such
    // as "Meet fees" out of the count.
    EXPECT_EQ(one(club, "SELECT COUNT(*) FROM Descriptions WHERE desc_name LIKE 'meet fee %'").toInt(), names);
    // Folding the case must not reduce the number of different names, or two descriptions would
    // differ in case alone. This covers the whole table, including names that were there before
    // the import.
    EXPECT_EQ(one(club, "SELECT COUNT(DISTINCT foldcase(desc_name)) FROM Descriptions").toInt(),
              one(club, "SELECT COUNT(*) FROM Descriptions").toInt());
    // The blank after 10 keeps out 100 and the like. The capitals for 10 come later, at i = 21, so
    // it is the spelling met first that must stay.
    EXPECT_EQ(one(club, "SELECT desc_name FROM Descriptions WHERE desc_name LIKE 'meet fee 10 %'").toString(),
              QStringLiteral("Meet fee 10 \u00fcber"));
}

// The club a conversion makes where no other club gives it a mode is its
// owner's alone, under the usual umask as under any.
TEST_F(DosConversion, TheNewClubIsPrivateUnderTheUsualUmask)
{
    // This umask alone would leave a new file readable by everyone, so the narrower mode has to
    // come from the conversion. The old umask is put back before the first check that can leave
    // the test.
    const mode_t umaskBefore = ::umask(022);
    const ConversionResult result = ConvertDatabase(fullRequest());
    ::umask(umaskBefore);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Qt's User flags repeat the rights of whoever runs the program. They are masked out, so that
    // only owner, group and others are compared.
    const QFileDevice::Permissions forThisUser = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFile::permissions(fullRequest().newDatabasePath) & ~forThisUser,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DosConversion, CheckbookOnlyReplacesTheCheckbookOrNothing)
{
    const QString clubPath = dir.file("Open.zdb");
    std::unique_ptr<db::Database> club;
    ASSERT_TRUE(CreateNewDataDatabase(clubPath, club));
    // A row that is not in the DOS data shows later whether the old checkbook is still there or
    // has been replaced.
    club->execute("INSERT INTO ChkEmployeeList (employee_name, social_sec, yes_include) VALUES ('Old Coach', '', 1)");
    const int accountsBefore = one(*club, "SELECT COUNT(*) FROM ChkAccount").toInt();
    const int familiesBefore = one(*club, "SELECT COUNT(*) FROM Family").toInt();

    ConversionRequest r;
    r.sourceFolder = source;
    r.tables = DosTablesIn(source, true);
    r.checkbookOnly = true;
    // The conversion works in the club that is already open. The test keeps ownership and goes on
    // reading through the same handle afterwards.
    r.openClub = club.get();
    r.stagingFolder = dir.file("work");
    ConversionObserver failing;
    failing.markTable = [](const QString &t, bool done) {
        // There is no counter here, so the failure comes the first time that CKEMP is reported
        // done.
        if (done && t == "CKEMP")
            throw DbError(dberr::DiskIo, "Injected failure");
    };
    ConversionResult result = ConvertDatabase(r, failing);
    EXPECT_FALSE(result.ok);
    // After the failure the old accounts and the marker row must both be there, so the checkbook
    // is not left half replaced.
    EXPECT_EQ(one(*club, "SELECT COUNT(*) FROM ChkAccount").toInt(), accountsBefore);
    EXPECT_EQ(one(*club, "SELECT employee_name FROM ChkEmployeeList").toString(), "Old Coach");

    // The same request is used again, now without the failing observer: a failed run must not
    // stand in the way of the next one.
    result = ConvertDatabase(r);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(one(*club, "SELECT COUNT(*) FROM ChkAccount").toInt(), 2);
    EXPECT_EQ(one(*club, "SELECT employee_name FROM ChkEmployeeList").toString(), "Coach Carter");
    EXPECT_EQ(one(*club, "SELECT COUNT(*) FROM Family").toInt(), familiesBefore); // nothing else touched
}

TEST_F(DosConversion, CancelLeavesNothingBehind)
{
    ConversionObserver o;
    int asked = 0;
    // The first two reports let the run go on; the third returns false and cancels it.
    o.progress = Progress([&](const Progress::State &) { return ++asked < 3; });
    const ConversionResult result = ConvertDatabase(fullRequest(), o);
    EXPECT_FALSE(result.ok);
    // Cancelling has a flag of its own, so that a caller can tell it from an error.
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(QFileInfo::exists(fullRequest().newDatabasePath));
}

// The conversion that the kill test runs in a child process (a fresh run of
// this program), staging in a work folder as the window does: skipped unless
// the parent names its folders.
TEST(ConversionChild, RunsTheConversionNamedByTheParent)
{
    // The parent passes the source folder and the target path, parted by a line break. Without the
    // variable the split gives one empty piece, so the size is 1 and the test is skipped in an
    // ordinary run.
    const QStringList args = qEnvironmentVariable("ZT_CONVERSION_CHILD").split(QLatin1Char('\n'));
    if (args.size() != 2)
        GTEST_SKIP() << "run by the kill test only";
    // Lives until the end of the test, so a finished child removes it, while a killed one leaves
    // it for the next run's sweep.
    const WorkFolder staging(QStringLiteral("ZTTemp"));
    ConversionRequest r;
    r.sourceFolder = args[0];
    r.tables = DosTablesIn(r.sourceFolder, false);
    r.newDatabasePath = args[1];
    r.stagingFolder = staging.path();
    r.prepareNewClub = [](db::Database &club) { settings::EnsureSystemOptionsRow(club); };
    const ConversionResult result = ConvertDatabase(r);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
}

// A conversion killed at any moment leaves, after the next run, nothing of
// itself: no unfinished club beside the target, no staging database in the
// work folders. ZT_LONG_TESTS=1 runs many more trials.
TEST_F(DosConversion, AKilledConversionLeavesNothingAfterTheNextRun)
{
    const QString cache = dir.file("cache");
    // The members are set before the constructor's body runs, so the old value is read before it
    // is replaced. The child processes inherit the new one and make their work folders under this
    // test's own cache.
    struct CacheHome
    {
        QByteArray old = qgetenv("XDG_CACHE_HOME");
        bool wasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        explicit CacheHome(const QString &path) { qputenv("XDG_CACHE_HOME", QFile::encodeName(path)); }
        ~CacheHome() { wasSet ? void(qputenv("XDG_CACHE_HOME", old)) : void(qunsetenv("XDG_CACHE_HOME")); }
    } cacheHome(cache);
    // A folder of its own for the target, so that a plain listing shows only what conversions put
    // there.
    const QString data = dir.file("data");
    QDir().mkpath(data);
    const QString target = QDir(data).filePath("Sharks.zdb");
    const auto startChild = [&](QProcess &child) {
        // Starts from the present environment, which already holds the moved cache folder, and
        // adds the two paths for the child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZT_CONVERSION_CHILD"), source + QLatin1Char('\n') + target);
        child.setProcessEnvironment(env);
        // Starts this same test program again, with a filter that lets only the child's test run.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ConversionChild.RunsTheConversionNamedByTheParent")});
        return child.waitForStarted();
    };
    // Removes a finished club and its lock file, both of which a child may rightly leave; anything
    // else in the folder is a remnant.
    const auto removeTarget = [&] {
        for (const char *suffix : {"", ".lck"})
            QFile::remove(target + QLatin1String(suffix));
    };
    QElapsedTimer timer;
    timer.start();
    {
        // One undisturbed run first: it shows that the child works at all, and how long it takes.
        QProcess timed;
        ASSERT_TRUE(startChild(timed));
        ASSERT_TRUE(timed.waitForFinished(60000));
        ASSERT_EQ(timed.exitCode(), 0) << timed.readAllStandardOutput().toStdString();
    }
    // A fifth is added, so that the random kills are spread over the whole run and a little past
    // its end: 500 ms gives 601. The 1 keeps the bound above zero.
    const int spanMs = int(timer.elapsed() * 12 / 10) + 1;
    // A skipped test also ends with exit code 0, so only the finished club proves that the child
    // really converted.
    ASSERT_TRUE(QFileInfo::exists(target));
    removeTarget();

    const int trials = qEnvironmentVariableIsSet("ZT_LONG_TESTS") ? 300 : 12;
    int leftBehind = 0;
    for (int t = 0; t < trials; ++t) {
        QProcess child;
        ASSERT_TRUE(startChild(child));
        // Waits a random time below the measured span. The result is ignored on purpose: a child
        // that has already finished is as good a case as one that is still at work.
        child.waitForFinished(int(QRandomGenerator::global()->bounded(spanMs)));
        child.kill();
        // The child has to be gone before the folder is cleaned and counted, or it could still be
        // writing there.
        child.waitForFinished(10000);
        removeTarget();
        // Counted for the message of the final check only. A file that stays through several
        // trials is counted in each of them.
        leftBehind += int(QDir(data).entryList(QDir::Files | QDir::Hidden).size());
    }
    // The next run, as the window makes it.
    {
        // Making this folder runs the sweep over the killed runs' work folders, while remnants
        // beside the target are left for the conversion to clear.
        const WorkFolder staging(QStringLiteral("ZTTemp"));
        ConversionRequest r = fullRequest();
        r.newDatabasePath = target;
        r.stagingFolder = staging.path();
        const ConversionResult result = ConvertDatabase(r);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
    }
    // Checked after the block, when the club is closed and the staging folder has ended, so a lock
    // file would count as a remnant too.
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList({"Sharks.zdb"}))
        << leftBehind << " files left by " << trials << " killed runs";
    QStringList workFolders;
    // Searches all levels, because the program's own folder lies somewhere below the cache root.
    // The pattern catches the work folders as well as the lock files named after them.
    QDirIterator it(cache, {"ZTTemp-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        workFolders << it.next();
    EXPECT_TRUE(workFolders.isEmpty()) << workFolders.join(' ').toStdString();
}
