/*
 * Runs the account, athlete and transaction deletions against a test database and checks both what
 * disappears and what stays. Each test fills the tables, queues the button answers the prompts
 * will receive, calls a deletion, then compares row counts, prompt texts and the current-record
 * globals. Answers are queued before the call that uses them, and the shown prompts accumulate
 * through a test, so later checks index past the earlier ones.
 */
#include "accounts/deletions.h"
#include "accounts_fixture.h"
#include "core/connections.h"
#include "core/session_state.h"

namespace zt::test {
namespace {

class DeletionsTest : public AccountsTest
{
protected:
    // An account with one athlete, one open and one closed-out transaction
    // (each with a split row) and one audit row; returns its family_no.
    qint32 accountWithEverything(qint32 acctNo, qint32 *openTran = nullptr)
    {
        const qint32 fam = addAccount(acctNo, QStringLiteral("Ross"));
        addAthlete(fam, QStringLiteral("Ross"), QStringLiteral("Amy"), QString(), QStringLiteral("F"));
        gDataDB->execute(
            QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, debit_amount) VALUES (?, 'D', 100000)"),
            {fam});
        // Read the id before the next insert, which would replace it; the split row below must
        // point at this transaction.
        const qint32 tran = qint32(gDataDB->lastInsertRowId());
        if (openTran)
            *openTran = tran;
        gDataDB->execute(QStringLiteral("INSERT INTO \"InvoiceSplitTran\" (invtran_ptr, split_order) VALUES (?, 1)"),
                         {tran});
        // The closed-out transaction exists only in History, so its number is made up rather than
        // generated. Account 1 gets 100001 and account 2 gets 100002, which keeps them apart from
        // each other and from the small row ids of open transactions.
        const qint32 closed = 100000 + acctNo;
        gDataDB->execute(QStringLiteral("INSERT INTO \"History\" (family_no, invtran_ptr) VALUES (?, ?)"),
                         {fam, closed});
        gDataDB->execute(QStringLiteral("INSERT INTO \"InvoiceSplitTran\" (invtran_ptr, split_order) VALUES (?, 1)"),
                         {closed});
        gDataDB->execute(QStringLiteral("INSERT INTO \"TranEdit\" (family_no) VALUES (?)"), {fam});
        return fam;
    }
    qint64 rowsOf(qint32 fam)
    {
        // A full account has one row in each of the five tables, so it counts 5. Split rows link
        // through invtran_ptr instead of family_no, so the tests count them separately.
        qint64 n = 0;
        for (const char *t : {"Family", "AthleteZT", "Transaction", "History", "TranEdit"})
            n += count(QString::fromLatin1(t), QStringLiteral("family_no = ?"), {fam});
        return n;
    }
};

TEST_F(DeletionsTest, AccountGoesWithEverythingItOwnsAndNothingElse)
{
    // The second, identical account shows up a deletion that reaches too far: its five rows must
    // survive.
    const qint32 keep = accountWithEverything(1);
    const qint32 gone = accountWithEverything(2);
    prompts.press(ui::Button::Yes);
    // The padded name checks trimming, as the prompt text below expects "Ross" without spaces.
    EXPECT_TRUE(DeleteOneFamily(*gDataDB, gone, QStringLiteral(" Ross "), QStringLiteral("Pat")));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Remove Account"));
    EXPECT_EQ(prompts.shown()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(prompts.shown()[0].text,
              QStringLiteral("Warning: This action will remove the selected account.\r\rDo you still want to remove: "
                             "Ross, Pat and all athletes and transactions related to this account ?"));
    EXPECT_EQ(gCurAccount, gone);
    EXPECT_EQ(rowsOf(gone), 0);
    EXPECT_EQ(rowsOf(keep), 5);
    // The split rows of the deleted account's open and closed-out transactions are gone too.
    EXPECT_EQ(count(QStringLiteral("InvoiceSplitTran")), 2);
}

TEST_F(DeletionsTest, AccountDeletionThatFailsHalfWayDeletesNothing)
{
    const qint32 fam = accountWithEverything(1);
    // The trigger makes the delete on TranEdit fail, so whatever was removed before that point has
    // to be restored for the counts below to hold.
    gDataDB->executeScript(QStringLiteral("CREATE TRIGGER stop_audit BEFORE DELETE ON \"TranEdit\" "
                                          "BEGIN SELECT RAISE(ABORT, 'audit rows are locked'); END"));
    // The reporter's box: Abort gives up.
    prompts.press(ui::Button::Yes).press(ui::Button::Abort);
    EXPECT_FALSE(DeleteOneFamily(*gDataDB, fam, QStringLiteral("Ross"), QStringLiteral("Pat")));
    EXPECT_EQ(rowsOf(fam), 5);
    EXPECT_EQ(count(QStringLiteral("InvoiceSplitTran")), 2);
}

TEST_F(DeletionsTest, AthleteAndTransactionWithItsSplits)
{
    qint32 tran = 0;
    const qint32 fam = accountWithEverything(1, &tran);
    const qint32 ath = addAthlete(fam, QStringLiteral(" Ross "), QStringLiteral("Lu"), QString(), QStringLiteral("M"));
    // A second split on the same transaction makes sure the deletion takes all of them, not just
    // one.
    gDataDB->execute(QStringLiteral("INSERT INTO \"InvoiceSplitTran\" (invtran_ptr, split_order) VALUES (?, 2)"),
                     {tran});

    prompts.press(ui::Button::Yes).press(ui::Button::Yes);
    EXPECT_TRUE(DeleteOneAthlete(*gDataDB, ath, QStringLiteral(" Ross "), QStringLiteral("Lu"), QString()));
    EXPECT_EQ(prompts.shown()[0].text,
              QStringLiteral("Warning: This action will remove the selected athlete.\r\r"
                             "Do you still want to remove: Ross, Lu ?"));
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Remove Athlete"));
    EXPECT_EQ(gCurAthlete, ath);
    // Amy, added by the helper, is the athlete who remains.
    EXPECT_EQ(count(QStringLiteral("AthleteZT"), QStringLiteral("family_no = ?"), {fam}), 1);

    EXPECT_TRUE(DeleteOneTransaction(*gDataDB, tran));
    EXPECT_EQ(prompts.shown()[1].title, QStringLiteral("Delete Transaction"));
    EXPECT_EQ(gCurTransaction, tran);
    EXPECT_EQ(count(QStringLiteral("Transaction")), 0);
    EXPECT_EQ(count(QStringLiteral("InvoiceSplitTran"), QStringLiteral("invtran_ptr = ?"), {tran}), 0);
    EXPECT_EQ(count(QStringLiteral("InvoiceSplitTran")), 1); // the history row's split stays

    // A list that still shows a transaction closed out meanwhile: its
    // history row and split rows are not the deletion's to take.
    const qint32 closed = qint32(cell(QStringLiteral("SELECT invtran_ptr FROM History")).toLongLong());
    prompts.press(ui::Button::Yes);
    // The call still reports success although no row in Transaction has this number.
    EXPECT_TRUE(DeleteOneTransaction(*gDataDB, closed));
    EXPECT_EQ(count(QStringLiteral("History"), QStringLiteral("invtran_ptr = ?"), {closed}), 1);
    EXPECT_EQ(count(QStringLiteral("InvoiceSplitTran"), QStringLiteral("invtran_ptr = ?"), {closed}), 1);
}

TEST_F(DeletionsTest, NoChangesNothingAndMultiUserModeRefuses)
{
    qint32 tran = 0;
    const qint32 fam = accountWithEverything(1, &tran);
    const qint32 ath = qint32(cell(QStringLiteral("SELECT ath_no FROM \"AthleteZT\"")).toLongLong());
    // One No for each of the three deletions that follow.
    prompts.press(ui::Button::No).press(ui::Button::No).press(ui::Button::No);
    EXPECT_FALSE(DeleteOneFamily(*gDataDB, fam, QStringLiteral("Ross"), QStringLiteral("Pat")));
    EXPECT_FALSE(DeleteOneAthlete(*gDataDB, ath, QStringLiteral("Ross"), QStringLiteral("Amy"), QStringLiteral("B")));
    EXPECT_FALSE(DeleteOneTransaction(*gDataDB, tran));
    EXPECT_EQ(rowsOf(fam), 5);
    // Declining must also leave the current account unset.
    EXPECT_EQ(gCurAccount, 0);

    // No answer is queued here because the permitted case shows no box.
    EXPECT_TRUE(DeletionAllowedInThisMode(true));
    gSingleUser = false;
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    EXPECT_FALSE(DeletionAllowedInThisMode(false));
    EXPECT_FALSE(DeletionAllowedInThisMode(true));
    // Skips the three declined confirmations. The exact match on the remaining two texts also
    // proves that the permitted call above added none. Passing false selects the athlete wording,
    // true the account wording.
    EXPECT_EQ(shownTexts().mid(3),
              (QStringList{QStringLiteral("Must be Admin User in Single-User Mode  to Delete Athletes."),
                           QStringLiteral("Must be Admin User in Single-User Mode  to Delete Accounts.")}));
}

} // namespace
} // namespace zt::test
