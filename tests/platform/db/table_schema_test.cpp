// Tables from definitions: creation and introspection round trip, the rules
// enforced by the file itself, completion of an older table and the
// upgrade's single-step additions.
#include "db_fixtures.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::db;
using namespace zt::db::test;

namespace {

// Gives the number of the DbError thrown by the call, or 0 if it throws nothing. Other exception
// types are not caught.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

// Compares a definition with what is read back from the file. Fields must agree in order, while
// indexes are looked up by name and may come in any order. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void expectSameTable(const TableDef &expected, const TableDef &actual)
{
    // The counts are checked first because the loop uses the same position in both lists.
    ASSERT_EQ(actual.fields.size(), expected.fields.size());
    for (int i = 0; i < expected.fields.size(); ++i) {
        const FieldDef &e = expected.fields[i];
        const FieldDef &a = actual.fields[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.type, e.type);
        // Only text fields keep a size in the file; for any other type 0 is expected, whatever the
        // definition says.
        EXPECT_EQ(a.size, e.type == JetType::Text ? e.size : 0);
        EXPECT_EQ(a.autoIncrement, e.autoIncrement);
        // Zero length has a meaning for text and memo fields only, so the flag is not compared for
        // the others.
        if (e.type == JetType::Text || e.type == JetType::Memo) {
            EXPECT_EQ(a.allowZeroLength, e.allowZeroLength);
        }
        // Whether a default exists is compared apart from its text, since a missing default and an
        // empty one would both give an empty string.
        EXPECT_EQ(a.defaultValue.isValid(), e.defaultValue.isValid());
        if (e.defaultValue.isValid()) {
            EXPECT_EQ(a.defaultValue.toString(), e.defaultValue.toString());
        }
    }
    ASSERT_EQ(actual.indexes.size(), expected.indexes.size());
    for (const IndexDef &e : expected.indexes) {
        SCOPED_TRACE(e.name.toStdString());
        const IndexDef *a = actual.index(e.name);
        // This has to stop the helper, because the pointer is used in the lines below.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->primary, e.primary);
        // A primary index reads back as unique even if its definition did not say so.
        EXPECT_EQ(a->unique, e.unique || e.primary);
        ASSERT_EQ(a->fields.size(), e.fields.size());
        for (int k = 0; k < e.fields.size(); ++k) {
            EXPECT_EQ(a->fields[k].name, e.fields[k].name);
            EXPECT_EQ(a->fields[k].descending, e.fields[k].descending);
        }
    }
}

// Every type, defaults of several kinds, a refused zero length, a
// descending field, a unique and a primary index that is not the key.
TableDef mixedDef()
{
    TableDef t;
    t.name = "GroupCodes";
    // Several names (DESC, when) are SQL keywords and one default contains an apostrophe, so the
    // generated SQL has to quote both names and values correctly.
    t.fields = {field("ABBR", JetType::Text, 3, {}, false),
                field("DESC", JetType::Text, 30, QString("It's new")),
                autoNumber("CODE"),
                field("TYPE", JetType::Byte, 0, 0),
                field("small", JetType::Integer, 0, -7),
                field("amount", JetType::Currency),
                field("ratio", JetType::Single),
                field("exact", JetType::Double, 0, 2.5),
                field("when", JetType::Date),
                field("ok", JetType::Boolean, 0, true),
                field("plain_flag", JetType::Boolean),
                field("notes", JetType::Memo, 0, {}, false)};
    // The primary index covers ABBR and TYPE although CODE is the numbered field. descU makes DESC
    // unique, so its default text can be stored in one row only; tests that add further rows have
    // to give another DESC.
    t.indexes = {index("ZID", {{"ABBR", false}, {"TYPE", false}}, true, true),
                 index("whenDesc", {{"when", true}, {"ABBR", false}}), index("descU", {{"DESC", false}}, false, true)};
    return t;
}

} // namespace

// Each definition is written and read back through the database, so a detail that the file does
// not keep shows up as a difference.
TEST(TableSchema, CreatedTableIntrospectsAsItsDefinition)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("a.zdb"));
    for (const TableDef &def : {mixedDef(), accountsDef(), transactionDef()}) {
        createTable(db, def);
        SCOPED_TRACE(def.name.toStdString());
        // The lower-case name shows that the lookup ignores case, while the names inside the
        // definition must come back as they were spelled.
        expectSameTable(def, db.tableDef(def.name.toLower()));
    }
    // The names come in order of creation and in their original spelling. The _zt_indexes table
    // that later tests query is not among them.
    EXPECT_EQ(db.tableNames(), (QStringList{"GroupCodes", "Family", "Transaction"}));
    EXPECT_TRUE(db.hasTable("TRANSACTION"));
    // "FAMILY" differs from the existing table by case alone and still counts as the same table.
    EXPECT_EQ(errorOf([&] { createTable(db, accountsDef("FAMILY")); }), dberr::TableExists);
    EXPECT_EQ(errorOf([&] { db.fields("Nowhere"); }), dberr::NoSuchTable);
}

TEST(TableSchema, DefaultsLandInNewRows)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("a.zdb"));
    createTable(db, mixedDef());
    // TYPE belongs to the primary index and may not be Null, yet it can be left out here because
    // its default of 0 fills it.
    db.execute("INSERT INTO GroupCodes(ABBR) VALUES ('A')");
    const ResultSet rs = db.select("SELECT \"DESC\", TYPE, small, exact, ok, plain_flag, amount FROM GroupCodes");
    EXPECT_EQ(rs.rows[0][0].toString(), "It's new");
    EXPECT_EQ(rs.rows[0][1].toInt(), 0);
    EXPECT_EQ(rs.rows[0][2].toInt(), -7);
    EXPECT_DOUBLE_EQ(rs.rows[0][3].toDouble(), 2.5);
    EXPECT_EQ(rs.rows[0][4].toInt(), 1);
    // A Yes/No field without a default still starts as No, unlike the currency field below, which
    // stays Null.
    EXPECT_EQ(rs.rows[0][5].toInt(), 0);
    EXPECT_FALSE(rs.rows[0][6].isValid());
}

// The statements go straight to SQL and not through a cursor, so the refusals have to come from
// rules stored in the file with the table.
TEST(TableSchema, TheFileItselfEnforcesSizesZeroLengthKeysAndYesNo)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("a.zdb"));
    createTable(db, mixedDef());
    // This row is what the cases collide with: ABBR is already at its full three characters, and
    // DESC holds its default "It's new".
    db.execute("INSERT INTO GroupCodes(ABBR, TYPE, notes) VALUES ('ABC', 0, 'n')");

    struct Case
    {
        const char *sql;
        QVariantList params;
        int expected;
    };
    // Each case breaks a rule by another route: a bound value, an expression in an update, or an
    // insert from a select. 'ABC' || 'X' is four characters in a field of three. "It's NEW" meets
    // the default text of the first row, because the unique index ignores case.
    const QList<Case> cases = {
        {"INSERT INTO GroupCodes(ABBR, TYPE) VALUES (?, 1)", {"ABCD"}, dberr::FieldTooSmall},
        {"UPDATE GroupCodes SET ABBR = ABBR || 'X'", {}, dberr::FieldTooSmall},
        {"INSERT INTO GroupCodes(ABBR, TYPE) SELECT ABBR || 'ZZ', 5 FROM GroupCodes", {}, dberr::FieldTooSmall},
        {"INSERT INTO GroupCodes(ABBR, TYPE) VALUES ('', 1)", {}, dberr::ZeroLength},
        {"UPDATE GroupCodes SET notes = ''", {}, dberr::ZeroLength},
        {"INSERT INTO GroupCodes(ABBR, TYPE) VALUES ('abc', 0)", {}, dberr::DuplicateKey}, // case-blind key
        {"INSERT INTO GroupCodes(\"DESC\", TYPE) VALUES ('x', 1)", {}, dberr::NullInKey},
        {"INSERT INTO GroupCodes(ABBR, TYPE, \"DESC\") VALUES ('Q', 2, ?)", {"It's NEW"}, dberr::DuplicateKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        // Each statement is refused, so the table is the same at the start of every case.
        EXPECT_EQ(errorOf([&] { db.execute(c.sql, c.params); }), c.expected);
    }
    // Exactly n characters fit, counted as characters, not bytes.
    EXPECT_EQ(
        db.execute("INSERT INTO GroupCodes(ABBR, TYPE, \"DESC\") VALUES (?, 1, 'two')", {QString::fromUtf8("ÄÖÜ")}), 1);
    // The message is checked here too, which errorOf would drop, so the exception is caught
    // directly.
    try {
        db.execute("UPDATE GroupCodes SET ABBR = 'WXYZ'");
        FAIL() << "over-long text was stored";
    } catch (const DbError &e) {
        EXPECT_EQ(e.description(), "The field is too small to accept the amount of data you attempted to add.");
    }
    // Null is accepted for a Yes/No field but not kept: ok goes to its default of Yes and
    // plain_flag to No, in both rows.
    db.execute("UPDATE GroupCodes SET ok = NULL, plain_flag = NULL");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM GroupCodes WHERE ok = 1 AND plain_flag = 0").toInt(), 2);
    // The two rows are the first one and the one with the umlauts; none of the refused inserts
    // left anything behind.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM GroupCodes").toInt(), 2);
}

// TRANSACTION is an SQL keyword, so each helper that builds a statement from the table name has to
// quote it. The test goes through insert, select, cursor, new field and new index in turn.
TEST(TableSchema, KeywordTableNameWorksEverywhere)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("a.zdb"));
    createTable(db, transactionDef());
    db.execute(
        QString("INSERT INTO %1(family_no, trans_abbr, debit_amount) VALUES (?, ?, ?)").arg(quoteIdent("Transaction")),
        {7, "C", QVariant::fromValue(Money::fromUnits(12))});
    // Twelve whole units are stored as 120000, an integer count of ten-thousandths.
    EXPECT_EQ(db.scalar("SELECT debit_amount FROM \"transaction\" WHERE family_no = 7").toLongLong(), 120000);
    TableCursor cursor(db, "TRANSACTION", "familynodate");
    ASSERT_TRUE(cursor.seek(SeekOp::Equal, {7}));
    EXPECT_EQ(cursor.text("trans_abbr"), "C");
    // The added field and the index below have keyword names as well, DESC and Order.
    EXPECT_TRUE(addFieldIfMissing(db, "Transaction", JetType::Text, "DESC", 10));
    EXPECT_TRUE(addIndexIfMissing(db, "Transaction", "Order", {"DESC"}));
    // The definition is kept in a local variable because index() returns a pointer, which should
    // not be taken from a temporary.
    const db::TableDef transactionLayout = db.tableDef("Transaction");
    EXPECT_NE(transactionLayout.index("order"), nullptr);
    // A double quote inside the name is doubled and the parentheses stay as they are, so the whole
    // remains one identifier.
    EXPECT_EQ(quoteIdent("ANAME(1)\"x"), "\"ANAME(1)\"\"x\"");
}

// Takes a table through the whole path: build it with parts left out, compare, complete, then
// compare again.
TEST(TableSchema, CompletingAnOlderTableAddsExactlyWhatIsMissing)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("old.zdb"));
    TableDef older = accountsDef();
    older.fields.removeAt(older.fields.size() - 1); // comment_1
    older.fields.removeAt(6);                       // is_inactive
    older.indexes.removeLast();                     // AcctNo
    // An older file may spell names in another case: they count as present.
    older.fields[1].name = "LAST_NAME";
    createTable(db, older);
    db.execute("INSERT INTO Family(last_name) VALUES ('Old')");

    // Comparing changes nothing in the file, so the call to completeTable below still finds the
    // same gaps.
    const TableDiff diff = compareTable(db, accountsDef());
    ASSERT_FALSE(diff.tableMissing);
    ASSERT_EQ(diff.missingFields.size(), 2);
    // The missing fields are listed in the order of the definition, although they were removed in
    // the opposite order. LAST_NAME is not listed, since it matches last_name.
    EXPECT_EQ(diff.missingFields[0].name, "is_inactive");
    EXPECT_EQ(diff.missingFields[1].name, "comment_1");
    ASSERT_EQ(diff.missingIndexes.size(), 1);
    EXPECT_EQ(diff.missingIndexes[0].name, "AcctNo");

    // The returned difference tells what was added, not what is still missing.
    const TableDiff added = completeTable(db, accountsDef());
    EXPECT_EQ(added.missingFields.size(), 2);
    EXPECT_TRUE(compareTable(db, accountsDef()).isEmpty());
    // A second run finds nothing to do, so completing a table may safely be repeated.
    EXPECT_TRUE(completeTable(db, accountsDef()).isEmpty());
    // The old row keeps its value; the new Yes/No reads No, the new memo Null.
    const ResultSet rs = db.select("SELECT LAST_NAME, is_inactive, comment_1 FROM Family");
    EXPECT_EQ(rs.rows[0][0].toString(), "Old");
    // The row was stored before the field existed, and still reads No and not Null.
    EXPECT_EQ(rs.rows[0][1].toInt(), 0);
    EXPECT_FALSE(rs.rows[0][2].isValid());

    TableDef other;
    other.name = "Descriptions";
    other.fields = {field("desc_name", JetType::Text, 50)};
    // For a table that does not exist at all, completeTable creates it and reports that by
    // tableMissing.
    EXPECT_TRUE(completeTable(db, other).tableMissing);
    EXPECT_TRUE(db.hasTable("descriptions"));
}

// The column text kept in the file must equal what columnSql produces, both for fields made with
// the table and for one added afterwards.
TEST(TableSchema, StoredColumnSqlIsWhatCreationWrote)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("cols.zdb"));
    const TableDef def = mixedDef();
    createTable(db, def);
    // Spaces and double quotes in the name test that the column is found in the stored text even
    // when its name has to be escaped.
    FieldDef added = field("later \"one\"", JetType::Text, 12);
    addField(db, def.name, added);

    for (const FieldDef &f : def.fields) {
        SCOPED_TRACE(f.name.toStdString());
        // columnSql has to be told which fields belong to the primary index, because that changes
        // the text. Here they are the two fields of ZID.
        const bool primary = f.name == "ABBR" || f.name == "TYPE";
        EXPECT_EQ(storedColumnSql(db, def.name, f.name), columnSql(f, primary));
    }
    // The key field of the primary index carries NOT NULL; a plain one does not.
    EXPECT_TRUE(storedColumnSql(db, "groupcodes", "abbr").contains("NOT NULL"));
    EXPECT_FALSE(storedColumnSql(db, def.name, "DESC").contains("NOT NULL"));
    EXPECT_EQ(storedColumnSql(db, def.name, "LATER \"ONE\""), columnSql(added));
    EXPECT_EQ(errorOf([&] { storedColumnSql(db, "Nowhere", "ABBR"); }), dberr::NoSuchTable);
    // "later" is only the first word of the added field's name; the whole name has to match.
    EXPECT_EQ(errorOf([&] { storedColumnSql(db, def.name, "later"); }), dberr::NoSuchItem);
}

TEST(TableSchema, DroppedTableCanBeMadeAgainWithItsIndexes)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("drop.zdb"));
    createTable(db, mixedDef());
    createTable(db, accountsDef());
    db.execute("INSERT INTO GroupCodes(ABBR, TYPE) VALUES ('A', 1)");
    // The count is taken with both tables in place, to measure how many records the drop removes.
    const int layerRows = db.scalar("SELECT count(*) FROM \"_zt_indexes\"").toInt();

    // Dropped inside a transaction that is rolled back, it stays with its flags.
    {
        // commit is not called, so the transaction is rolled back when this object goes out of
        // scope at the end of the block.
        Transaction tx(db);
        dropTable(db, "groupcodes");
        EXPECT_FALSE(db.hasTable("GroupCodes"));
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM GroupCodes").toInt(), 1);
    // The index flags must come back together with the table, so dropTable has to remove both
    // within the same transaction.
    expectSameTable(mixedDef(), db.tableDef("GroupCodes"));

    dropTable(db, "groupcodes");
    EXPECT_FALSE(db.hasTable("GroupCodes"));
    // GroupCodes has three indexes but loses one record, so not every index has a record of its
    // own.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"_zt_indexes\"").toInt(), layerRows - 1);
    createTable(db, mixedDef());
    expectSameTable(mixedDef(), db.tableDef("GroupCodes"));
    // The new table starts empty; the row of the dropped one does not return.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM GroupCodes").toInt(), 0);
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO GroupCodes(ABBR, TYPE) VALUES ('A', 1), ('a', 1)"); }),
              dberr::DuplicateKey);
    // The other table keeps its key index.
    expectSameTable(accountsDef(), db.tableDef("Family"));
    // The name is close to that of an existing table. Dropping needs the full name and reports an
    // unknown table as an error.
    EXPECT_EQ(errorOf([&] { dropTable(db, "GroupCodes2"); }), dberr::NoSuchTable);
}

// A table removed by plain SQL leaves its index records behind; making it
// again must not meet them as duplicates.
TEST(TableSchema, ATableDroppedWithoutItsIndexRecordsCanBeMadeAgain)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("stale.zdb"));
    createTable(db, mixedDef());
    createTable(db, accountsDef());
    // A plain DROP TABLE goes around dropTable, which would have removed the index records too.
    db.executeScript("DROP TABLE GroupCodes; DROP TABLE Family");
    // Without leftover records the rest of the test would prove nothing, so it stops here if there
    // are none.
    ASSERT_GT(db.scalar("SELECT count(*) FROM \"_zt_indexes\"").toInt(), 0);

    createTable(db, mixedDef());
    createTable(db, accountsDef());
    // The flags have to come from the new definition, whatever the leftover records held.
    expectSameTable(mixedDef(), db.tableDef("GroupCodes"));
    expectSameTable(accountsDef(), db.tableDef("Family"));
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO GroupCodes(ABBR, TYPE) VALUES ('A', 1), ('a', 1)"); }),
              dberr::DuplicateKey);
}

TEST(TableSchema, AddFieldIfMissingIsTrueOnlyWhenItAdds)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("a.zdb"));
    // The table has neither a key nor a numbered field, so opt_no can become its AutoNumber
    // further down.
    TableDef noKey;
    noKey.name = "OPTIONS";
    noKey.fields = {field("Line1", JetType::Text, 40)};
    createTable(db, noKey);
    db.execute("INSERT INTO OPTIONS(Line1) VALUES ('a'), ('b')");

    // A field of that name exists, so nothing is done, although its size of 40 differs from the 10
    // asked for.
    EXPECT_FALSE(addFieldIfMissing(db, "options", JetType::Text, "LINE1", 10));
    // The meaning of the last argument depends on the type: for text it allows zero length, and
    // for the Long field below it makes an AutoNumber.
    EXPECT_TRUE(addFieldIfMissing(db, "OPTIONS", JetType::Text, "team_abbr", 5, true));
    EXPECT_FALSE(addFieldIfMissing(db, "OPTIONS", JetType::Text, "TEAM_ABBR", 5));
    EXPECT_TRUE(addFieldIfMissing(db, "OPTIONS", JetType::Single, "LSCSeasonalFee"));
    EXPECT_TRUE(addFieldIfMissing(db, "OPTIONS", JetType::Long, "opt_no", 0, true));

    const TableDef t = db.tableDef("OPTIONS");
    const FieldDef *abbr = t.field("team_abbr");
    ASSERT_NE(abbr, nullptr);
    EXPECT_EQ(abbr->type, JetType::Text);
    EXPECT_EQ(abbr->size, 5);
    EXPECT_TRUE(abbr->allowZeroLength);
    EXPECT_FALSE(abbr->autoIncrement);
    EXPECT_EQ(t.field("LSCSeasonalFee")->type, JetType::Single);
    ASSERT_NE(t.field("opt_no"), nullptr);
    EXPECT_TRUE(t.field("opt_no")->autoIncrement);

    // Old rows: no value in the new text field, numbered by the new AutoNumber.
    const ResultSet rs = db.select("SELECT Line1, team_abbr, opt_no FROM OPTIONS ORDER BY opt_no");
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toString(), "a");
    EXPECT_FALSE(rs.rows[0][1].isValid());
    // Existing rows are numbered from 1 in the order they were inserted, and the next insert goes
    // on with 3.
    EXPECT_EQ(rs.rows[0][2].toInt(), 1);
    EXPECT_EQ(rs.rows[1][2].toInt(), 2);
    // The empty text is accepted because team_abbr was added with zero length allowed.
    db.execute("INSERT INTO OPTIONS(Line1, team_abbr) VALUES ('c', '')");
    EXPECT_EQ(db.scalar("SELECT opt_no FROM OPTIONS WHERE Line1 = 'c'").toInt(), 3);
    // 'SIXCHR' has six characters in a field of five: the size rule holds for an added field as it
    // does for one made with the table.
    EXPECT_EQ(errorOf([&] { db.execute("UPDATE OPTIONS SET team_abbr = 'SIXCHR'"); }), dberr::FieldTooSmall);

    // A missing table is an error and not a plain false, which would mean that the field is
    // already there.
    EXPECT_EQ(errorOf([&] { addFieldIfMissing(db, "Nowhere", JetType::Long, "x"); }), dberr::NoSuchTable);
}

// The result tells whether the index exists after the call, unlike addFieldIfMissing, whose result
// tells whether something was added.
TEST(TableSchema, AddIndexIfMissingIsTrueWhenPresentAtTheEnd)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("a.zdb"));
    TableDef cats;
    cats.name = "ChkCategories";
    cats.fields = {autoNumber("cat_ptr"), field("cat_desc", JetType::Text, 17),
                   field("income_expense", JetType::Text, 1)};
    createTable(db, cats);
    // The two descriptions differ only in case and are stored before the index is built, so a
    // unique index on them could not be made.
    db.execute("INSERT INTO ChkCategories(cat_desc, income_expense) VALUES ('Fees', 'I'), ('fees', 'I')");

    // Empty and blank names in the list are skipped, so five entries give an index on two fields.
    EXPECT_TRUE(addIndexIfMissing(db, "ChkCategories", "catdesc", {"cat_desc", "  ", "income_expense", "", ""}));
    EXPECT_TRUE(addIndexIfMissing(db, "CHKCATEGORIES", "CATDESC", {"cat_ptr"})); // present: nothing added
    // Read after the second call, which named cat_ptr. The two original fields below show that an
    // existing index is left as it was.
    const db::TableDef chkCategoriesLayout = db.tableDef("ChkCategories");
    const IndexDef *i = chkCategoriesLayout.index("catdesc");
    ASSERT_NE(i, nullptr);
    EXPECT_FALSE(i->primary);
    EXPECT_FALSE(i->unique); // duplicates allowed: the two rows above
    ASSERT_EQ(i->fields.size(), 2);
    EXPECT_EQ(i->fields[0].name, "cat_desc");
    EXPECT_EQ(i->fields[1].name, "income_expense");

    EXPECT_EQ(errorOf([&] { addIndexIfMissing(db, "ChkCategories", "bad", {"no_such_field"}); }), dberr::NoSuchItem);
    const db::TableDef afterBadField = db.tableDef("ChkCategories");
    // The unknown field is refused without leaving an index of that name.
    EXPECT_EQ(afterBadField.index("bad"), nullptr);
    EXPECT_EQ(errorOf([&] { addIndexIfMissing(db, "Nowhere", "x", {"a"}); }), dberr::NoSuchTable);
    // A unique index that the rows break is refused and leaves nothing behind.
    EXPECT_EQ(errorOf([&] {
                  // The index is unique on cat_desc, where 'Fees' and 'fees' are equal without
                  // regard to case, so building it over the existing rows fails.
                  addIndex(db, "ChkCategories", index("u", {{"cat_desc", false}}, false, true));
              }),
              dberr::DuplicateKey);
    // The definition is read again after the refusal, since the copies taken earlier could not
    // show an index left behind by the failed attempt.
    const db::TableDef afterRefusal = db.tableDef("ChkCategories");
    EXPECT_EQ(afterRefusal.index("u"), nullptr);
}
