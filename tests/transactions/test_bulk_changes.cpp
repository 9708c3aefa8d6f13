// Global deletion with its balance recomputation, global activation and
// escrow changes, the balances editor's store, and the canned descriptions.
#include "accounts/account_balances.h"
#include "platform/db/gone_reference.h"
#include "trans_fixture.h"
#include "transactions/balance_store.h"
#include "transactions/description_store.h"
#include "transactions/global_changes.h"
#include "transactions/global_delete.h"

#include <limits>

namespace zt::test {
namespace {

// Checks the bulk operations against a real club database: each test stages rows with the
// fixture's helpers, calls the store functions on the shared `club` connection, then reads the
// tables back with SQL. Amounts are stored as integers in ten-thousandths, so 50.00 is 500000. A
// current balance is the previous balance of the same column plus the charges and minus the
// credits of its category, with code D feeding column 1 and code E column 2. Steps inside a test
// build on each other's changes, so their order matters.
class GlobalDelete : public TransFixture
{
protected:
    // The rows differ so that each filter has something to leave out: a3 has another code and
    // month, a2 is the one credit, and the orphan belongs to account 999, which is never added.
    // Adams starts with 10.00 brought forward and a stored current balance of 0 that does not
    // match his postings, so a recomputation has something to correct.
    void SetUp() override
    {
        TransFixture::SetUp();
        a = addAccount(1, "Adams");
        b = addAccount(2, "Brown");
        club->execute("UPDATE Family SET prevbal_1 = 100000, curbal_1 = 0 WHERE family_no = ?", {a});
        a1 = addTransaction(a, "D", QDate(2024, 3, 1), "50", "0");
        a2 = addTransaction(a, "D", QDate(2024, 3, 5), "0", "30");
        a3 = addTransaction(a, "E", QDate(2024, 4, 1), "20", "0");
        b1 = addTransaction(b, "D", QDate(2024, 3, 2), "10", "0");
        orphan = addTransaction(999, "D", QDate(2024, 3, 3), "5", "0");
        // Gives a1 a dependent split row, so that the deletion test can tell whether splits go
        // together with their transaction.
        club->execute("INSERT INTO InvoiceSplitTran (invtran_ptr, split_order, invsub_ptr, split_amount) "
                      "VALUES (?, 1, 1, 500000)",
                      {a1});
    }

    // Reduces the listing to its keys in the order returned, so one comparison checks both which
    // rows are listed and how they are sorted.
    QList<qint32> listed(const TranDeleteFilter &f, TranDeleteSort sort = TranDeleteSort::AcctName)
    {
        QList<qint32> keys;
        for (const TranDeleteRow &r : ListTransactionsToDelete(*club, f, sort))
            keys << r.invtranPtr;
        return keys;
    }

    qint32 a = 0, b = 0, a1 = 0, a2 = 0, a3 = 0, b1 = 0, orphan = 0;
    // The last two values are the category and the kind; 0 in either sets no restriction.
    const TranDeleteFilter march{QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0};
};

TEST_F(GlobalDelete, ListFollowsDatesCategoryAndKindAndSkipsRowsWithoutAccount)
{
    EXPECT_EQ(listed(march), (QList<qint32>{a1, a2, b1}));
    // Category 2 takes the E posting and leaves out the four D ones, although the dates cover them
    // all.
    EXPECT_EQ(listed({QDate(2024, 3, 1), QDate(2024, 4, 30), 2, 0}), (QList<qint32>{a3}));
    // Kind 1 keeps charges and kind 2 credits, so a2, a pure credit of 30.00, moves from one list
    // to the other.
    EXPECT_EQ(listed({march.from, march.to, 0, 1}), (QList<qint32>{a1, b1}));
    EXPECT_EQ(listed({march.from, march.to, 0, 2}), (QList<qint32>{a2}));
    // A range whose start lies after its end yields an empty list, not an error.
    EXPECT_TRUE(listed({march.to, march.from, 0, 0}).isEmpty());
    // By date the accounts interleave: March 1 (a1), March 2 (b1), March 5 (a2). By name both
    // Adams rows come before Brown's.
    EXPECT_EQ(listed(march, TranDeleteSort::PostingDate), (QList<qint32>{a1, b1, a2}));
    const TranDeleteRow row = ListTransactionsToDelete(*club, march, TranDeleteSort::AcctName).first();
    EXPECT_EQ(row.acctName, "Adams, Ann");
    EXPECT_EQ(row.acctNo, 1);
    EXPECT_EQ(row.familyNo, a);
    EXPECT_EQ(row.invtranPtr, a1);
    EXPECT_EQ(row.code, "D");
    EXPECT_EQ(row.postingDate, QDate(2024, 3, 1));
    EXPECT_EQ(row.description, "Fee");
    EXPECT_EQ(row.charge, Money::fromCents(5000));
    EXPECT_EQ(row.credit, Money());
}

TEST_F(GlobalDelete, DeletesOnlyTickedListedRowsWithSplitsAndRecomputesTheirAccounts)
{
    // a3 is ticked but outside the filter, the orphan is not listed.
    const TranDeleteOutcome out = DeleteTickedTransactions(*club, march, {a1, b1, a3, orphan});
    EXPECT_EQ(out.deleted, 2);
    // Accounts are reported once each; Adams is here for a1, not for the surviving a3.
    EXPECT_EQ(out.accounts, (QList<qint32>{a, b}));
    EXPECT_EQ(rows("SELECT invtran_ptr FROM \"Transaction\" ORDER BY invtran_ptr"),
              (QStringList{QString::number(a2), QString::number(a3), QString::number(orphan)}));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM InvoiceSplitTran"), "0");
    // Adams: 10.00 brought forward - 30.00 credit; entry fee 20.00. Brown: nothing left.
    EXPECT_EQ(rows("SELECT curbal_1, curbal_2 FROM Family ORDER BY family_no"), (QStringList{"-200000|200000", "0|0"}));
}

// Each column stages a different case: 1 is wrong, 2 already equals the 20.00 entry fee, 3 is Null
// although its balance is 0, and 4 and 5 are correct zeros. The written count shows that correct
// columns are left alone.
TEST_F(GlobalDelete, RecomputationAfterDeletionWritesOnlyChangedOrNullColumns)
{
    club->execute("UPDATE Family SET curbal_1 = 70000, curbal_2 = 200000, curbal_3 = NULL, curbal_4 = 0, "
                  "curbal_5 = 0 WHERE family_no = ?",
                  {a});
    addTransaction(a, "B", QDate(2024, 3, 9), "999", "0"); // no category: counts nowhere
    // The row keeps its 30.00 credit, so a Null charge must count as 0 without making the whole
    // sum Null.
    club->execute("UPDATE \"Transaction\" SET debit_amount = NULL WHERE invtran_ptr = ?", {a2});
    EXPECT_EQ(RecomputeAccountBalances(*club, a).columnsWritten,
              2); // curbal_1 (10 + 50 - 30, a Null charge as 0) and the Null curbal_3
    EXPECT_EQ(rows("SELECT curbal_1, curbal_2, curbal_3 FROM Family WHERE family_no = ?", {a}),
              QStringList{"300000|200000|0"});
    // A second run finds every column right and writes nothing.
    EXPECT_EQ(RecomputeAccountBalances(*club, a).columnsWritten, 0);
    EXPECT_FALSE(RecomputeAccountBalances(*club, 12345).found);
}

// Many accounts at once come out as each one on its own does; an account
// whose balances are right, or that does not exist, is not written.
TEST_F(GlobalDelete, RecomputationOfManyAccountsMatchesEachOnItsOwn)
{
    club->execute("UPDATE Family SET curbal_1 = 1, curbal_2 = NULL WHERE family_no = ?", {a});
    addTransaction(a, "B", QDate(2024, 3, 9), "999", "0"); // no category: counts nowhere
    club->execute("UPDATE \"Transaction\" SET debit_amount = NULL WHERE invtran_ptr = ?", {a2});
    const qint32 c = addAccount(3, "Clark");
    // A posting of zero on both sides gives Clark a row to sum while his correct balances stay 0,
    // so he must not be counted as written.
    addTransaction(c, "D", QDate(2024, 3, 1), "0", "0");
    club->execute("UPDATE Family SET curbal_1 = 0, curbal_2 = 0, curbal_3 = 0, curbal_4 = 0, curbal_5 = 0 "
                  "WHERE family_no = ?",
                  {c});
    // The result counts accounts written, not columns: Adams and Brown. Clark is already right and
    // 12345 does not exist.
    EXPECT_EQ(RecomputeBalancesOfAccounts(*club, {a, b, c, 12345}), 2);
    // Adams: 10.00 + 50.00 - 30.00 (a Null charge as 0); entry fee 20.00. Brown: 10.00.
    EXPECT_EQ(rows("SELECT curbal_1, curbal_2, curbal_3 FROM Family ORDER BY family_no"),
              (QStringList{"300000|200000|0", "100000|0|0", "0|0|0"}));
    // The single-account routine finds nothing to correct after the bulk one, which shows that
    // both reach the same balances.
    EXPECT_EQ(RecomputeAccountBalances(*club, a).columnsWritten, 0);
    EXPECT_EQ(RecomputeAccountBalances(*club, b).columnsWritten, 0);
    EXPECT_EQ(RecomputeBalancesOfAccounts(*club, {a, b, c}), 0);
}

// A stored amount at the edge of the range makes the recomputed balance
// overflow: the deletion is refused whole with the overflow error, and no
// wrapped balance is written.
TEST_F(GlobalDelete, ABalanceThatWouldOverflowRefusesTheDeletionWhole)
{
    // With a1 deleted, a2 is the one D posting left, and its charge is the largest 64-bit value.
    // Adding even the 1 brought forward no longer fits. The credit is set to 0 because the
    // original 30.00 could bring the result back into range.
    club->execute("UPDATE Family SET prevbal_1 = 1, prevbal_2 = 1 WHERE family_no = ?", {a});
    club->execute("UPDATE \"Transaction\" SET debit_amount = ?, credit_amount = 0 WHERE invtran_ptr = ?",
                  {std::numeric_limits<qint64>::max(), a2});
    const QString postings = "SELECT invtran_ptr FROM \"Transaction\" ORDER BY invtran_ptr";
    const QString balances = "SELECT curbal_1, curbal_2 FROM Family ORDER BY family_no";
    // Taken before the attempt, so the comparison also proves that a1, removed before or during
    // the failed recomputation, is still stored afterwards.
    const QStringList postingsBefore = rows(postings);
    const QStringList balancesBefore = rows(balances);
    // Stays 0 if nothing is thrown, so a deletion that wrongly succeeds fails the check on the
    // number.
    int number = 0;
    try {
        DeleteTickedTransactions(*club, march, {a1});
    } catch (const DbError &e) {
        number = e.number();
    }
    EXPECT_EQ(number, 6);
    EXPECT_EQ(rows(postings), postingsBefore);
    EXPECT_EQ(rows(balances), balancesBefore);
}

TEST_F(GlobalDelete, DefaultDateIsTheLastEnteredPostingDateWithinRange)
{
    EXPECT_EQ(DefaultDeleteDate(*club), QDate(2024, 4, 1));
    // Moves the date found above out of range. The default then becomes today; it does not fall
    // back to 2024-03-05, the next latest date stored.
    club->execute("UPDATE \"Transaction\" SET posting_date = '2051-01-01 00:00:00' WHERE invtran_ptr = ?", {a3});
    EXPECT_EQ(DefaultDeleteDate(*club), QDate::currentDate());
}

class GlobalChanges : public TransFixture
{ };

// The steps share three accounts: one active with athletes, one inactive with an athlete, and one
// active without athletes at another facility. The counts expected are of rows that actually
// change, so each depends on the steps before it.
TEST_F(GlobalChanges, CountsAndRowsOfEachChange)
{
    const qint32 active = addAccount(1, "A", "Al", false, "NP");
    const qint32 inactive = addAccount(2, "B", "Bo", true, "NP");
    club->execute("INSERT OR IGNORE INTO PoolCodes (pool_abbr, pool_name) VALUES ('XX', 'Far Pool')");
    const qint32 lonely = addAccount(3, "C", "Cy", false, "XX");
    addAthlete(active, "Kid1", false, "GLD");
    addAthlete(active, "Kid2", true, "SLV");
    addAthlete(inactive, "Kid3", true, "GLD");

    GlobalChangeRequest r;
    r.action = GlobalAction::ActivateAccounts;
    EXPECT_EQ(ApplyGlobalChange(*club, r).accounts, 1);
    EXPECT_EQ(GlobalChangeReport(r, {1, 0}, {}), "The changes have been made.\n\n1 Accounts were Activated");
    // Every account is active by now, so repeating the same request changes none.
    EXPECT_EQ(ApplyGlobalChange(*club, r).accounts, 0);

    r.action = GlobalAction::InactivateAthletes;
    // The condition is an SQL fragment with its values bound separately, one per placeholder. Kid1
    // is the one active athlete in GLD; Kid3 is in GLD too but already inactive, so the count is 1
    // while three athletes end up inactive.
    r.groups = {" and group_abbr = ?", {"GLD"}};
    EXPECT_EQ(ApplyGlobalChange(*club, r).athletes, 1);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt WHERE is_inactive <> 0"), "3");

    // Accounts with their athletes: only accounts that have athletes.
    r = {};
    r.action = GlobalAction::InactivateAccounts;
    r.withAthletes = true;
    ApplyGlobalChange(*club, r);
    // The first two accounts were both activated earlier and have athletes, so they turn inactive;
    // the third has none and stays active.
    EXPECT_EQ(rows("SELECT is_inactive FROM Family ORDER BY family_no"), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(GlobalChangeQuestion(r, {}), "Inactivate Accounts and athletes tied to the selected accounts ?");

    r = {};
    r.action = GlobalAction::ChangeEscrow;
    r.escrow = M("12.5");
    r.status = StatusFilter::Both;
    EXPECT_EQ(ApplyGlobalChange(*club, r).accounts, 3);
    // Of the three accounts, just the third is still active, and it is also the one at XX, so its
    // escrow alone goes from 12.50 to 7.00.
    r.status = StatusFilter::ActiveOnly;
    r.escrow = M("7");
    r.facility = "XX";
    EXPECT_EQ(ApplyGlobalChange(*club, r).accounts, 1);
    EXPECT_EQ(rows("SELECT entryfee_escrow FROM Family ORDER BY family_no"),
              (QStringList{"125000", "125000", "70000"}));
    EXPECT_EQ(GlobalChangeReport(r, {1, 0}, "7.00"),
              "The changes have been made.\n\n1 Accounts had their escrow amounts revised to 7.00");
    // A facility code that holds a quote is a value, not SQL: looked up as
    // the club's, it is none of them, and nothing changes.
    r.facility = "X' OR '1'='1";
    r.escrow = M("9");
    try {
        ApplyGlobalChange(*club, r);
        // Without this the test would pass silently if the call returned normally, because the
        // amounts checked below would be unchanged in that case as well.
        ADD_FAILURE() << "a facility the club does not hold was taken";
    } catch (const DbError &e) {
        // Stops the test here when the error names no lost reference, since the next line
        // dereferences the optional.
        ASSERT_TRUE(goneReferenceOf(e).has_value()) << e.what();
        EXPECT_EQ(goneReferenceOf(e)->column, "facility_abbr");
    }
    EXPECT_EQ(rows("SELECT entryfee_escrow FROM Family ORDER BY family_no"),
              (QStringList{"125000", "125000", "70000"}));
    Q_UNUSED(lonely);
}

class StoredBalancesTest : public TransFixture
{ };

// The current balances follow the previous ones with the account's open
// rows (a charge of 50.00 each here), in the same commit.
TEST_F(StoredBalancesTest, PreviousBalancesWriteDayOneOnlyWithoutHistoryAndTheCurrentFromThem)
{
    const qint32 fresh = addAccount(1, "A");
    const qint32 closed = addAccount(2, "B");
    // The stored current balance of 150.00 exceeds the previous 100.00 by 50.00, the same as the
    // open charge added below, so the preview and the saved result can be checked against each
    // other.
    club->execute("UPDATE Family SET prevbal_1 = 1000000, curbal_1 = 1500000, prevbaldayone_1 = 10000, "
                  "start_date = '2020-01-01 00:00:00' WHERE family_no IN (?, ?)",
                  {fresh, closed});
    for (qint32 account : {fresh, closed})
        addTransaction(account, "D", QDate(2024, 7, 1), "50", "0");
    // This row is the one difference between the two accounts: it marks the second as having
    // history.
    club->execute("INSERT INTO History (family_no) VALUES (?)", {closed});
    const StoredBalances loaded = LoadStoredBalances(*club, fresh, 'C');
    ASSERT_TRUE(loaded.found);
    EXPECT_EQ(loaded.edited[1], Money()); // a Null previous balance reads as 0
    // The preview moves the current balance by the change in the previous one: 150.00 + (80.00 -
    // 100.00) = 130.00.
    EXPECT_EQ(PreviewCurrentBalance(M("80"), loaded.current[0], loaded.edited[0]), M("130"));

    const std::array<Money, 5> amounts{M("80"), M("1"), M("2"), M("3"), M("4")};
    ASSERT_TRUE(SaveStoredBalances(*club, fresh, 'C', loaded, amounts, QDate(2024, 6, 30)));
    ASSERT_TRUE(
        SaveStoredBalances(*club, closed, 'C', LoadStoredBalances(*club, closed, 'C'), amounts, QDate(2024, 6, 30)));
    // Both accounts get the new previous balances, the closeout date and a current balance of
    // 80.00 + 50.00. The one without history also takes the amounts as its day-one balances and
    // the date as its start date; the other keeps its 1.00, its Null and its 2020 start.
    EXPECT_EQ(rows("SELECT prevbal_1, prevbal_5, prevbaldayone_1, prevbaldayone_5, curbal_1, closeout_date, start_date "
                   "FROM Family ORDER BY family_no"),
              (QStringList{"800000|40000|800000|40000|1300000|2024-06-30 00:00:00|2024-06-30 00:00:00",
                           "800000|40000|10000|<null>|1300000|2024-06-30 00:00:00|2020-01-01 00:00:00"}));

    // No date given: the start date stays as stored.
    ASSERT_TRUE(SaveStoredBalances(*club, closed, 'H', LoadStoredBalances(*club, closed, 'H'), {M("5"), {}, {}, {}, {}},
                                   QDate()));
    // Under 'H' the amount goes to the day-one balance, 5.00, even though this account has
    // history, and the previous balance stays at 80.00.
    EXPECT_EQ(
        rows("SELECT prevbal_1, prevbaldayone_1, closeout_date, start_date FROM Family WHERE family_no = ?", {closed}),
        QStringList{"800000|50000|2024-06-30 00:00:00|2020-01-01 00:00:00"});
    // An account that is gone is never written, nor any other in its place.
    EXPECT_FALSE(SaveStoredBalances(*club, 999, 'C', loaded, amounts, QDate(2024, 1, 1)));
    EXPECT_FALSE(LoadStoredBalances(*club, 999, 'C').found);
}

class Descriptions : public TransFixture
{ };

TEST_F(Descriptions, AddEditDeleteWithBlankAndCaseBlindDuplicateChecks)
{
    // The flag is true to add and false to edit; the third argument names the row being edited.
    // Text of nothing but spaces counts as blank.
    EXPECT_EQ(SaveDescription(*club, true, " ", "   "), DescriptionSave::Blank);
    EXPECT_EQ(SaveDescription(*club, true, " ", "  banquet  "), DescriptionSave::Saved);
    EXPECT_EQ(SaveDescription(*club, true, " ", "Apparel"), DescriptionSave::Saved);
    EXPECT_EQ(SaveDescription(*club, true, " ", "BANQUET"), DescriptionSave::Duplicate);
    EXPECT_EQ(DescriptionSaveMessage(DescriptionSave::Duplicate), "This description already exists.");
    EXPECT_EQ(DescriptionList(*club), (QStringList{"Apparel", "banquet"}));

    // After trimming, the text differs from the edited row in case alone. That is no duplicate of
    // itself, and nothing is written, so the stored spelling stays "banquet".
    EXPECT_EQ(SaveDescription(*club, false, "banquet", " Banquet "), DescriptionSave::Unchanged);
    EXPECT_EQ(SaveDescription(*club, false, "banquet", "apparel"), DescriptionSave::Duplicate);
    EXPECT_EQ(SaveDescription(*club, false, "banquet", "Awards"), DescriptionSave::Saved);
    // A row no longer stored (deleted or renamed meanwhile) takes nothing.
    EXPECT_EQ(SaveDescription(*club, false, "Banquet", "Fresh"), DescriptionSave::Gone);
    EXPECT_EQ(DescriptionList(*club), (QStringList{"Apparel", "Awards"}));

    // Deleting matches as the duplicate check does, ignoring case and surrounding spaces; text
    // that matches no row returns false and leaves the list as it is.
    EXPECT_TRUE(DeleteDescription(*club, " awards "));
    EXPECT_FALSE(DeleteDescription(*club, "No descriptions setup"));
    EXPECT_EQ(DescriptionList(*club), QStringList{"Apparel"});
}

} // namespace
} // namespace zt::test
