// Deletion with the cleared-item rule, memorizing, the split view, the
// editor's save, and account creation and deletion.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/memorized.h"
#include "checkbook/register_work.h"
#include "checkbook/transfers.h"

namespace zt::test {
namespace {

using namespace checkbook;

// Each test here starts from two accounts in one club: checking, type B, opened on 1 January 2026
// at 1000, and savings, type A, opened at 0. The balances the tests expect are counted from those
// two figures.
class RegisterWorkTest : public BooksFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because club is dereferenced on the very next line.
        BooksFixture::SetUp();
        checking = CreateAccount(*club, "Checking", "B", {2026, 1, 1}, M(1000));
        savings = CreateAccount(*club, "Savings", "A", {2026, 1, 1}, M(0));
        // Loaded once both accounts exist. A test that adds a further account to transfer to calls
        // it again before saving its rows.
        gLoadInvSubArray(*club);
    }
    // Reads the stored column afresh on each call, so a test can keep one result as its base and
    // compare later calls with it. It looks at checking only.
    Money beginBalance() { return money("SELECT begin_balance FROM ChkAccount WHERE acct_no = ?", {checking}); }
    qint32 checking = 0;
    qint32 savings = 0;
};

TEST_F(RegisterWorkTest, NewAccountStartsWithItsOpeningRow)
{
    const qint32 loan = CreateAccount(*club, "Loan", "L", {2026, 2, 1}, M(-250));
    // registerOf gives one text per row as payee, payment/deposit=balance. A negative opening
    // amount is entered as a payment: -250 becomes 250/0 with a balance of -250.
    EXPECT_EQ(registerOf(checking), QStringList({"Opening Balance 0/1000=1000"}));
    EXPECT_EQ(registerOf(loan), QStringList({"Opening Balance 250/0=-250"}));
    // The scalar query needs no further condition because each account holds just its opening row
    // at this point. Checking's row starts cleared and the loan's does not; the two accounts
    // differ both in type and in sign.
    EXPECT_EQ(club->scalar("SELECT check_stat FROM ChkTrans WHERE acct_no = ?", {checking}).toString(), "C");
    EXPECT_EQ(club->scalar("SELECT check_stat FROM ChkTrans WHERE acct_no = ?", {loan}).toString(), " ");
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {loan}), M(-250));
    // Only the first ten characters are compared, so a time part stored after the date makes no
    // difference.
    EXPECT_EQ(club->scalar("SELECT begin_date FROM ChkAccount WHERE acct_no = ?", {loan}).toString().left(10),
              "2026-02-01");
    RenameAccount(*club, loan, {}, "Car loan");
    // Joining the two columns checks in one go that the name changed and that the type letter L
    // survived the rename.
    EXPECT_EQ(club->scalar("SELECT acct_name || acct_type FROM ChkAccount WHERE acct_no = ?", {loan}).toString(),
              "Car loanL");
}

TEST_F(RegisterWorkTest, DeletingAClearedRowMovesTheReconciliationBase)
{
    const qint32 dep = save(checking, {2026, 1, 5}, "Dues", 0, 100);
    const qint32 chk = save(checking, {2026, 1, 6}, "Store", 40, 0);
    const qint32 open = save(checking, {2026, 1, 7}, "Open", 5, 0);
    // The status is set straight in the table, which leaves begin_balance alone. The base read on
    // the next line is therefore the reference point before any deletion.
    club->execute("UPDATE ChkTrans SET check_stat = 'C' WHERE splittran_ptr IN (?, ?)", {dep, chk});
    const Money base = beginBalance();
    EXPECT_EQ(DeleteTrans(*club, checking, dep), chk); // the next row becomes current
    // Deleting a cleared deposit of 100 takes 100 off the base. Deleting the cleared payment of 40
    // then gives 40 back, hence base - 100 + 40 = base - 60 further down.
    EXPECT_EQ(beginBalance(), base - M(100));
    DeleteTrans(*club, checking, chk);
    EXPECT_EQ(beginBalance(), base - M(60));
    // This row was never cleared, so the base must stay at base - 60 after it goes.
    EXPECT_EQ(DeleteTrans(*club, checking, open), 0); // the last row: none follows
    EXPECT_EQ(beginBalance(), base - M(60));
    EXPECT_EQ(registerOf(checking), QStringList({"Opening Balance 0/1000=1000"}));
    // The split rows have to go with their transactions; otherwise they would stay behind under
    // keys that no register row has.
    EXPECT_EQ(
        club->scalar("SELECT COUNT(*) FROM ChkSplitTran WHERE splittran_ptr IN (?,?,?)", {dep, chk, open}).toInt(), 0);
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

TEST_F(RegisterWorkTest, DeletingAParentRemovesItsMirrorAndRebalancesBothAccounts)
{
    // A negative category pointer names an account: -savings makes the split a transfer, and
    // saving it also writes a matching deposit, the mirror, in savings.
    const qint32 chk = save(checking, {2026, 1, 5}, "To savings", 300, 0, splits({{-savings, 300}}));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {savings}), M(300));
    // The mirror carries its parent's payee, which is how it is found here; savings' opening row
    // has another description.
    const qint32 mirror =
        club->scalar("SELECT splittran_ptr FROM ChkTrans WHERE acct_no = ? AND check_desc = 'To savings'", {savings})
            .toInt();
    EXPECT_TRUE(IsTransferChild(*club, savings, mirror));
    DeleteTrans(*club, checking, chk);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE splittran_ptr = ?", {mirror}).toInt(), 0);
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {savings}), Money());
    // Removing the 300 payment brings checking back to its opening 1000, while savings returns to
    // zero without having been touched directly.
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {checking}), M(1000));
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

TEST_F(RegisterWorkTest, AMirrorWhoseParentIsGoneIsAnOrdinaryRow)
{
    const qint32 chk = save(checking, {2026, 1, 5}, "To savings", 300, 0, splits({{-savings, 300}}));
    const qint32 mirror = club->scalar("SELECT splittran_ptr FROM ChkTrans WHERE acct_no = ? AND check_number = 0 "
                                       "AND check_desc = 'To savings'",
                                       {savings})
                              .toInt();
    // The row is removed by plain SQL because DeleteTrans would take the mirror along. What
    // remains is a mirror with no parent transaction, and that must no longer count as a transfer
    // child.
    club->execute("DELETE FROM ChkTrans WHERE splittran_ptr = ?", {chk});
    EXPECT_FALSE(IsTransferChild(*club, savings, mirror));
}

TEST_F(RegisterWorkTest, MemorizingReplacesOrAddsAndKeepsTheSplitsInline)
{
    const qint32 chk = save(checking, {2026, 1, 5}, "Rent", 100, 0, splits({{13, 50}, {12, 30}, {-savings, 20}}));
    // Reads the register row again on every call, so a later change to the check reaches the
    // template. MemorizedOfPayee supplies the key of an existing template, or 0 if there is none,
    // and replace decides whether that one is overwritten or another is added.
    const auto memorize = [&](bool replace) {
        const std::optional<RowToMemorize> row = ReadRowToMemorize(*club, checking, chk);
        EXPECT_TRUE(row.has_value());
        const std::optional<qint32> stored =
            MemorizeRow(*club, checking, *row, MemorizedOfPayee(*club, checking, row->payee), replace);
        EXPECT_TRUE(stored.has_value());
        return stored.value_or(0);
    };
    memorize(false);
    const db::ResultSet mem = club->select("SELECT * FROM ChkMemorizedTran");
    ASSERT_EQ(mem.size(), 1);
    EXPECT_EQ(mem.value(0, "check_desc").toString(), "Rent");
    EXPECT_EQ(mem.value(0, "debit_amount").toLongLong(), M(100).raw());
    // The splits sit in numbered columns of the template row itself, in split order, and a
    // transfer keeps its negative account number. Slots beyond the three used read as 0.
    EXPECT_EQ(mem.value(0, "cat_ptr1").toInt(), 13);
    EXPECT_EQ(mem.value(0, "cat_ptr3").toInt(), -savings);
    EXPECT_EQ(mem.value(0, "split_amt2").toLongLong(), M(30).raw());
    EXPECT_EQ(mem.value(0, "cat_ptr4").toInt(), 0);
    EXPECT_EQ(mem.value(0, "split_amt15").toLongLong(), 0);
    EXPECT_NE(MemorizedOfPayee(*club, checking, "Rent"), 0);
    // Templates belong to one account: the same payee is not found from savings.
    EXPECT_EQ(MemorizedOfPayee(*club, savings, "Rent"), 0);

    // Only the amount rises to 120; the splits still add up to 50 + 30 + 20 = 100. The missing 20
    // shows up when the template is reused below.
    club->execute("UPDATE ChkTrans SET debit_amount = ? WHERE splittran_ptr = ?", {QVariant::fromValue(M(120)), chk});
    const qint32 replaced = memorize(true);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkMemorizedTran").toInt(), 1);
    EXPECT_EQ(money("SELECT debit_amount FROM ChkMemorizedTran WHERE mem_ptr = ?", {replaced}), M(120));
    // Without replace a second template is added even though the payee already has one.
    memorize(false);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkMemorizedTran WHERE check_desc = 'Rent'").toInt(), 2);

    // Reuse: the memorized splits load into a fresh array for a new check.
    GridArray a;
    // The array is initialised before the template's splits are loaded into it.
    gNewChkSplitArray(a);
    gLoadMemSplitArray(a, ReadMemorizedSplits(*club, replaced));
    const qint32 reused = save(checking, {2026, 2, 5}, "Rent", 120, 0, a);
    // The three splits cover 100 of the 120, so saving adds a fourth with category 0 for the
    // remaining 20.
    EXPECT_EQ(splitRows(reused),
              QStringList({"1:13:50", "2:12:30", QStringLiteral("3:%1:20").arg(-savings), "4:0:20"}));
    // One mirror comes from the original check and one from the reused template: a transfer split
    // taken from a template creates its mirror like any other.
    EXPECT_EQ(
        club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ? AND check_desc = 'Rent'", {savings}).toInt(), 2);
}

TEST_F(RegisterWorkTest, TemplateListAmountsSplitRewriteAndDeleteTouchOnlyTheirRows)
{
    EXPECT_EQ(AccountTypeLetter(*club, checking), "B");
    EXPECT_EQ(AccountTypeLetter(*club, savings), "A");
    // An unknown account number yields an empty letter, not an error.
    EXPECT_EQ(AccountTypeLetter(*club, 999), "");
    club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, cat_ptr1, sub_ptr1, debit_amount, check_note, "
                  "cat_ptr2, split_amt2) VALUES (?, 'Rent', 13, 21, ?, 'monthly', 12, ?)",
                  {checking, QVariant::fromValue(M(100)), QVariant::fromValue(M(40))});
    club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, credit_amount) VALUES (?, 'Dues', ?)",
                  {checking, QVariant::fromValue(M(25))});
    // A template of another account, there to show that listing checking leaves it out.
    club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc) VALUES (?, 'Other account')", {savings});

    const std::vector<MemorizedListRow> rows = ListMemorized(*club, checking);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].payee, "Dues"); // by payee
    // An amount the insert left out appears in the list as no value, whereas ReadMemorizedAmounts
    // below returns zero for Rent's missing deposit.
    EXPECT_FALSE(rows[0].payment.has_value());
    EXPECT_EQ(rows[0].deposit, M(25));
    EXPECT_EQ(rows[1].payee, "Rent");
    EXPECT_EQ(rows[1].catPtr, 13);
    EXPECT_EQ(rows[1].subPtr, 21);
    EXPECT_EQ(rows[1].payment, M(100));
    EXPECT_EQ(rows[1].note, "monthly");
    const qint32 rent = rows[1].memPtr;

    const std::optional<MemorizedAmounts> amounts = ReadMemorizedAmounts(*club, rent);
    ASSERT_TRUE(amounts.has_value());
    EXPECT_EQ(amounts->payment, M(100));
    EXPECT_EQ(amounts->deposit, M(0));
    EXPECT_FALSE(ReadMemorizedAmounts(*club, 9999).has_value());

    // The split rewrite writes the slots that changed and leaves payee, amounts and note alone.
    SaveMemorizedSplits(*club, rent, ReadMemorizedSplits(*club, rent),
                        MemorizedSplitsFromArray(splits({{-savings, 60}, {11, 40}})));
    const MemorizedSplits back = ReadMemorizedSplits(*club, rent);
    // The arrays count from 0, so cat[0] is the column cat_ptr1. Its subcategory was 21 under
    // category 13 and must be cleared now that the slot holds a transfer.
    EXPECT_EQ(back.cat[0], -savings);
    EXPECT_EQ(back.amount[0], M(60));
    EXPECT_EQ(back.cat[1], 11);
    EXPECT_EQ(back.sub[0], 0);
    EXPECT_EQ(ListMemorized(*club, checking)[1].payment, M(100));
    EXPECT_EQ(ListMemorized(*club, checking)[1].note, "monthly");

    DeleteMemorized(*club, rent);
    ASSERT_EQ(ListMemorized(*club, checking).size(), 1u);
    EXPECT_EQ(ListMemorized(*club, savings).size(), 1u);
}

TEST_F(RegisterWorkTest, SplitViewStoresSplitsMirrorsAndRemainderButRefusesAMirror)
{
    const qint32 chk = save(checking, {2026, 1, 5}, "Store", 100, 0, splits({{12, 100}}));
    GridArray previous;
    gNewChkSplitArray(previous);
    gLoadChkSplitArray(*club, previous, checking, chk);
    const GridArray working = splits({{12, 30}, {-savings, 50}});
    ASSERT_TRUE(SaveSplitView(*club, checking, chk, previous, working));
    // The new splits cover 30 + 50 of the 100 payment, so a third with category 0 takes the
    // remaining 20. Savings receives only the 50 of its own split.
    EXPECT_EQ(splitRows(chk), QStringList({"1:12:30", QStringLiteral("2:%1:50").arg(-savings), "3:0:20"}));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {savings}), M(50));

    const qint32 mirror =
        club->scalar("SELECT splittran_ptr FROM ChkTrans WHERE acct_no = ? AND check_desc = 'Store'", {savings})
            .toInt();
    GridArray mirrorSplits;
    gNewChkSplitArray(mirrorSplits);
    gLoadChkSplitArray(*club, mirrorSplits, savings, mirror);
    // A mirror's splits follow its parent, so the save is refused with false even when nothing
    // differs. Checking keeps its two rows, the opening one and the check.
    EXPECT_FALSE(SaveSplitView(*club, savings, mirror, mirrorSplits, mirrorSplits));
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ?", {checking}).toInt(), 2);
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

TEST_F(RegisterWorkTest, SaveChecksPayeeNumbersAndTheClearedQuestion)
{
    EXPECT_EQ(CheckNumberFromText("101abc"), 101);
    EXPECT_EQ(CheckNumberFromText("abc"), 0);
    // A negative entry is stored as zero. Thousands commas are accepted, as the next line shows.
    EXPECT_EQ(StoredAmount("-5.00"), Money());
    EXPECT_EQ(StoredAmount("1,234.5"), M(1234.5));
    const qint32 chk = save(checking, {2026, 1, 5}, "Store", 40, 0, splits({}), "101");
    // The last argument is the key of the row being edited, 0 for a new one. A row does not clash
    // with its own number, other accounts do not count, and number 0 is not reported as a
    // duplicate.
    EXPECT_TRUE(IsDuplicateCheckNumber(*club, checking, 101, 0));
    EXPECT_FALSE(IsDuplicateCheckNumber(*club, checking, 101, chk));
    EXPECT_FALSE(IsDuplicateCheckNumber(*club, savings, 101, 0));
    EXPECT_FALSE(IsDuplicateCheckNumber(*club, checking, 0, 0));

    // One edit of a row: status and amounts before and after, whether the user must be asked, and
    // how far the base moves. The change is compared only where asks is true.
    struct Case
    {
        const char *oldStatus, *newStatus;
        double oldPay, oldDep, pay, dep;
        bool asks;
        double change;
    };
    // The change is the row's cleared effect after the edit minus that before it, deposits
    // counting up and payments down. Clearing a payment of 40 gives -40, a cleared deposit raised
    // from 100 to 120 gives 20, and unclearing one of 100 gives -100. A cleared row left as it was
    // asks nothing, nor does the status *, which does not count as cleared.
    const Case cases[] = {
        {" ", "C", 40, 0, 40, 0, true, -40},    {"C", "C", 0, 100, 0, 120, true, 20},
        {"C", " ", 0, 100, 0, 100, true, -100}, {"C", "C", 0, 100, 0, 100, false, 0},
        {" ", "*", 40, 0, 40, 0, false, 0},
    };
    for (const Case &c : cases) {
        TransInput in;
        in.key = chk;
        in.oldStatus = c.oldStatus;
        in.status = c.newStatus;
        in.oldPayment = M(c.oldPay);
        in.oldDeposit = M(c.oldDep);
        // The new amounts go in as text, as typed in the editor, while the old ones are Money
        // values.
        in.paymentText = QString::number(c.pay);
        in.depositText = QString::number(c.dep);
        EXPECT_EQ(!ClearedQuestion(in).isEmpty(), c.asks) << c.oldStatus << c.newStatus;
        if (c.asks) {
            EXPECT_EQ(ClearedBaseChange(in), M(c.change)) << c.oldStatus << c.newStatus;
        }
    }

    // Marked cleared and saved with Yes: the base moves with the row.
    const Money base = beginBalance();
    TransInput in;
    in.acctNo = checking;
    in.key = chk;
    in.date = {2026, 1, 5};
    // The spaces around the payee must be trimmed on saving; the stored description is checked as
    // Store at the end.
    in.payee = " Store ";
    in.paymentText = "40.00";
    in.oldStatus = " ";
    in.status = "C";
    in.oldPayment = M(40);
    in.splits = splits({});
    in.previous = splits({});
    SaveTrans(*club, in, true);
    EXPECT_EQ(beginBalance(), base - M(40));
    EXPECT_EQ(club->scalar("SELECT check_stat || check_desc FROM ChkTrans WHERE splittran_ptr = ?", {chk}).toString(),
              "CStore");
}

TEST_F(RegisterWorkTest, MovingARowLaterKeepsEveryBalanceRight)
{
    const qint32 a = save(checking, {2026, 1, 5}, "A", 100, 0);
    save(checking, {2026, 1, 6}, "B", 0, 50);
    save(checking, {2026, 1, 7}, "C", 10, 0);
    TransInput in;
    in.acctNo = checking;
    in.key = a;
    // The row moves from first to last among the three and grows from 100 to 120, so the balances
    // of B and C change as well: 1000 + 50 = 1050, then 1040, then 920.
    in.date = {2026, 1, 9};
    in.payee = "A";
    in.paymentText = "120.00";
    in.oldPayment = M(100);
    in.oldStatus = " ";
    in.splits = splits({{12, 120}});
    in.previous = splits({});
    SaveTrans(*club, in, true);
    EXPECT_EQ(registerOf(checking),
              QStringList({"Opening Balance 0/1000=1000", "B 0/50=1050", "C 10/0=1040", "A 120/0=920"}));
    // The split covers the whole 120, so no remainder row is added.
    EXPECT_EQ(splitRows(a), QStringList({"1:12:120"}));
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

TEST_F(RegisterWorkTest, DeletingAnAccountRepairsTheOtherAccountsTransferSplits)
{
    const qint32 card = CreateAccount(*club, "Card", "L", {2026, 1, 1}, M(0));
    gLoadInvSubArray(*club);
    // Checking pays into savings (a mirror in savings) and savings pays the card.
    const qint32 chk = save(checking, {2026, 1, 5}, "Move", 100, 0, splits({{12, 40}, {-savings, 60}}));
    save(savings, {2026, 1, 6}, "Card bill", 25, 0, splits({{-card, 25}}));
    // This puts a deposit of 10 into checking as a mirror, whose split is linked to the row in
    // savings that is about to disappear.
    const qint32 fromSavings = save(savings, {2026, 1, 7}, "Back", 10, 0, splits({{-checking, 10}}));
    club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, cat_ptr1, split_amt1, cat_ptr2, split_amt2) "
                  "VALUES (?, 'Mem', ?, ?, 12, ?)",
                  {checking, -savings, QVariant::fromValue(M(5)), QVariant::fromValue(M(6))});
    club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc) VALUES (?, 'Own')", {savings});
    // Read after the saves above: 1000 - 100 + 10 = 910. Deleting savings must not alter it,
    // because money already moved stays in checking's register.
    const Money checkingBalance = money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {checking});

    DeleteAccount(*club, savings);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ?", {savings}).toInt(), 0);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkAccount WHERE acct_no = ?", {savings}).toInt(), 0);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkMemorizedTran WHERE acct_no = ?", {savings}).toInt(), 0);
    // No condition is needed, since only checking's template is left. The transfer slot is emptied
    // in place, and category 12 stays in slot 2 instead of moving up.
    EXPECT_EQ(club->scalar("SELECT cat_ptr1 || '/' || split_amt1 || '/' || cat_ptr2 FROM ChkMemorizedTran").toString(),
              "0/0/12");
    // The check keeps its category and the transfer's share joins the remainder.
    EXPECT_EQ(splitRows(chk), QStringList({"1:12:40", "2:0:60"}));
    // The mirror of savings' payment in checking became an ordinary deposit.
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkSplitTran WHERE trans_link = ?", {fromSavings}).toInt(), 0);
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {checking}), checkingBalance);
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

TEST_F(RegisterWorkTest, AccountReportListsNameTypeAndBalance)
{
    const qint32 loan = CreateAccount(*club, "Car loan", "L", {2026, 1, 1}, M(-12.5));
    // A type letter the report has no name for is listed as Bank, which the Savings line below
    // shows.
    club->execute("UPDATE ChkAccount SET acct_type = 'X' WHERE acct_no = ?", {savings});
    const GridArray lines = AccountReportLines(*club);
    QStringList texts;
    // The lines start at row 1. Column 0 holds the text and column 1 a flag that is set on the two
    // heading lines, shown here as B.
    for (int r = 1; r <= lines.rowUpper(); ++r)
        texts << (lines.value(r, 1).toBool() ? "B|" : " |") + lines.value(r, 0).toString();
    // The accounts come out by name, so Car loan leads although it was created last.
    EXPECT_EQ(texts,
              QStringList({
                  "B|Account Name                         Type          Ending Balance",
                  "B|-----------------------------------  ------------  --------------",
                  " |Car loan                             Liability             -12.50",
                  " |Checking                             Bank                1,000.00",
                  " |Savings                              Bank                    0.00",
              }));
    Q_UNUSED(loan);
}

} // namespace
} // namespace zt::test
