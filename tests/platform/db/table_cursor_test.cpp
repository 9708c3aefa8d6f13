// The index cursor: case-blind seeks and order, walking both ways, and
// editing, adding and deleting the current row.
#include "db_fixtures.h"
#include "platform/db/database.h"
#include "platform/db/table_cursor.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::db;
using namespace zt::db::test;

namespace {

// Turns a thrown DbError into its number, and gives 0 when the call succeeds. An expected error
// code therefore also fails the test if nothing is thrown. Exceptions of other types pass through.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

// Every test starts from its own new file with the same six rows and runs once for each open mode,
// so a test may change or delete rows without affecting another.
class CursorTest : public ::testing::TestWithParam<OpenMode>
{
protected:
    void SetUp() override
    {
        const QString path = dir.file("c.zdb");
        {
            // The file is built through a separate connection that closes at the end of the block.
            // The cursor tests then run on a connection opened in the mode under test.
            Database created = Database::create(path);
            createTable(created, accountsDef());
            createTable(created, transactionDef());
            // Names in mixed case, a Null name, a duplicate name.
            const QList<QVariantList> rows = {{"smith", "Ann", 30},   {"Adams", "Bo", 10}, {"SMITH", "al", 20},
                                              {QVariant(), "Nil", 5}, {"baker", "Cy", 40}, {"Smith", "Ann", 50}};
            // The rows get family_no 1 to 6 in this order. Later tests count on it: key 3 is
            // SMITH, and the next added row is 7.
            for (const QVariantList &r : rows)
                created.execute("INSERT INTO Family(last_name, first_name, acct_no) VALUES (?,?,?)", r);
        }
        db = std::make_unique<Database>(path, GetParam());
    }

    // Visits the rows from one end to the other and leaves the cursor past the last one it read,
    // at EOF going forward and at BOF going back. A Null last name reads as empty text, so that
    // row appears as "/Nil".
    QStringList walk(TableCursor &c, bool forward)
    {
        QStringList out;
        if (forward) {
            for (c.moveFirst(); !c.eof(); c.moveNext())
                out << c.text("last_name") + "/" + c.text("first_name");
        } else {
            for (c.moveLast(); !c.bof(); c.movePrevious())
                out << c.text("last_name") + "/" + c.text("first_name");
        }
        return out;
    }

    // Members are destroyed in reverse order, so with the directory declared first the connection
    // is closed before the directory object goes.
    zt::test::TempDir dir;
    std::unique_ptr<Database> db;
};

} // namespace

// The table and index names are given in another case than in the other tests, and must still be
// found.
TEST_P(CursorTest, WalksInCaseBlindIndexOrderBothWays)
{
    TableCursor c(*db, "family", "LASTNAME");
    // Null comes first, then names without regard to case; in byte order "SMITH" would come before
    // "baker". The two Ann Smiths tie on both fields and follow their row keys, 1 (account 30)
    // before 6 (account 50).
    const QStringList expected = {"/Nil", "Adams/Bo", "baker/Cy", "SMITH/al", "smith/Ann", "Smith/Ann"};
    EXPECT_EQ(walk(c, true), expected);
    QStringList reversed(expected.rbegin(), expected.rend());
    // The backward walk must be the exact reverse, including the order of the two tied rows.
    EXPECT_EQ(walk(c, false), reversed);
    EXPECT_TRUE(c.bof());
    // BOF is a position without a row, so reading a field there is an error rather than a Null.
    EXPECT_EQ(errorOf([&] { c.value("last_name"); }), dberr::NoCurrentRecord);
    c.moveNext(); // from BOF to the first row
    EXPECT_EQ(c.text("first_name"), "Nil");
    // The cursor stands on a row here, so the error is about the field name and not about a
    // missing record.
    EXPECT_EQ(errorOf([&] { c.value("no_such"); }), dberr::NoSuchItem);
    EXPECT_EQ(errorOf([&] { TableCursor bad(*db, "Family", "nope"); }), dberr::NoSuchItem);
}

// The LastName index has last_name and then first_name. A seek may give values for only the
// leading fields, and lands on the first row in index order that fits.
TEST_P(CursorTest, SeeksEqualAndAtOrAfterOnAKeyPrefix)
{
    TableCursor c(*db, "Family", "LastName");
    ASSERT_TRUE(c.seek(SeekOp::Equal, {"SMITH"}));
    EXPECT_EQ(c.text("first_name"), "al"); // the first Smith in index order
    c.moveNext();
    EXPECT_EQ(c.text("first_name"), "Ann");
    // With both fields given, two rows still match. The first in index order is account 30, the
    // next is 50, and after it the index ends.
    ASSERT_TRUE(c.seek(SeekOp::Equal, {"smith", "ANN"}));
    EXPECT_EQ(c.int64("acct_no"), 30);
    c.moveNext();
    EXPECT_EQ(c.int64("acct_no"), 50);
    c.moveNext();
    EXPECT_TRUE(c.eof());

    // A prefix means whole leading fields, not the beginning of a text: "Smit" does not match
    // "Smith". A failed seek sets noMatch and leaves the cursor at EOF.
    EXPECT_FALSE(c.seek(SeekOp::Equal, {"Smit"}));
    EXPECT_TRUE(c.noMatch());
    EXPECT_TRUE(c.eof());
    // A Null key value and then a value again, in seeks of the same width.
    ASSERT_TRUE(c.seek(SeekOp::Equal, {QVariant()}));
    EXPECT_EQ(c.text("first_name"), "Nil");
    ASSERT_TRUE(c.seek(SeekOp::Equal, {"adams"}));
    EXPECT_EQ(c.text("first_name"), "Bo");
    // No name equals "Bz". "baker" sorts before it, so the next row is the first of the Smiths.
    ASSERT_TRUE(c.seek(SeekOp::GreaterOrEqual, {"Bz"}));
    EXPECT_EQ(c.text("last_name"), "SMITH");
    // The fields are compared in turn: baker/Cy sorts before ("BAKER", "D"), so the seek passes it
    // and stops at SMITH/al.
    ASSERT_TRUE(c.seek(SeekOp::GreaterOrEqual, {"BAKER", "D"}));
    EXPECT_EQ(c.text("first_name"), "al");
    // "Zed" sorts after every name, so the seek fails at EOF, from which the next step back
    // reaches the last row.
    EXPECT_FALSE(c.seek(SeekOp::GreaterOrEqual, {"Zed"}));
    c.movePrevious(); // from EOF back to the last row
    EXPECT_EQ(c.int64("acct_no"), 50);

    TableCursor byAcct(*db, "Family", "AcctNo");
    byAcct.moveLast();
    EXPECT_EQ(byAcct.int64("acct_no"), 50);
    // The account numbers run 5, 10, 20, 30, 40, 50, so the first at or after 25 is 30.
    ASSERT_TRUE(byAcct.seek(SeekOp::GreaterOrEqual, {25}));
    EXPECT_EQ(byAcct.int64("acct_no"), 30);
}

// Covers an index whose second field runs downwards, where "at or after" means later in the index
// and so an earlier date.
TEST_P(CursorTest, DescendingFieldOrdersAndSeeks)
{
    db->execute("INSERT INTO \"Transaction\"(family_no, posting_date, trans_abbr) VALUES "
                "(1, '2024-01-05 00:00:00', 'a'), (1, '2024-03-01 00:00:00', 'b'), (2, '2023-12-31 00:00:00', 'c'), "
                "(1, NULL, 'd'), (1, '2024-02-01 00:00:00', 'e')");
    TableCursor c(*db, "Transaction", "familynodate");
    QString order;
    // There is no moveFirst here: a newly opened cursor already stands on the first row.
    for (; !c.eof(); c.moveNext())
        order += c.text("trans_abbr");
    // Account 1 gives March, February, January and then the Null date; account 2 follows with its
    // single row.
    EXPECT_EQ(order, "beadc"); // newest first within an account, Null last
    // Looking for 15 February finds 1 February, the next entry going down. The row before it in
    // the index is the later one, 1 March.
    ASSERT_TRUE(c.seek(SeekOp::GreaterOrEqual, {1, QDate(2024, 2, 15)}));
    EXPECT_EQ(c.text("trans_abbr"), "e");
    c.movePrevious();
    EXPECT_EQ(c.text("trans_abbr"), "b");
    ASSERT_TRUE(c.seek(SeekOp::Equal, {2}));
    EXPECT_EQ(c.date("posting_date"), QDate(2023, 12, 31));
}

TEST_P(CursorTest, AddGivesItsKeyAtOnceAndTheStoredRowBecomesCurrent)
{
    TableCursor c(*db, "Family", "LastName");
    // The key is handed out when the add begins, before anything is stored. With six rows present
    // it is 7.
    const qint64 key = c.addNew();
    EXPECT_EQ(key, 7);
    EXPECT_EQ(c.int64("family_no"), 7); // readable before update
    EXPECT_FALSE(c.boolean("is_inactive"));
    c.setValue("last_name", "Carter");
    c.setValue("curbal_1", QVariant::fromValue(Money::fromCents(1050)));
    // Another writer adding meanwhile does not take the reserved key.
    db->execute("INSERT INTO Family(last_name) VALUES ('Other')");
    // The insert made in between received 8, so the reserved 7 is still free for this row.
    EXPECT_EQ(c.update(), key);
    EXPECT_EQ(c.text("last_name"), "Carter");
    EXPECT_EQ(c.money("curbal_1"), Money::fromCents(1050));
    // After the update the cursor stands on Carter at its place in the index, so one step forward
    // reaches Other.
    c.moveNext();
    EXPECT_EQ(c.text("last_name"), "Other");
    EXPECT_EQ(db->scalar("SELECT family_no FROM Family WHERE last_name = 'Other'").toInt(), 8);

    // A refused update keeps the edit open; cancelling drops it, the key stays used.
    c.addNew();
    // Setting the over-long text does not fail by itself; the refusal comes from update.
    c.setValue("facility_abbr", "TOOLONG");
    EXPECT_EQ(errorOf([&] { c.update(); }), dberr::FieldTooSmall);
    EXPECT_TRUE(c.isEditing());
    c.cancelUpdate();
    // The cancelled add had taken 9, so this one gets 10.
    EXPECT_EQ(c.addNew(), 10);
    c.cancelUpdate();
    // The add was cancelled, so no edit is open to take the value.
    EXPECT_EQ(errorOf([&] { c.setValue("last_name", "x"); }), dberr::UpdateWithoutEdit);
}

// Fields by position read and write what the same fields by name do; a row
// added after another takes none of the earlier row's values.
TEST_P(CursorTest, FieldsByPositionAndRowsWrittenOneAfterAnother)
{
    // An index from fieldIndex is looked up once and then serves for every row, in reads and in
    // writes.
    TableCursor c(*db, "Family", "LastName");
    const int last = c.fieldIndex("LAST_NAME");
    const int acct = c.fieldIndex("acct_no");
    ASSERT_TRUE(c.seek(SeekOp::Equal, {QVariant()})); // the Null name sorts first
    EXPECT_EQ(c.text(c.fieldIndex("first_name")), "Nil");
    c.moveNext();
    EXPECT_EQ(c.text(last), "Adams");
    EXPECT_EQ(c.int64(acct), 10);
    EXPECT_EQ(c.value(acct).toInt(), 10);
    // A position outside the table's fields gives the same error as an unknown name.
    EXPECT_EQ(errorOf([&] { c.text(99); }), dberr::NoSuchItem);
    EXPECT_EQ(errorOf([&] { c.fieldIndex("no_such_field"); }), dberr::NoSuchItem);

    c.addNew();
    c.setValue(last, "Young");
    c.setValue(acct, 70);
    c.setValue(c.fieldIndex("curbal_1"), QVariant::fromValue(Money::fromCents(125)));
    c.update();
    // The second add sets only the last name. Account 70 and the amount from the row before must
    // not come along, so both are expected as Null.
    c.addNew();
    c.setValue(last, "Zane");
    c.update();
    // The amount of 125 cents is stored as 12500, that is 1.25 in ten-thousandths. The filter also
    // relies on the column's case-blind comparison: in byte order "baker" and "smith" would pass
    // it too.
    EXPECT_EQ(
        db->select("SELECT last_name, acct_no, curbal_1 FROM Family WHERE last_name >= 'Y' ORDER BY last_name").rows,
        (QList<QVariantList>{{"Young", 70, 12500}, {"Zane", QVariant(), QVariant()}}));
}

// Changing an indexed field moves the row within the walk, and the steps that follow must start
// from its new place.
TEST_P(CursorTest, EditMovesTheRowToItsNewPlaceAndDeleteGoesOnAfterIt)
{
    TableCursor c(*db, "Family", "LastName");
    ASSERT_TRUE(c.seek(SeekOp::Equal, {"adams"}));
    c.edit();
    c.setValue("last_name", "Young");
    // family_no is numbered by the table, so it cannot be set. The refusal does not end the open
    // edit, which is completed below.
    EXPECT_EQ(errorOf([&] { c.setValue("family_no", 99); }), dberr::FieldNotUpdatable);
    // During an edit, reads give the pending value and not the stored one.
    EXPECT_EQ(c.text("last_name"), "Young");
    c.update();
    // The row has gone from second place to last and is still current, so one step back is Smith
    // and two steps forward from there reach EOF.
    EXPECT_EQ(c.text("last_name"), "Young");
    c.movePrevious();
    EXPECT_EQ(c.text("last_name"), "Smith");
    c.moveNext();
    c.moveNext();
    EXPECT_TRUE(c.eof());

    ASSERT_TRUE(c.seek(SeekOp::Equal, {"baker"}));
    c.remove();
    // The deleted row remains the cursor's position but can no longer be read until the cursor
    // moves.
    EXPECT_EQ(errorOf([&] { c.value("last_name"); }), dberr::RecordDeleted);
    c.moveNext();
    // The walk goes on from the place where baker stood. Stepping back from SMITH then reaches the
    // Null name, because Adams has become Young and baker is gone.
    EXPECT_EQ(c.text("last_name"), "SMITH");
    c.movePrevious();
    EXPECT_EQ(c.text("first_name"), "Nil");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Family").toInt(), 5);
}

TEST_P(CursorTest, KeyOrderWalkSeesRowsWrittenInsideATransaction)
{
    // The cursor is opened and used wholly inside the transaction, so it has to read rows that are
    // written but not yet committed.
    Transaction tx(*db);
    TableCursor c(*db, "Family", "familyno");
    ASSERT_TRUE(c.seek(SeekOp::Equal, {3}));
    EXPECT_EQ(c.text("last_name"), "SMITH");
    int n = 0;
    // The walk follows family_no, and the edit changes a field outside that index. Each row
    // therefore keeps its place and is met once, giving six passes.
    for (c.moveFirst(); !c.eof(); c.moveNext()) {
        c.edit();
        c.setValue("is_inactive", true);
        c.update();
        ++n;
    }
    tx.commit();
    EXPECT_EQ(n, 6);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Family WHERE is_inactive = 1").toInt(), 6);
}

// A cursor left on a row must not keep a read lock on the file, or another workstation's commit
// would have to wait for it.
TEST(SharedCursor, AnIdleCursorDoesNotHoldUpOtherWorkstations)
{
    zt::test::TempDir dir;
    const QString path = dir.file("s.zdb");
    {
        Database created = Database::create(path);
        createTable(created, accountsDef());
        created.execute("INSERT INTO Family(last_name) VALUES ('a'), ('b'), ('c')");
    }
    Database mine(path, OpenMode::Shared);
    Database theirs(path, OpenMode::Shared);
    // With a short wait, a commit that is blocked fails quickly instead of holding up the test.
    theirs.setBusyTimeout(50);
    TableCursor c(mine, "Family", "LastName");
    // The cursor opened on 'a', so this step leaves it on 'b'.
    c.moveNext(); // left standing on a row, as a form would leave it
    Transaction tx(theirs);
    theirs.execute("INSERT INTO Family(last_name) VALUES ('bb')");
    EXPECT_NO_THROW(tx.commit());
    c.moveNext();
    // 'bb' was committed after the cursor came to rest on 'b'. Finding it shows that the step
    // reads the file afresh and not a list of rows fetched earlier.
    EXPECT_EQ(c.text("last_name"), "bb");
}

// Runs each CursorTest case twice, so exclusive and shared opening are held to the same behaviour.
INSTANTIATE_TEST_SUITE_P(BothModes, CursorTest, ::testing::Values(OpenMode::Exclusive, OpenMode::Shared));
