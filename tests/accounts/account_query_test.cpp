// The account browser's lists as queries without a window: the key query's
// text and bound values for several filter choices, and the table each list
// writes to by key.
#include "accounts/account_query.h"
#include "platform/db/database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

// No tables are created here, because the tests compare only the SQL text and values that the
// source builders return, and run none of the queries.
class AccountQuery : public ::testing::Test
{
protected:
    // Declared before `club`, whose initializer takes its path from it; on destruction the
    // database therefore goes first and the folder after it.
    test::TempDir dir;
    db::Database club = db::Database::create(dir.file("q.zdb"));
};

TEST_F(AccountQuery, AccountListBindsItsFacilityAndKeepsTheOrder)
{
    struct Case
    {
        AccountFilter filter;
        QString where;
        QVariantList params;
    };
    // The facility contains a quote mark, so a builder that pasted it into the text instead of
    // binding it would fail the second case. The activity choice adds fixed text and no parameter.
    const Case cases[] = {
        {{Activity::All, {}}, " where family_no <> 0", {}},
        {{Activity::ActiveOnly, "N'E"}, " where family_no <> 0 and is_inactive = 0 and facility_abbr = ?", {"N'E"}},
        {{Activity::InactiveOnly, {}}, " where family_no <> 0 and is_inactive <> 0", {}},
    };
    for (const Case &c : cases) {
        const db::KeyedSource s = AccountListSource(club, c.filter, kDefaultFamilyOrder);
        EXPECT_EQ(s.keySql,
                  "SELECT family_no, primary_lastname FROM Family" + c.where
                      + " ORDER BY primary_lastname,primary_firstname1");
        EXPECT_EQ(s.params, c.params) << c.where.toStdString();
        // The source holds the address of the caller's database, so the database has to outlive
        // the source.
        EXPECT_EQ(s.db, &club);
        EXPECT_EQ(s.table, "Family");
        EXPECT_EQ(s.keyField, "family_no");
        EXPECT_EQ(s.rowSql, "SELECT * FROM Family WHERE family_no IN (%1)");
    }
}

TEST_F(AccountQuery, AthleteListBindsEachChosenFilterInOrder)
{
    AthleteFilter one; // the selected account's athletes, nothing else chosen
    one.familyNo = 7;
    AthleteFilter all;
    // Showing all drops the `family_no` condition that the first filter produces.
    all.showAll = true;
    all.sex = "M";
    all.activity = Activity::ActiveOnly;
    all.lowAge = "10";
    all.highAge = "12";
    // Ages become birth date limits counted back from this day. At least 10 means born on or
    // before 2014-06-30; at most 12 means born after 2011-06-30, since someone born on that day
    // has just turned 13.
    all.asOf = QDate(2024, 6, 30);
    // The position decides the column: the first entry filters `group_abbr`, the third
    // `sxgroup_abbr`, and the empty ones add no condition.
    all.groups = {"AG", "", "SX", ""};
    all.facility = "POOL";

    db::KeyedSource s = AthleteListSource(club, one, kNewestAthleteOrder);
    EXPECT_EQ(s.keySql,
              "SELECT ath_no, last_name, family_no FROM AthleteZT where ath_no <> 0 and family_no = ? "
              "ORDER BY ath_no DESC");
    EXPECT_EQ(s.params, QVariantList{7});
    EXPECT_EQ(s.table, "AthleteZT");
    EXPECT_EQ(s.keyField, "ath_no");
    EXPECT_TRUE(s.rowSql.contains("Family.acct_no AS zt_acct_no")) << s.rowSql.toStdString();

    s = AthleteListSource(club, all, kDefaultAthleteOrder);
    EXPECT_EQ(s.keySql,
              "SELECT ath_no, last_name, family_no FROM AthleteZT where ath_no <> 0 and ath_sex = ? "
              "and is_inactive = 0 and birth_date <= ? and birth_date > ? and group_abbr = ? "
              "and sxgroup_abbr = ? and facility_abbr = ? ORDER BY last_name,first_name");
    // Seven conditions follow the fixed one but only six values, as `is_inactive = 0` is literal.
    // The assertion also guards the indexing below.
    ASSERT_EQ(s.params.size(), 6);
    EXPECT_EQ(s.params[0].toString(), "M");
    EXPECT_EQ(s.params[1].toDate(), QDate(2014, 6, 30));
    EXPECT_EQ(s.params[2].toDate(), QDate(2011, 6, 30));
    EXPECT_EQ(s.params[3].toString(), "AG");
    EXPECT_EQ(s.params[4].toString(), "SX");
    EXPECT_EQ(s.params[5].toString(), "POOL");
}

TEST_F(AccountQuery, TransactionListsReadTheAccountsCurrentRowsOrItsHistory)
{
    db::KeyedSource s = TransactionListSource(club, 42, false, kDefaultTranOrder);
    EXPECT_EQ(s.keySql,
              "SELECT invtran_ptr, family_no FROM \"Transaction\" WHERE family_no = ? "
              "ORDER BY trans_abbr,posting_date");
    EXPECT_EQ(s.rowSql, "SELECT invtran_ptr, * FROM \"Transaction\" WHERE invtran_ptr IN (%1)");
    EXPECT_EQ(s.params, QVariantList{42});
    EXPECT_EQ(s.table, "Transaction");

    // History rows have their own key, `tran_ptr`, so the flag has to switch table, key field and
    // row query together.
    s = TransactionListSource(club, 42, true, "posting_date");
    EXPECT_EQ(s.keySql, "SELECT tran_ptr, family_no FROM \"History\" WHERE family_no = ? ORDER BY posting_date");
    EXPECT_EQ(s.rowSql, "SELECT tran_ptr, * FROM \"History\" WHERE tran_ptr IN (%1)");
    EXPECT_EQ(s.table, "History");
    EXPECT_EQ(s.keyField, "tran_ptr");
}

} // namespace
} // namespace zt
