// Rows held for a grid: written back by key, deleted by key, searched in memory.
#include "db_fixtures.h"
#include "platform/db/database.h"
#include "platform/db/query_rows.h"
#include "platform/db/table_schema.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::db;
using namespace zt::db::test;

// Follows one QueryRows through its life: loaded by a select, searched, edited, trimmed and loaded
// again, with the table queried alongside to show that edits and deletions reach it. Row numbers
// are positions in the held list, while keys identify table rows, so the two drift apart as rows
// go. A second table then shows the same with rowid as the key.
TEST(QueryRows, WritesAndDeletesByKeyAndFindsInMemory)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file("q.zdb"));
    createTable(db, accountsDef());
    db.execute("INSERT INTO Family(last_name, acct_no) VALUES ('Ames', 3), ('Bond', 1), ('Cole', 2), ('bond', 4)");

    // Bond has acct_no 1 and is filtered out, leaving Cole (2), Ames (3) and bond (4) as rows 0 to
    // 2, with keys 3, 1 and 4.
    QueryRows rows(db, "Family", "SELECT family_no, last_name, acct_no FROM Family WHERE acct_no > ? ORDER BY acct_no",
                   {1});
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.key(0), 3); // Cole
    EXPECT_EQ(rows.findFirst("LAST_NAME", "BOND"), 2);
    EXPECT_EQ(rows.findFirst("acct_no", 3), 1);
    EXPECT_EQ(rows.findFirst("last_name", "O'Hara"), -1);
    // The search start of 1 matters: Cole in row 0 has an even number too and would otherwise be
    // found first.
    EXPECT_EQ(rows.findFirst([](const QueryRows &r, int row) { return r.value(row, "acct_no").toInt() % 2 == 0; }, 1),
              2);

    rows.setValue(0, "last_name", "Coles");
    EXPECT_EQ(rows.value(0, "last_name").toString(), "Coles");
    EXPECT_EQ(db.scalar("SELECT last_name FROM Family WHERE family_no = 3").toString(), "Coles");
    // After a refused write the held row must still show what the table holds.
    EXPECT_THROW(rows.setValue(0, "last_name", QString(21, 'x')), DbError);
    EXPECT_EQ(rows.value(0, "last_name").toString(), "Coles");

    rows.removeRow(1); // Ames
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Family WHERE last_name = 'Ames'").toInt(), 0);
    // The row with key 4 moved up from 2 to 1.
    EXPECT_EQ(rows.rowOfKey(4), 1);

    db.execute("INSERT INTO Family(last_name, acct_no) VALUES ('Dunn', 9)");
    rows.requery();
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.value(2, 1).toString(), "Dunn");

    // A table without an AutoNumber field is written back through its rowid.
    TableDef opts;
    opts.name = "OPTIONS";
    opts.fields = {field("Line1", JetType::Text, 40), field("ShowMI", JetType::Boolean, 0, true)};
    createTable(db, opts);
    db.execute("INSERT INTO OPTIONS(Line1) VALUES ('Club')");
    // SQLite leaves rowid out of *, so it is selected by name; without a key column the
    // constructor throws, as checked last.
    QueryRows options(db, "OPTIONS", "SELECT rowid, * FROM OPTIONS");
    options.setValue(0, "ShowMI", QVariant()); // Yes/No never holds Null
    EXPECT_EQ(options.value(0, "ShowMI").toInt(), 1);
    EXPECT_THROW(QueryRows(db, "OPTIONS", "SELECT Line1 FROM OPTIONS"), DbError);
}
