// The split array, the remainder split, transfers with their sign table and
// running balances, on a real club database.
#include "books_fixture.h"
#include "checkbook/reconcile.h"
#include "checkbook/register_work.h"
#include "checkbook/transfers.h"
#include "core/connections.h"
#include "core/money_text.h"

namespace zt::test {
namespace {

using namespace checkbook;

// Runs the split, transfer and balance code against stored rows and reads the results back as
// short texts. Splits travel in an array of texts. Saving it stores the rows that have amounts,
// and a negative category key names another account, which then receives a mirror row linked back
// to the parent. Balances are recomputed from the stored rows afterwards. The tests share the
// fixture's club; some write rows directly to reach states that the save would not produce, while
// others follow the whole path from edit to reconciliation.
class SplitArrayTest : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        // The accounts the splits belong to.
        bareAccount(1, "Checking", "B");
        // A second account lets the load test store a split under the same transaction key, 50,
        // and show that the account number is part of the lookup.
        bareAccount(2, "Card", "L");
    }
};

TEST_F(SplitArrayTest, FreshArrayHoldsRowNumbersBlanksZeroAmountsAndZeroKeys)
{
    GridArray a;
    // The call sets the bounds as well as the contents: rows 1 to 15 and columns up to 6. Column 0
    // is the row number, 1 and 2 are the texts, 3 is the amount, 5 and 6 are the category and
    // subcategory keys.
    gNewChkSplitArray(a);
    ASSERT_EQ(a.rowLower(), 1);
    ASSERT_EQ(a.rowUpper(), 15);
    ASSERT_EQ(a.colUpper(), 6);
    for (int r = 1; r <= 15; ++r) {
        EXPECT_EQ(a.value(r, 0).toString(), QString::number(r));
        // An unused category is one blank, not an empty text; a stored split with category 0 reads
        // "Other" instead.
        EXPECT_EQ(a.value(r, 1).toString(), " ");
        EXPECT_EQ(a.value(r, 3).toString(), "0.00");
        EXPECT_EQ(a.value(r, 5).toString(), "0");
        EXPECT_EQ(a.value(r, 6).toString(), "0");
    }
}

TEST_F(SplitArrayTest, LoadShowsStoredSplitsWithTheirTextsAndSkipsOrdersOutsideTheArray)
{
    bareAccount(7, "Savings", "A");
    // Amounts are stored in ten-thousandths: 12345000 is 1,234.50 and 1250 is 0.125. Category -7
    // means a transfer to account 7. Orders 0 and 16 fall just outside the array's rows, and the
    // last split belongs to account 2.
    club->execute(
        "INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, split_amount) VALUES "
        "(1, 50, 1, 11, 21, 12345000), (1, 50, 2, 12, 0, -12345000), (1, 50, 3, -7, 0, 1250),"
        "(1, 50, 4, 0, 0, 0), (1, 50, 16, 13, 0, 10000), (1, 50, 0, 13, 0, 10000), (2, 50, 5, 13, 0, 10000)");
    GridArray a;
    // The load fills rows by split order and leaves the others alone, so it needs an array that
    // already has its fifteen fresh rows.
    gNewChkSplitArray(a);
    gLoadChkSplitArray(*club, a, 1, 50);
    EXPECT_EQ(a.value(1, 1).toString(), "Dues  (Income)");
    EXPECT_EQ(a.value(1, 2).toString(), "Office");
    EXPECT_EQ(a.value(1, 3).toString(), "1,234.50");
    EXPECT_EQ(a.value(2, 1).toString(), "Supplies  (Expense)");
    EXPECT_EQ(a.value(2, 3).toString(), "-1,234.50");
    // A transfer shows the account's name in brackets, while the key column keeps the minus sign
    // that marks it as a transfer.
    EXPECT_EQ(a.value(3, 1).toString(), "[Savings]");
    EXPECT_EQ(a.value(3, 5).toString(), "-7");
    EXPECT_EQ(a.value(3, 3).toString(), "0.125"); // every decimal: saved back as stored
    EXPECT_EQ(a.value(4, 1).toString(), "Other");
    EXPECT_EQ(a.value(4, 5).toString(), "0");
    // order 0 and 16 and the other account's split leave the rest fresh
    for (int r = 5; r <= 15; ++r)
        EXPECT_EQ(a.value(r, 5).toString(), "0") << r;
}

TEST_F(SplitArrayTest, SaveDropsRowsWithoutAmountAndNumbersTheRestInOrder)
{
    // The middle row has a category but no amount. It is dropped, so the third row is stored with
    // order 2 and the call returns 2, the number of splits written.
    GridArray a = splits({{11, 10}, {12, 0}, {13, 30}});
    EXPECT_EQ(gSaveChkSplitArray(*club, 90, a, 1), 2);
    EXPECT_EQ(splitRows(90), QStringList({"1:11:10", "2:13:30"}));
}

// One stored transaction and the splits expected once the remainder is settled. The payment
// decides the amount to cover, or the deposit when there is no payment.
struct RemainderCase
{
    const char *name;
    std::vector<std::tuple<int, int, double>> stored; // order, cat, amount
    // The number of splits stored beforehand, passed on to gBalanceChkSplits.
    int count;
    double payment, deposit;
    // Texts of the form order:category:amount, as splitRows gives them.
    QStringList expected;
};

TEST_F(SplitArrayTest, RemainderCoversWhatTheSplitsDoNot)
{
    // Fifteen splits of 10 fill every row the array has, so the remainder of 200 - 150 = 50 has to
    // go to order 16.
    std::vector<std::tuple<int, int, double>> fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen.emplace_back(i, 11, 10);
    QStringList fifteenOut;
    for (int i = 1; i <= 15; ++i)
        fifteenOut << QStringLiteral("%1:11:10").arg(i);
    // Uncategorised splits do not count as covered; they are replaced. In the first case 100 - 60
    // = 40 is written in place of the typed 30. The new split follows the highest order that is
    // kept, so replacing order 1 in the third case gives order 3 and leaves a gap at 1. Splits of
    // 120 against 100 give -20.
    const std::vector<RemainderCase> cases = {
        {"typed uncategorised part is replaced", {{1, 12, 60}, {2, 0, 30}}, 2, 100, 0, {"1:12:60", "2:0:40"}},
        {"splits above the amount", {{1, 12, 70}, {2, 13, 50}}, 2, 100, 0, {"1:12:70", "2:13:50", "3:0:-20"}},
        {"uncategorised first row", {{1, 0, 40}, {2, 12, 60}}, 2, 100, 0, {"2:12:60", "3:0:40"}},
        {"nothing remains", {{1, 12, 100}}, 1, 100, 0, {"1:12:100"}},
        {"zero transaction", {}, 0, 0, 0, {}},
        {"no splits at all", {}, 0, 0, 75, {"1:0:75"}},
        {"deposit when no payment", {{1, 11, 20}}, 1, 0, 50, {"1:11:20", "2:0:30"}},
        {"after fifteen rows", fifteen, 15, 200, 0, fifteenOut + QStringList{"16:0:50"}},
    };
    qint32 key = 100;
    for (const RemainderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh key for each case keeps the splits of earlier cases out of the result.
        ++key;
        for (const auto &[order, cat, amount] : c.stored)
            club->execute(
                "INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, split_amount) "
                "VALUES (1,?,?,?,0,?)",
                {key, order, cat, QVariant::fromValue(M(amount))});
        // The function works on stored splits rather than on an array, so the rows have to be in
        // the table before the call.
        gBalanceChkSplits(*club, key, 1, c.count, M(c.payment), M(c.deposit));
        EXPECT_EQ(splitRows(key), c.expected);
    }
}

TEST_F(SplitArrayTest, MemorizedSplitsKeepKeysAbove32767)
{
    club->execute("INSERT INTO ChkAccount (acct_no, acct_name, acct_type) VALUES (40000, 'Big', 'B')");
    // The account was inserted directly, so the lists are reloaded to let its name be found for
    // "[Big]".
    gLoadInvSubArray(*club);
    MemorizedSplits mem;
    // The memorized slots count from 0 and the array rows from 1, so slot 0 appears in row 1. The
    // keys 40000 and 70000 do not fit a signed 16-bit integer and would come back changed if a
    // step narrowed them.
    mem.cat[0] = -40000;
    mem.amount[0] = M(5);
    mem.cat[1] = 11;
    mem.sub[1] = 70000;
    mem.amount[1] = M(2.5);
    GridArray a;
    gNewChkSplitArray(a);
    gLoadMemSplitArray(a, mem);
    EXPECT_EQ(a.value(1, 5).toString(), "-40000");
    EXPECT_EQ(a.value(1, 1).toString(), "[Big]");
    EXPECT_EQ(a.value(2, 6).toString(), "70000");
    // The way back reads the key columns, so the texts shown for category and account play no
    // part. Slots whose rows were left fresh return category 0.
    const MemorizedSplits back = MemorizedSplitsFromArray(a);
    EXPECT_EQ(back.cat[0], -40000);
    EXPECT_EQ(back.sub[1], 70000);
    EXPECT_EQ(back.amount[1], M(2.5));
    EXPECT_EQ(back.cat[2], 0);
}

TEST(TransferSigns, MirrorSideFollowsTheTable)
{
    // The first four values are the input, the last two the expected sides of the mirror. The
    // liability flag describes the account that receives the mirror.
    struct Row
    {
        bool liability;
        double payment, deposit, split;
        double debit, credit;
    };
    // A positive split of a payment is a credit in an ordinary account. A deposit, a liability and
    // a negative split each swap the side, and the amount is stored without its sign. A payment
    // with a split of -30 into a liability swaps twice and gives a credit of 30. With neither
    // payment nor deposit both sides are 0.
    const Row table[] = {
        {false, 100, 0, 100, 0, 100}, {false, 100, 0, -30, 30, 0}, {false, 0, 100, 100, 100, 0},
        {false, 0, 100, -30, 0, 30},  {true, 100, 0, 100, 100, 0}, {true, 100, 0, -30, 0, 30},
        {true, 0, 100, 100, 0, 100},  {true, 0, 100, -30, 30, 0},  {false, 0, 0, 25, 0, 0},
        {true, 0, 0, 25, 0, 0},
    };
    for (const Row &r : table) {
        const MirrorAmounts m = MirrorSides(r.liability, M(r.payment), M(r.deposit), M(r.split));
        EXPECT_EQ(m.debit, M(r.debit)) << r.liability << " " << r.payment << " " << r.deposit << " " << r.split;
        EXPECT_EQ(m.credit, M(r.credit)) << r.liability << " " << r.payment << " " << r.deposit << " " << r.split;
    }
}

// Account 1 holds the parents; accounts 2 and 3 receive mirrors as an ordinary account and as a
// liability, so that both halves of the sign table are reached through real saves.
class TransferTest : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        bareAccount(1, "Checking", "B");
        bareAccount(2, "Savings", "A");
        bareAccount(3, "Card", "L");
    }

    // Edits a stored row as the editor's OK does, with its splits as loaded
    // and the figures it showed; gives the question about a cleared mirror
    // that the editor asks first (answered Yes).
    QString edit(qint32 key, const QDate &date, const QString &payee, double pay, const GridArray &rows,
                 const QString &note = {})
    {
        TransInput in;
        in.acctNo = 1;
        in.key = key;
        in.date = date;
        in.payee = payee;
        in.note = note;
        // The number is read back from the stored row, so an edit never counts as a change of it.
        in.checkNumberText =
            club->scalar("SELECT check_number FROM ChkTrans WHERE splittran_ptr = ?", {key}).toString();
        in.paymentText = QString::number(pay, 'f', 2);
        in.depositText = "0.00";
        in.splits = rows;
        // The previous splits have to be read before the save, which replaces them. Comparing them
        // with the new ones shows which transfers changed.
        gNewChkSplitArray(in.previous);
        gLoadChkSplitArray(*club, in.previous, 1, key);
        // Old and new status are set alike, so the edit itself does not touch the parent's
        // reconciliation mark.
        in.status = in.oldStatus =
            club->scalar("SELECT check_stat FROM ChkTrans WHERE splittran_ptr = ?", {key}).toString();
        in.oldPayment = money("SELECT debit_amount FROM ChkTrans WHERE splittran_ptr = ?", {key});
        // The question comes before the save, because a changed transfer loses its cleared mirror
        // in the save and nothing would be left to ask about.
        const QString question = ClearedMirrorQuestion(*club, in);
        SaveTrans(*club, in, true);
        return question;
    }
    // Ticks every row the next reconciliation of the account offers and
    // finishes it against a statement that ends where they take it.
    void reconcileAll(qint32 acct)
    {
        // The image is filled together with the array, and both are handed to the finish.
        ReconcileImage image;
        GridArray rec = BuildReconcileArray(*club, acct, QDate::currentDate(), &image);
        Money net;
        for (int r = rec.rowLower(); r <= rec.rowUpper(); ++r) {
            rec.setValue(r, RecClear, true);
            // The amount texts carry their sign, so deposits add and payments subtract.
            net += AmountFromText(rec.value(r, RecAmount).toString());
        }
        // Taking begin + net as the statement's end makes the difference 0, which the finish
        // requires. A single mirror of 50 on a base of 0 moves the base to 50.
        const Money begin = money("SELECT begin_balance FROM ChkAccount WHERE acct_no = ?", {acct});
        ASSERT_TRUE(FinishReconcile(*club, rec, image, acct, begin, begin + net, {2026, 3, 31}));
    }
    // The account's mirrors as "key date desc debit/credit stat" texts.
    QStringList mirrorsIn(qint32 acct)
    {
        // The key comes first, so section(' ', 0, 0) gives it and section(' ', 1) gives the rest.
        // The status comes last: a cleared row ends in " C" and an uncleared one in two blanks,
        // the separator and the status itself.
        QStringList out;
        for (const QVariantList &r : club->select("SELECT splittran_ptr, check_date, check_desc, debit_amount, "
                                                  "credit_amount, check_stat FROM ChkTrans WHERE acct_no = ? "
                                                  "ORDER BY splittran_ptr",
                                                  {acct})
                                         .rows)
            out << QStringLiteral("%1 %2 %3 %4/%5 %6")
                       .arg(r[0].toString(), r[1].toString().left(10), r[2].toString())
                       .arg(Money::fromRaw(r[3].toLongLong()).toDouble())
                       .arg(Money::fromRaw(r[4].toLongLong()).toDouble())
                       .arg(r[5].toString());
        return out;
    }
};

TEST_F(TransferTest, CheckToSavingsBecomesItsDepositWithALinkedSplit)
{
    // Category -2 sends the whole check to account 2. The number 101 stays with the parent; the
    // mirror gets number 0.
    const qint32 check = save(1, {2026, 3, 3}, "Savings", 100, 0, splits({{-2, 100}}), "101");
    const db::ResultSet mirror = club->select("SELECT splittran_ptr, check_date, check_number, check_desc, check_stat, "
                                              "credit_amount, debit_amount FROM ChkTrans WHERE acct_no = 2");
    ASSERT_EQ(mirror.size(), 1);
    EXPECT_EQ(mirror.value(0, "check_date").toString().left(10), "2026-03-03");
    EXPECT_EQ(mirror.value(0, "check_number").toInt(), 0);
    EXPECT_EQ(mirror.value(0, "check_desc").toString(), "Savings");
    EXPECT_EQ(mirror.value(0, "check_stat").toString(), " ");
    EXPECT_EQ(mirror.value(0, "credit_amount").toLongLong(), M(100).raw());
    // The side the mirror does not take holds 0.00 like every other row's, not Null.
    EXPECT_FALSE(mirror.value(0, "debit_amount").isNull());
    EXPECT_EQ(mirror.value(0, "debit_amount").toLongLong(), 0);
    const qint32 mirrorKey = mirror.value(0, "splittran_ptr").toInt();
    const db::ResultSet split = club->select("SELECT split_order, cat_ptr, split_amount, trans_fer, trans_link FROM "
                                             "ChkSplitTran WHERE splittran_ptr = ?",
                                             {mirrorKey});
    ASSERT_EQ(split.size(), 1);
    // The mirror's only split points back: category -1 is account 1, trans_fer is 1 and trans_link
    // holds the parent's key.
    EXPECT_EQ(split.rows[0], (QVariantList{1, -1, M(100).raw(), 1, check}));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = 2"), M(100));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = 1"), M(-100));
    // Only the receiving side counts as a child, even though the parent's split also names a
    // transfer.
    EXPECT_TRUE(IsTransferChild(*club, 2, mirrorKey));
    EXPECT_FALSE(IsTransferChild(*club, 1, check));
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

TEST_F(TransferTest, LiabilitiesAndNegativeSplitsTakeTheOtherSide)
{
    save(1, {2026, 3, 3}, "Card payment", 100, 0, splits({{-3, 100}}));
    save(1, {2026, 3, 4}, "Loan drawn", 0, 100, splits({{-3, 100}}));
    // The splits net to 130 - 30 = 100, the amount of the check. The negative part takes money out
    // of Savings, so its mirror is a debit of 30.
    save(1, {2026, 3, 5}, "Mixed", 100, 0, splits({{12, 130}, {-2, -30}}));
    // The liability takes the payment as a debit and the deposit as a credit. Its balance is still
    // credits less debits: -100, then 0.
    EXPECT_EQ(registerOf(3), QStringList({"Card payment 100/0=-100", "Loan drawn 0/100=0"}));
    EXPECT_EQ(registerOf(2), QStringList({"Mixed 30/0=-30"}));
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

// A transfer whose mirror the other account has reconciled, edited in the
// parent's account: every change of the parent (payee, date, amount, note,
// account) asks first, naming the account, and then makes the mirror anew
// with a new key and the status " "; the other account's reconciliation base
// never moves, so its next reconciliation offers the new mirror. An OK that
// changes nothing asks nothing and leaves the mirror as it stands.
TEST_F(TransferTest, AChangedTransferMakesItsReconciledMirrorAnewUncleared)
{
    // Each case edits the same reconciled transfer of 50 and differs from it in one respect; the
    // first one changes nothing.
    const struct
    {
        const char *what;
        QDate date;
        const char *payee;
        const char *note;
        double pay;
        // A split category, so the account number is negative: -2 is Savings and -3 the card.
        qint32 to;
        const char *savings; // Savings' mirror afterwards, "" for none
        bool anew;           // the mirror has a new key
        const char *card;    // the card's mirror, "" for none
    } cases[] = {
        {"plain OK", {2026, 3, 3}, "Savings", "", 50, -2, "2026-03-03 Savings 0/50 C", false, ""},
        {"payee", {2026, 3, 3}, "To savings", "", 50, -2, "2026-03-03 To savings 0/50  ", true, ""},
        {"date", {2026, 3, 10}, "Savings", "", 50, -2, "2026-03-10 Savings 0/50  ", true, ""},
        {"amount", {2026, 3, 3}, "Savings", "", 80, -2, "2026-03-03 Savings 0/80  ", true, ""},
        {"note", {2026, 3, 3}, "Savings", "March", 50, -2, "2026-03-03 Savings 0/50  ", true, ""},
        {"other account", {2026, 3, 3}, "Savings", "", 50, -3, "", true, "2026-03-03 Savings 50/0  "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over without transactions and with a base of 0, so the key and the base
        // of 50 noted below come from its own check.
        club->execute("DELETE FROM ChkTrans");
        club->execute("DELETE FROM ChkSplitTran");
        club->execute("UPDATE ChkAccount SET begin_balance = 0");
        const qint32 check = save(1, {2026, 3, 3}, "Savings", 50, 0, splits({{-2, 50}}), "101");
        reconcileAll(2);
        ASSERT_EQ(mirrorsIn(2).size(), 1);
        // Remembered as text, to tell a mirror that was kept from one that was deleted and written
        // again.
        const QString mirrorKey = mirrorsIn(2).first().section(' ', 0, 0);
        ASSERT_TRUE(mirrorsIn(2).first().endsWith(" C"));
        ASSERT_EQ(money("SELECT begin_balance FROM ChkAccount WHERE acct_no = 2"), M(50));

        // The split view of the stored check asks the same for a change of its splits.
        GridArray loaded;
        gNewChkSplitArray(loaded);
        gLoadChkSplitArray(*club, loaded, 1, check);
        // The split view knows nothing of payee, date or note, so only a changed amount or account
        // can make it ask.
        const bool splitsChange = c.pay != 50 || c.to != -2;
        EXPECT_EQ(SplitViewMirrorQuestion(*club, check, loaded, splits({{c.to, c.pay}})).isEmpty(), !splitsChange);
        const QString question = edit(check, c.date, c.payee, c.pay, splits({{c.to, c.pay}}), c.note);
        if (c.anew) {
            EXPECT_TRUE(question.contains("cleared in the bank reconciliation of the account Savings"))
                << question.toStdString();
            EXPECT_TRUE(question.endsWith("Proceed with changes (Y/N) ?"));
        } else {
            EXPECT_EQ(question, QString());
        }
        const QStringList savings = mirrorsIn(2);
        EXPECT_EQ(savings.size(), QString::fromLatin1(c.savings).isEmpty() ? 0 : 1);
        if (!savings.isEmpty()) {
            EXPECT_EQ(savings.first().section(' ', 1), QString::fromLatin1(c.savings));
            // Comparing both results in one line also checks the unchanged case, where the old key
            // has to survive.
            EXPECT_EQ(savings.first().section(' ', 0, 0) != mirrorKey, c.anew);
        }
        // The base keeps the 50 of the finished reconciliation even when the mirror that brought
        // it in is replaced or moves to the card.
        EXPECT_EQ(money("SELECT begin_balance FROM ChkAccount WHERE acct_no = 2"), M(50));
        // A mirror made anew is uncleared and is offered once more. With a plain OK it is still
        // cleared, and after the move to the card Savings has no mirror at all.
        EXPECT_EQ(BuildReconcileArray(*club, 2).rowCount(), c.anew && !savings.isEmpty() ? 1 : 0);
        const QStringList card = mirrorsIn(3);
        EXPECT_EQ(card.size(), QString::fromLatin1(c.card).isEmpty() ? 0 : 1);
        if (!card.isEmpty()) {
            EXPECT_EQ(card.first().section(' ', 1), QString::fromLatin1(c.card));
        }
        EXPECT_EQ(BooksFaults(*club), QStringList());
    }
}

// Two transfers to one account whose mirrors were reconciled: dropping one
// makes the kept one's mirror anew too; both questions name the account
// once; the split view stores the same splits again without touching them.
TEST_F(TransferTest, TwoMirrorsInOneAccountAreMadeAnewTogether)
{
    // The check of 100 is split 40 and 60 into the same account, so the reconciliation brings the
    // base of Savings to 100.
    const qint32 check = save(1, {2026, 3, 3}, "Two parts", 100, 0, splits({{-2, 40}, {-2, 60}}));
    reconcileAll(2);
    ASSERT_EQ(mirrorsIn(2).size(), 2);

    GridArray stored;
    gNewChkSplitArray(stored);
    gLoadChkSplitArray(*club, stored, 1, check);
    // Passing the same array as old and new splits is a save without a change. It must succeed and
    // leave both mirrors cleared.
    ASSERT_TRUE(SaveSplitView(*club, 1, check, stored, stored));
    const QStringList before = mirrorsIn(2);
    ASSERT_TRUE(before[1].contains(" 0/60 C")) << before.join(" | ").toStdString();
    EXPECT_EQ(SplitViewMirrorQuestion(*club, check, stored, stored), QString());

    // The part of 40 is dropped and the check falls to 60. The remaining split is the same as
    // before, yet its mirror is replaced as well.
    const QString question = edit(check, {2026, 3, 3}, "Two parts", 60, splits({{-2, 60}}));
    EXPECT_EQ(question.count("Savings"), 1) << question.toStdString();
    const QStringList after = mirrorsIn(2);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0].endsWith(" 0/60  ")) << after[0].toStdString();
    // The new text differs from the old one in both key and status, so finding it in the earlier
    // list would mean that the old mirror was kept.
    EXPECT_FALSE(before.contains(after[0]));
    EXPECT_EQ(registerOf(2), QStringList({"Two parts 0/60=60"}));
    EXPECT_EQ(money("SELECT begin_balance FROM ChkAccount WHERE acct_no = 2"), M(100));
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

// Two workstations on the club: an edit loaded before the other one saved
// the same check writes nothing; the books stay as the other one left them.
TEST_F(TransferTest, AnEditOfACheckChangedAtAnotherWorkstationWritesNothing)
{
    const qint32 check = save(1, {2026, 3, 3}, "Pool rent", 100, 0, splits({{13, 100}}));
    // The old connection is closed first, because make_unique would otherwise open the file while
    // it was still held. The club pointer has to follow, since it pointed into the closed
    // connection.
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(dir.file("Club.zdb"), db::OpenMode::Shared);
    club = gDataDB.get();
    db::Database other(dir.file("Club.zdb"), db::OpenMode::Shared);

    TransInput in;
    in.acctNo = 1;
    in.key = check;
    in.date = {2026, 3, 3};
    in.payee = "Pool rent";
    in.paymentText = "120.00";
    in.depositText = "0.00";
    in.splits = splits({{13, 120}});
    in.previous = splits({{13, 100}});
    in.oldPayment = M(100);
    // The image records the row as this workstation loaded it. It has to be taken before the other
    // connection writes, or the save would find nothing to differ.
    in.loaded = ReadChkTransImage(*club, 1, check);
    other.execute("UPDATE ChkTrans SET check_note = 'March' WHERE splittran_ptr = ?", {check});
    // The other workstation changed only the note, which this edit does not touch, but the whole
    // save is refused and the amount stays at 100.
    EXPECT_THROW(SaveTrans(*club, in, true), db::RowChangedError);
    EXPECT_EQ(registerOf(1).last(), "Pool rent 100/0=-100");
    EXPECT_EQ(club->scalar("SELECT check_note FROM ChkTrans WHERE splittran_ptr = ?", {check}).toString(), "March");

    // With a fresh image the same input goes through, so the stale image was the only obstacle.
    in.loaded = ReadChkTransImage(*club, 1, check);
    SaveTrans(*club, in, true);
    EXPECT_EQ(registerOf(1).last(), "Pool rent 120/0=-120");
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

TEST_F(TransferTest, ZeroSplitsAndVanishedAccountsMakeNoMirror)
{
    // The first split has an account but no amount, the second an amount but no such account.
    const GridArray a = splits({{-2, 0}, {-9, 25}});
    // Called directly, the function passes over both splits without an error; the full save
    // further down throws for the missing account.
    gCreateChkTransfers(*club, 500, a, {2026, 3, 3}, "Nothing", 1, Money(), M(25));
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE acct_no <> 1").toInt(), 0);
    // The editor's save refuses a transfer to an account the club does not
    // hold (deleted at another workstation meanwhile), storing nothing.
    EXPECT_THROW(save(1, {2026, 3, 3}, "Nothing", 0, 25, a), TransferAccountGone);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE check_desc = 'Nothing'").toInt(), 0);
}

TEST_F(TransferTest, AParentWithoutAmountsGivesAMirrorWithoutAmounts)
{
    GridArray a = splits({{-2, 25}});
    // The side of a mirror follows from whether the parent has a payment or a deposit. With
    // neither, both sides are stored as 0, while the linked split still carries its 25.
    gCreateChkTransfers(*club, 500, a, {2026, 1, 1}, "x", 1, Money(), Money());
    const db::ResultSet m = club->select("SELECT debit_amount, credit_amount FROM ChkTrans WHERE acct_no = 2");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m.rows[0], (QVariantList{0, 0}));
    EXPECT_EQ(money("SELECT split_amount FROM ChkSplitTran WHERE acct_no = 2"), M(25));
}

class BalanceTest : public BooksFixture
{
protected:
    // Debit and credit are variants so that a test can leave one side Null. The balance column is
    // not written here; gUpdateChkRegBalances has to fill it.
    qint32 row(qint32 acct, const QString &date, int number, const QString &desc, QVariant debit, QVariant credit)
    {
        club->execute(
            "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, credit_amount)"
            " VALUES (?,?,?,?,?,?)",
            {acct, date, number, desc, debit, credit});
        return qint32(club->lastInsertRowId());
    }
    static QVariant amt(double v) { return QVariant::fromValue(M(v)); }
};

TEST_F(BalanceTest, RunningBalancesFollowTheRegisterOrder)
{
    bareAccount(1, "Checking", "B");
    // The rows go in with the latest date first, so the balances come out right only if the update
    // sorts them: 500, then 500 - 120 = 380, then 380 + 80 = 460. A Null side counts as 0.
    row(1, "2026-01-03", 0, "Deposit", {}, amt(80));
    row(1, "2026-01-02", 0, "Check", amt(120), {});
    row(1, "2026-01-01", 0, "Opening Balance", {}, amt(500));
    // Start key 0 recomputes the whole account from a balance of 0.
    gUpdateChkRegBalances(*club, 1, 0);
    EXPECT_EQ(registerOf(1), QStringList({"Opening Balance 0/500=500", "Check 120/0=380", "Deposit 0/80=460"}));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = 1"), M(460));
}

TEST_F(BalanceTest, SameDateRowsGoByNumberThenPayee)
{
    bareAccount(1, "Checking", "B");
    // Inserted first but expected last: number 0 precedes 101, and rows with equal numbers go by
    // payee. That gives 100, then 100 - 1 = 99, then 99 - 10 = 89.
    row(1, "2026-01-05", 101, "Numbered", amt(10), {});
    row(1, "2026-01-05", 0, "Zeta", amt(1), {});
    row(1, "2026-01-05", 0, "Alpha", {}, amt(100));
    gUpdateChkRegBalances(*club, 1, 0);
    EXPECT_EQ(registerOf(1), QStringList({"Alpha 0/100=100", "Zeta 1/0=99", "Numbered 10/0=89"}));
}

TEST_F(BalanceTest, NegativeAmountsCountForNothingAndLiabilitiesUseTheSameRule)
{
    bareAccount(3, "Loan", "L");
    row(3, "2026-01-01", 0, "Add", {}, amt(1000));
    row(3, "2026-01-02", 0, "Reduce", amt(250), {});
    // Both sides are negative and both are ignored, so the balance stays at 1000 - 250 = 750
    // instead of moving by 40 or 5.
    row(3, "2026-01-03", 0, "Odd", amt(-40), amt(-5));
    gUpdateChkRegBalances(*club, 3, 0);
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = 3"), M(750));
}

TEST_F(BalanceTest, StartKeyTakesTheBalanceBeforeItOrStartsOver)
{
    bareAccount(1, "Checking", "B");
    const qint32 a = row(1, "2026-01-01", 0, "A", {}, amt(500));
    const qint32 b = row(1, "2026-01-02", 0, "B", amt(100), {});
    gUpdateChkRegBalances(*club, 1, 0);
    // A stale balance before the start row is trusted; the rows from it on are recomputed.
    club->execute("UPDATE ChkTrans SET check_balance = ? WHERE splittran_ptr = ?", {amt(1000), a});
    // Starting at the second row takes the stored 1000 as given, so the result is 1000 - 100 =
    // 900, not the 400 that a full run gives.
    gUpdateChkRegBalances(*club, 1, b);
    EXPECT_EQ(money("SELECT check_balance FROM ChkTrans WHERE splittran_ptr = ?", {b}), M(900));
    // A key that is gone, or the first row, recompute from 0.
    gUpdateChkRegBalances(*club, 1, 9999);
    // The full run also restored the first row: 500, then 500 - 100 = 400.
    EXPECT_EQ(money("SELECT check_balance FROM ChkTrans WHERE splittran_ptr = ?", {b}), M(400));
    // A stored balance of 0 before the start row is taken like any other figure and does not cause
    // a full run: 0 - 100 = -100.
    club->execute("UPDATE ChkTrans SET check_balance = 0 WHERE splittran_ptr = ?", {a});
    gUpdateChkRegBalances(*club, 1, b);
    EXPECT_EQ(money("SELECT check_balance FROM ChkTrans WHERE splittran_ptr = ?", {b}), M(-100));
}

TEST_F(BalanceTest, AnEmptyAccountEndsAtZeroAndAMissingAccountStillHasItsRowsDone)
{
    bareAccount(1, "Checking", "B");
    // A leftover balance without rows behind it shows that the update writes 0 to the account even
    // when it has no row to go through.
    club->execute("UPDATE ChkAccount SET cur_balance = ? WHERE acct_no = 1", {amt(55)});
    gUpdateChkRegBalances(*club, 1, 0);
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = 1"), Money());
    // A row of an account deleted since it was written.
    bareAccount(77, "Gone", "B");
    const qint32 orphan = row(77, "2026-01-01", 0, "x", {}, amt(5));
    // Deleting the account directly leaves its row behind. There is no account left to receive a
    // current balance, but the row's own balance of 5 is still written.
    club->execute("DELETE FROM ChkAccount WHERE acct_no = 77");
    EXPECT_NO_THROW(gUpdateChkRegBalances(*club, 77, 0));
    EXPECT_EQ(money("SELECT check_balance FROM ChkTrans WHERE splittran_ptr = ?", {orphan}), M(5));
}

} // namespace
} // namespace zt::test
