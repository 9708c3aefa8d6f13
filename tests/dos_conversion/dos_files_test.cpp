// The readers of the DOS program's files: dBase tables and memory-variable files.
#include "dos_conversion/dbase_table.h"
#include "dos_conversion/mem_file.h"
#include "dos_conversion/staging.h"
#include "fixtures/dos/dos_fixture.h"
#include "platform/db/db_error.h"
#include "support/special_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::dos;
namespace fx = zt::test::dos;

namespace {

// Calls next until it returns false and copies each row out, since v is filled anew by every call.
// An error thrown by next passes through to the caller, which the tests on damaged files rely on.
QList<QVariantList> readAll(DbfTable &t)
{
    QList<QVariantList> rows;
    QVariantList v;
    while (t.next(v))
        rows.append(v);
    return rows;
}

} // namespace

TEST(DbaseTable, ReadsEachFieldKindWithBlanksAsNull)
{
    test::TempDir dir;
    fx::DbfTableData t;
    t.columns = {{"NAME", 'C', 8}, {"AMOUNT", 'N', 10, 2}, {"RATE", 'F', 6, 3}, {"BORN", 'D', 8}, {"OK", 'L', 1}};
    // The third row leaves RATE out and the last gives NAME alone. A column without a value here
    // reads as Null later, just like one given as blank text.
    t.rows = {
        {{"NAME", "Smith"}, {"AMOUNT", "2500.10"}, {"RATE", "-1.5"}, {"BORN", "19991231"}, {"OK", "T"}},
        {{"NAME", ""}, {"AMOUNT", ""}, {"RATE", ""}, {"BORN", ""}, {"OK", "?"}},
        {{"NAME", "  lead"}, {"AMOUNT", "0"}, {"BORN", "19990231"}, {"OK", "n"}},
        {{"NAME", "Gone"}},
    };
    // Row numbers here count from 0, so 3 is the row "Gone" and the three rows before it remain.
    t.deleted = {3};
    ASSERT_TRUE(fx::writeFile(dir.file("T.DBF"), fx::dbfBytes(t)));

    DbfTable table(dir.file("T.DBF"));
    ASSERT_EQ(table.fields().size(), 5);
    // The lookup ignores case, so "amount" finds AMOUNT at index 1. An unknown name gives -1 and
    // no error.
    EXPECT_EQ(table.fieldIndex("amount"), 1);
    EXPECT_EQ(table.fieldIndex("nothing"), -1);
    const auto rows = readAll(table);
    ASSERT_EQ(rows.size(), 3); // the deleted row is skipped
    EXPECT_EQ(rows[0][0], QVariant(QStringLiteral("Smith")));
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 2500.10);
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), -1.5);
    EXPECT_EQ(rows[0][3].toDate(), QDate(1999, 12, 31));
    // Logical fields come out as the text Y or N, not as a bool: T gives Y, the lower-case n
    // further down gives N, and a question mark gives Null.
    EXPECT_EQ(rows[0][4], QVariant(QStringLiteral("Y")));
    for (const QVariant &v : rows[1])
        EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
    EXPECT_EQ(rows[2][0], QVariant(QStringLiteral("  lead"))); // leading blanks stay
    EXPECT_DOUBLE_EQ(rows[2][1].toDouble(), 0.0);
    EXPECT_TRUE(rows[2][3].isNull()); // no 31 February
    EXPECT_EQ(rows[2][4], QVariant(QStringLiteral("N")));
}

TEST(DbaseTable, ReadsDatesOfEveryForm)
{
    struct Case
    {
        const char *text;
        QDate date; // invalid: read as Null
    };
    // Eight digits must form a real calendar day, or the value is Null and the row is still read.
    // 2000 divides by 400 and has a 29 February; 1900 divides by 100 but not by 400 and has none.
    // The year is taken as written, so 0099 is the year 99 and not 1999, and year 0 is no date.
    // Blanks are not taken for zeros.
    const Case cases[] = {
        {"20240105", QDate(2024, 1, 5)},
        {"20240229", QDate(2024, 2, 29)}, // leap day
        {"20000229", QDate(2000, 2, 29)},
        {"20230229", QDate()}, // no leap year
        {"19000229", QDate()},
        {"20241301", QDate()},
        {"20240100", QDate()},
        {"20240431", QDate()},
        {"00990101", QDate(99, 1, 1)},
        {"00000101", QDate()},
        {"", QDate()},
        {"2024 1 5", QDate()}, // two-digit fields padded with blanks
        {"2024 105", QDate()},
        {" 2024010", QDate()},
        {"2024010", QDate()},
        {"2024-1-5", QDate()},
        {"19991231", QDate(1999, 12, 31)},
        {"abcdefgh", QDate()},
    };
    test::TempDir dir;
    fx::DbfTableData t;
    t.columns = {{"DAY", 'D', 8}};
    // One row is written per case and in the same order, so the row index below is also the case
    // index.
    for (const Case &c : cases)
        t.rows.append({{"DAY", QString::fromLatin1(c.text)}});
    ASSERT_TRUE(fx::writeFile(dir.file("T.DBF"), fx::dbfBytes(t)));
    DbfTable table(dir.file("T.DBF"));
    const auto rows = readAll(table);
    // This has to stop the test on a mismatch, because the loop indexes rows by case number.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        if (cases[i].date.isValid()) {
            // toDate would also turn a text such as "2024-01-05" into a date, so the type is
            // checked first.
            EXPECT_EQ(rows[i][0].typeId(), QMetaType::QDate);
            EXPECT_EQ(rows[i][0].toDate(), cases[i].date);
        } else {
            EXPECT_TRUE(rows[i][0].isNull()) << rows[i][0].toString().toStdString();
        }
    }
}

// What lands in the staging table for each kind of field and value.
TEST(StagingTables, HoldEachFieldAsTheTableReadsIt)
{
    test::TempDir dir;
    fx::DbfTableData t;
    // The umlaut in the third row needs a DOS code page. "  Müller" is eight characters and fills
    // NAME to its full width.
    t.page = CodePage::Cp850;
    t.columns = {{"NAME", 'C', 8}, {"AMOUNT", 'N', 8, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}};
    t.rows = {
        {{"NAME", "Smith"}, {"AMOUNT", "12.50"}, {"DAY", "20240229"}, {"OK", "T"}},
        {{"NAME", ""}, {"AMOUNT", ""}, {"DAY", ""}, {"OK", "?"}},
        {{"NAME", "  Müller"}, {"AMOUNT", "-3"}, {"DAY", "20230229"}, {"OK", "f"}},
        {{"NAME", "a\tb"}, {"AMOUNT", "1e2"}, {"DAY", "2024 1 5"}},
        {{"NAME", "x"}, {"AMOUNT", "12x"}, {"DAY", "01000101"}},
    };
    QByteArray bytes = fx::dbfBytes(t);
    // A character field padded with zero bytes, and one with a zero byte inside.
    const int header = 32 + 32 * 4 + 1, record = 1 + 8 + 8 + 8 + 1;
    // The header takes 32 bytes, 32 for each of the four fields and one closing byte, 161 in all;
    // a record is a deletion flag and 25 bytes of fields, 26 in all. The fifth row's NAME thus
    // starts at 161 + 4 * 26 + 1 = 266. Eight bytes replace eight, which keeps all later offsets
    // valid, and the explicit length is needed because a plain literal would end at its first zero
    // byte.
    bytes.replace(header + 4 * record + 1, 8, QByteArray("x\0\0\0\0\0\0\0", 8));
    bytes.replace(header + 3 * record + 1, 8, QByteArray("a\0b     ", 8));
    ASSERT_TRUE(fx::writeFile(dir.file("T.DBF"), bytes));

    StagingDatabase staging(dir.file("staging.db"));
    // The table is asked for in lower case and still found as T.DBF. The result is the number of
    // rows imported.
    EXPECT_EQ(staging.importTable(dir.path(), "t"), 5);
    // quote() shows how SQLite stores a value: text in quotes, numbers bare and a missing value as
    // NULL, so an empty text could not pass for Null. Sorting by rowid gives the rows in file
    // order.
    const db::ResultSet r =
        staging.db().select("SELECT quote(NAME), quote(AMOUNT), quote(DAY), quote(OK) FROM T ORDER BY rowid");
    // Numbers are stored as reals, so "-3" becomes -3.0 and "1e2" becomes 100.0, while "12x" is no
    // number and becomes NULL. Dates gain a midnight time. The year 100 in the last row is the
    // earliest that the staging table takes; the next test has the year 99 refused.
    const QStringList expected[] = {
        {"'Smith'", "12.5", "'2024-02-29 00:00:00'", "'Y'"},
        {"NULL", "NULL", "NULL", "NULL"},
        {"'  Müller'", "-3.0", "NULL", "'N'"},
        {"'a'", "100.0", "NULL", "NULL"}, // quote() stops at the zero byte
        {"'x'", "NULL", "'0100-01-01 00:00:00'", "NULL"},
    };
    ASSERT_EQ(r.size(), 5);
    for (int row = 0; row < 5; ++row)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(r.rows[row][c].toString(), expected[row][c]) << row << "," << c;
    // The full bytes show what quote() hides: 61 00 62 is the letter a, the zero byte and the
    // letter b. An inner zero byte is kept, while the five padding blanks after it are cut.
    EXPECT_EQ(staging.db().scalar("SELECT hex(NAME) FROM T WHERE rowid = 4").toString(), "610062");
    staging.discard();
}

TEST(StagingTables, RefuseDatesBeforeTheYear100)
{
    test::TempDir dir;
    fx::DbfTableData t;
    t.columns = {{"DAY", 'D', 8}};
    // The good row comes first, so the import has already met a valid row when it reaches the year
    // 99. DbfTable itself reads that date; it is the staging import that refuses it.
    t.rows = {{{"DAY", "20240105"}}, {{"DAY", "00990101"}}};
    ASSERT_TRUE(fx::writeFile(dir.file("T.DBF"), fx::dbfBytes(t)));
    StagingDatabase staging(dir.file("staging.db"));
    EXPECT_THROW(staging.importTable(dir.path(), "T"), DbError);
    EXPECT_FALSE(staging.hasTable("T")); // dropped again
    staging.discard();
}

TEST(DbaseTable, DecodesTheDosCodePages)
{
    test::TempDir dir;
    fx::DbfTableData t;
    t.columns = {{"NAME", 'C', 12}};
    t.rows = {{{"NAME", QStringLiteral("Müller ½ Ñ")}}};
    ASSERT_TRUE(fx::writeFile(dir.file("A.DBF"), fx::dbfBytes(t)));
    // From here the same table description is written again under another page, so B.DBF differs
    // from A.DBF in both page and text.
    t.page = CodePage::Cp850;
    t.rows = {{{"NAME", QStringLiteral("Ø Á ©")}}};
    ASSERT_TRUE(fx::writeFile(dir.file("B.DBF"), fx::dbfBytes(t)));
    // The byte 0x81 is u-umlaut in both pages; 0x9D is a yen sign in 437 and O-slash in 850.
    EXPECT_EQ(decodeDosText("\x81\x9D", CodePage::Cp437), QStringLiteral("ü¥"));
    EXPECT_EQ(decodeDosText("\x81\x9D", CodePage::Cp850), QStringLiteral("üØ"));

    DbfTable a(dir.file("A.DBF"));
    // value(0) gives an empty default where there is no row, so a failed read fails the comparison
    // instead of indexing past the end.
    EXPECT_EQ(readAll(a).value(0).value(0).toString(), QStringLiteral("Müller ½ Ñ"));
    DbfTable b(dir.file("B.DBF"));
    // The reader is given nothing but the path, so it has to learn the code page from the file
    // itself.
    EXPECT_EQ(b.codePage(), CodePage::Cp850);
    EXPECT_EQ(readAll(b).value(0).value(0).toString(), QStringLiteral("Ø Á ©"));
}

TEST(DbaseTable, ReadsMemoTextFromTheDbtBesideIt)
{
    test::TempDir dir;
    fx::DbfTableData t;
    t.columns = {{"NOTE", 'M', 10}};
    // The memo field holds a block number as text. Blocks are 512 bytes long, so block 1 starts at
    // offset 512, right behind the zero-filled first block written below. A blank pointer means no
    // memo and reads as Null.
    t.rows = {{{"NOTE", "1"}}, {{"NOTE", ""}}};
    ASSERT_TRUE(fx::writeFile(dir.file("M.DBF"), fx::dbfBytes(t)));
    QByteArray dbt(512, '\0');
    // The two 0x1A bytes mark the end of the memo and must not show up in its text.
    dbt += "Allergic to bees\x1A\x1A";
    // The memo file is named in lower case while the table is in capitals, so the reader has to
    // find it without regard to case.
    ASSERT_TRUE(fx::writeFile(dir.file("m.dbt"), dbt));
    DbfTable table(dir.file("M.DBF"));
    const auto rows = readAll(table);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Allergic to bees"));
    EXPECT_TRUE(rows[1][0].isNull());
}

TEST(DbaseTable, RefusesFilesThatAreNoTables)
{
    test::TempDir dir;
    // A missing file gives FileError, while a file that exists but is no table gives a DbError
    // with NotADatabase.
    EXPECT_THROW(DbfTable(dir.file("NONE.DBF")), FileError);
    // Twenty bytes cannot hold the 32-byte header, although a first byte of 3 is what a dBase III
    // table starts with. The letter below is 47 bytes, long enough for a header, so its content
    // has to give it away.
    fx::writeFile(dir.file("SHORT.DBF"), QByteArray(20, '\3'));
    fx::writeFile(dir.file("TEXT.DBF"), QByteArray("This is a letter, not a table at all, honestly."));
    for (const char *name : {"SHORT.DBF", "TEXT.DBF"}) {
        try {
            // No row is read here: the constructor alone has to refuse the file.
            DbfTable t(dir.file(name));
            ADD_FAILURE() << name;
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), dberr::NotADatabase) << name;
            EXPECT_TRUE(e.description().contains(QLatin1String(name))) << name;
        }
    }
}

// A damaged table is refused, naming the file, however far it can be read:
// its rows past the damage would otherwise be lost without a word.
TEST(DbaseTable, RefusesDamagedTablesAndMemos)
{
    test::TempDir dir;
    fx::DbfTableData t;
    t.columns = {{"N", 'C', 4}, {"NOTE", 'M', 10}};
    t.rows = {{{"N", "1"}, {"NOTE", "1"}}, {{"N", "2"}}, {{"N", "3"}}};
    const QByteArray whole = fx::dbfBytes(t);
    const qsizetype recordSize = 1 + 4 + 10;
    QByteArray memo(512, '\0');
    memo += "Allergic to bees\x1A\x1A";

    // Record 2's memo pointer replaced: the field starts after the flag and N.
    auto withPointer = [&](const QByteArray &pointer) {
        QByteArray b = whole;
        // Counted back from the end: one byte of end mark, then records 3 and 2 of 15 bytes each,
        // then forward over the flag and the four bytes of N. With a 97-byte header the file has
        // 143 bytes, so this gives 143 - 1 - 30 + 5 = 117, and record 2 does start at 97 + 15 =
        // 112.
        const qsizetype at = whole.size() - 1 - 2 * recordSize + 1 + 4;
        b.replace(at, 10, pointer.rightJustified(10, ' '));
        return b;
    };
    QByteArray moreCounted = whole;
    // Byte 4 is the lowest byte of the header's record count, which is stored low byte first, so
    // setting it changes the count from 3 to 4.
    moreCounted[4] = 4; // four records counted, three in the file
    struct Case
    {
        const char *name;
        QByteArray table;
        bool withMemoFile;
        // A part of the error text that tells this kind of damage from the others, so a refusal
        // for the wrong reason fails.
        const char *why;
    };
    // The first cut drops the end mark and six bytes, leaving 9 of record 3's 15 bytes. The
    // misplaced end mark stands where record 3's flag belongs, and blanks bring the file back to
    // its full 143 bytes, so its size reveals nothing. The memo file has 512 + 16 + 2 = 530 bytes,
    // so block 2, at offset 1024, lies past its end. "1x" must not pass as block 1.
    const Case cases[] = {
        {"cut in the last record", whole.left(whole.size() - 1 - 6), true, "record 3 of its 3 records is cut short"},
        {"records counted beyond the file", moreCounted, true, "counts 4 records, but the file holds only 3"},
        {"end mark before the last record",
         whole.left(whole.size() - 1 - recordSize) + "\x1A" + QByteArray(recordSize, ' '), true,
         "ends at record 3 of its 3 records"},
        {"memo block beyond the memo file", withPointer("2"), true, "memo of record 2 lies beyond the end"},
        {"memo block number that overflows", withPointer("36028797018963967"), true, "lies beyond the end"},
        {"memo pointer that is no number", withPointer("1x"), true, "memo of record 2 points nowhere"},
        {"memo file missing", whole, false, "memo file (.dbt) is missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case; otherwise a memo file left by an earlier case would
        // be found in the case that needs it missing.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        ASSERT_TRUE(fx::writeFile(dir.file("FAMILY.DBF"), c.table));
        if (c.withMemoFile) {
            ASSERT_TRUE(fx::writeFile(dir.file("FAMILY.DBT"), memo));
        }
        try {
            DbfTable table(dir.file("FAMILY.DBF"));
            // Opening and reading share one try block, because damage may be noticed at either
            // point and both count as a refusal.
            readAll(table);
            ADD_FAILURE() << "read as a sound table";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), dberr::NotADatabase);
            EXPECT_TRUE(e.description().contains(QLatin1String("FAMILY.DBF"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QLatin1String(c.why))) << e.description().toStdString();
        }
    }
    // The same table whole, with its memo file, reads every row.
    ASSERT_TRUE(fx::writeFile(dir.file("FAMILY.DBF"), whole));
    // The last case ran without a memo file and its folder was emptied before, so the memo has to
    // be written again.
    ASSERT_TRUE(fx::writeFile(dir.file("FAMILY.DBT"), memo));
    DbfTable sound(dir.file("FAMILY.DBF"));
    const auto rows = readAll(sound);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Allergic to bees"));
}

// A memo ends at its end mark or at the end of its file; one longer than any
// the DOS program writes is refused, naming its table and memo file.
TEST(DbaseTable, MemosEndAtTheLongestTheDosProgramWrites)
{
    test::TempDir dir;
    fx::DbfTableData t;
    t.columns = {{"NOTE", 'M', 10}};
    t.rows = {{{"NOTE", "1"}}};
    ASSERT_TRUE(fx::writeFile(dir.file("FAMILY.DBF"), fx::dbfBytes(t)));
    const QByteArray header(512, '\0');
    // The limit is tried from both sides: exactly kMaxMemoBytes is read, one byte more is refused
    // even with its end mark. Without an end mark the end of the file closes a memo, which is fine
    // for 5000 bytes but not for four times the limit.
    const struct
    {
        const char *name;
        QByteArray memo;
        qsizetype read; // -1: refused
    } cases[] = {
        {"the longest memo, with its end mark", QByteArray(kMaxMemoBytes, 'a') + "\x1A\x1A", kMaxMemoBytes},
        {"a memo cut off by the end of its file", QByteArray(5000, 'b'), 5000},
        {"one byte longer, with its end mark", QByteArray(kMaxMemoBytes + 1, 'c') + "\x1A", -1},
        {"no end mark in a large memo file", QByteArray(4 * kMaxMemoBytes, 'd'), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fx::writeFile(dir.file("FAMILY.DBT"), header + c.memo));
        try {
            DbfTable table(dir.file("FAMILY.DBF"));
            const auto rows = readAll(table);
            ASSERT_EQ(rows.size(), 1);
            // A size is never -1, so a memo that should have been refused but was read fails here.
            EXPECT_EQ(rows[0][0].toString().size(), c.read);
        } catch (const DbError &e) {
            EXPECT_EQ(c.read, -1) << e.description().toStdString();
            EXPECT_EQ(e.number(), dberr::NotADatabase);
            // The whole message is compared, so any change to its wording, or to the limit it
            // quotes as 64 KB, has to be made here too.
            EXPECT_EQ(e.description(),
                      "FAMILY.DBF is not a readable dBase table: the memo of record 1 in FAMILY.DBT is longer than 64 "
                      "KB, longer than any memo can be (its end mark is missing or the memo file is damaged).");
        }
    }
}

// A table or memo file under a name that is no regular file is refused
// without waiting on it.
TEST(DbaseTable, RefusesNamesThatAreNoFiles)
{
    test::TempDir dir;
    fx::DbfTableData t;
    t.columns = {{"NOTE", 'M', 10}};
    t.rows = {{{"NOTE", "1"}}};
    for (const test::Special kind : test::kSpecials) {
        SCOPED_TRACE(test::specialName(kind));
        const QDir folder(dir.file(QString::number(int(kind))));
        // In "table" the table's own name is the special file; in "memo" the table is sound and
        // just its memo name is special.
        ASSERT_TRUE(folder.mkpath("table") && folder.mkpath("memo"));
        ASSERT_TRUE(test::makeSpecial(kind, folder.filePath("table/FAMILY.DBF")));
        ASSERT_TRUE(fx::writeFile(folder.filePath("memo/FAMILY.DBF"), fx::dbfBytes(t)));
        ASSERT_TRUE(test::makeSpecial(kind, folder.filePath("memo/FAMILY.DBT")));
        for (const char *which : {"table", "memo"}) {
            SCOPED_TRACE(which);
            // Opening a pipe that nobody writes to can block, so the time taken is checked as well
            // as the refusal. The clock covers opening and reading together.
            QElapsedTimer clock;
            clock.start();
            try {
                DbfTable table(folder.filePath(QLatin1String(which) + "/FAMILY.DBF"));
                readAll(table);
                ADD_FAILURE() << "read as a table";
            } catch (const DbError &e) {
                EXPECT_EQ(e.number(), dberr::NotADatabase);
                EXPECT_TRUE(e.description().startsWith("FAMILY.DBF is not a readable dBase table: "));
                // A memo name that is no file is not taken for the memo
                // file at all (a pipe, a folder), or refused as it opens.
                const bool memo = QLatin1String(which) == QLatin1String("memo");
                EXPECT_TRUE(e.description().contains(memo ? "FAMILY.DBT is not a file" : "FAMILY.DBF is not a file")
                            || (memo && e.description().contains("its memo file (.dbt) is missing")))
                    << e.description().toStdString();
            }
            EXPECT_LT(clock.elapsed(), test::kAtOnceMs);
        }
    }
}

TEST(MemFile, ValuesByExactName)
{
    MemFile mem;
    mem.parse(fx::memBytes({
        {"MEMD1LONG", 'C', "Longer name first"},
        {"MEMD1", 'C', "Dues"},
        {"MEMUSA", 'L', "T"},
        {"MEMUSS", 'L', "F"},
        {"MEMNUM", 'N', "12.5"},
        {"MEMTMNAME", 'C', "Sharks MEMUSA"},
        {"MEMEMPTY", 'C', ""},
    }));
    ASSERT_TRUE(mem.isLoaded());
    // An undecoded number, an empty text and a missing name all give an empty string, so value
    // alone cannot tell them apart.
    struct Case
    {
        const char *name;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        {"MEMD1", "Dues"},          // the longer name before it is not taken for it
        {"MEMD1LONG", "Longer name first"},
        {"MEMUSA", "T"},            // logical
        {"MEMUSS", "F"},
        {"MEMNUM", ""},             // numbers are not decoded
        {"MEMTMNAME", "Sharks MEMUSA"}, // the closing zero byte is cut
        {"MEMEMPTY", ""},
        {"memd1", ""},              // names are matched exactly
        {"MEMNONE", ""},            // missing
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(mem.value(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
    // A name that only occurs inside another value is not found there.
    MemFile inside;
    inside.parse(fx::memBytes({{"MEMA", 'C', "MEMB and more"}}));
    EXPECT_EQ(inside.value("MEMB"), QString());
}

TEST(MemFile, ReadsTheFileWhateverTheCaseOfItsName)
{
    test::TempDir dir;
    fx::writeFile(dir.file("SwimTeam.mem"), fx::memBytes({{"MEMEXABR", 'C', "SHRK"}}));
    MemFile mem;
    // The name is given without its extension and in lower case, yet SwimTeam.mem is found.
    ASSERT_TRUE(mem.read(dir.path(), "swimteam"));
    EXPECT_EQ(mem.value("MEMEXABR"), QStringLiteral("SHRK"));
    EXPECT_FALSE(mem.read(dir.path(), "poolmem"));
    // A failed read does not leave the object looking loaded from the successful read before it.
    EXPECT_FALSE(mem.isLoaded());
    // A file cut inside an entry keeps the entries before it.
    QByteArray bytes = fx::memBytes({{"MEMA", 'C', "one"}, {"MEMB", 'C', "two"}});
    // Twenty bytes are more than the value "two" takes up, so MEMB is cut while MEMA stays whole.
    // parse drops the cut entry without an error.
    bytes.chop(20);
    mem.parse(bytes);
    EXPECT_EQ(mem.value("MEMA"), QStringLiteral("one"));
    EXPECT_EQ(mem.value("MEMB"), QString());
}
