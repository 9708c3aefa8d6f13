// The columns of an insert or update, keyed without regard to case as the
// engine keys them: a column set twice in two spellings is written once,
// with the later value, and the SQL builders refuse a column named twice.
#include "db_fixtures.h"
#include "platform/db/database.h"
#include "platform/db/field_values.h"
#include "platform/db/table_schema.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::db;

namespace {

// Checks that column names are matched without regard to ASCII case at three levels: the
// FieldValues container, the insertRow and updateRows helpers that write it to a table, and the
// insertSql and updateSql builders that take plain name lists. The container merges spellings,
// while the builders raise an error on them. Each test starts from a new database with an accounts
// table, so rows and keys don't carry over.
class FieldValuesTest : public ::testing::Test
{
protected:
    void SetUp() override { createTable(db, zt::db::test::accountsDef()); }
    QVariant cell(const QString &sql) { return db.scalar(sql); }

    // Must stay declared before db, whose initializer takes its path from it; members are
    // destroyed in reverse, so db goes before the directory.
    zt::test::TempDir dir;
    Database db = Database::create(dir.file(QStringLiteral("club.zdb")));
};

TEST_F(FieldValuesTest, AColumnSetAgainInAnotherCaseTakesTheLaterValue)
{
    FieldValues f;
    f.set(QStringLiteral("facility_abbr"), QStringLiteral("MAI"));
    f.set(QStringLiteral("last_name"), QStringLiteral("Adams"));
    // Replaces the value in place: the column keeps its first position and first spelling, as the
    // next check shows.
    f.set(QStringLiteral("FACILITY_ABBR"), QStringLiteral("BAY"));
    EXPECT_EQ(f.columns(), QStringList({"facility_abbr", "last_name"}));
    EXPECT_EQ(f.value(u"Facility_Abbr").toString(), "BAY");

    const qint64 id = insertRow(db, QStringLiteral("Family"), f);
    EXPECT_EQ(cell("SELECT facility_abbr FROM Family").toString(), "BAY");

    FieldValues change{{QStringLiteral("Last_Name"), QStringLiteral("Old")},
                       {QStringLiteral("LAST_NAME"), QStringLiteral("Baker")},
                       {QStringLiteral("facility_abbr"), QStringLiteral("MAI")},
                       {QStringLiteral("Facility_abbr"), QStringLiteral("SEA")}};
    EXPECT_EQ(updateRows(db, QStringLiteral("Family"), change, QStringLiteral("family_no = ?"), {id}), 1);
    EXPECT_EQ(cell("SELECT last_name || '/' || facility_abbr FROM Family").toString(), "Baker/SEA");
    // No columns means no rows changed, not the SyntaxError that updateSql raises for an empty
    // list.
    EXPECT_EQ(updateRows(db, QStringLiteral("Family"), {}, QStringLiteral("family_no = ?"), {id}), 0);
}

TEST_F(FieldValuesTest, OnlyTheLettersAToZFoldAsTheEngineFoldsNames)
{
    EXPECT_TRUE(sameColumn(u"Facility_ABBR", u"facility_abbr"));
    // Full Unicode folding would turn the sharp s into "ss" and make these equal.
    EXPECT_FALSE(sameColumn(u"Stra\u00DFe", u"STRASSE"));
    EXPECT_FALSE(sameColumn(u"\u00C4", u"\u00E4")); // the engine keeps accented names apart
    EXPECT_FALSE(sameColumn(u"name", u"name1"));
}

TEST_F(FieldValuesTest, TheBuildersRefuseAColumnNamedTwice)
{
    const auto refusal = [](const auto &build) {
        try {
            build();
        } catch (const DbError &e) {
            return e.number();
        }
        // Zero stands for "accepted", so a builder that lets the list through fails the
        // comparison.
        return 0;
    };
    // The two spellings are not adjacent, so comparing neighbours would miss them.
    const QStringList twice{QStringLiteral("last_name"), QStringLiteral("acct_no"), QStringLiteral("LAST_NAME")};
    EXPECT_EQ(refusal([&] { insertSql(QStringLiteral("Family"), twice); }), dberr::SyntaxError);
    EXPECT_EQ(refusal([&] { updateSql(QStringLiteral("Family"), twice); }), dberr::SyntaxError);
    EXPECT_EQ(refusal([&] { updateSql(QStringLiteral("Family"), {}); }), dberr::SyntaxError);

    EXPECT_EQ(insertSql(QStringLiteral("Family"), {QStringLiteral("last_name"), QStringLiteral("acct_no")}),
              "INSERT INTO \"Family\" (\"last_name\", \"acct_no\") VALUES (?, ?)");
    EXPECT_EQ(insertSql(QStringLiteral("Family"), {}), "INSERT INTO \"Family\" DEFAULT VALUES");
    EXPECT_EQ(updateSql(QStringLiteral("Family"), {QStringLiteral("last_name")}, QStringLiteral("family_no = ?")),
              "UPDATE \"Family\" SET \"last_name\" = ? WHERE family_no = ?");
}

} // namespace
