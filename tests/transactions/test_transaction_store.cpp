// Saving one account transaction: refusals, tax, the audit pair, the split
// rows and their unassigned remainder.
#include "accounts/deletions.h"
#include "core/amount_text.h"
#include "core/club_options.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/session_state.h"
#include "trans_fixture.h"
#include "transactions/balance_store.h"
#include "transactions/transaction_store.h"

namespace zt::test {
namespace {

// Drives SaveAccountTransaction from typed texts to stored rows, and checks refusals, tax, the
// audit pair, split rows and account balances. The fixture provides one account, one subcategory
// and a split grid that each entry points to. A new transaction starts from entry(), an edit from
// editOf(), which fills both the typed and the loaded fields, so that saving can tell a real
// change from none. Later tests change the same rows through a second connection, or follow the
// stored balances through a chain of changes.
class TransactionStore : public TransFixture
{
protected:
    // The base fixture comes first because it supplies the club. The subcategory is inserted
    // before gLoadInvSubArray so that the lookup includes it, and the grid is cleared before a
    // test puts amounts in it.
    void SetUp() override
    {
        TransFixture::SetUp();
        family = addAccount(101, "Baker");
        club->execute("INSERT INTO InvoiceSubCategories (invsub_desc) VALUES ('Shirts')");
        shirts = qint32(club->lastInsertRowId());
        gLoadInvSubArray(*club);
        ClearSplitRows(split);
    }

    // Amounts are passed as text, as a user types them, so parsing is part of what is tested. The
    // loaded fields keep their defaults, since a new transaction has nothing to be compared with.
    TransactionEntry entry(const QString &code, const QString &charge, const QString &payment,
                           const QString &desc = QStringLiteral("Dues"))
    {
        TransactionEntry e;
        e.familyNo = family;
        e.code = code;
        e.postingDate = QDate(2024, 3, 1);
        e.description = desc;
        e.chargeText = charge;
        e.paymentText = payment;
        // The entry holds only a pointer, so a save sees the grid as it is at that moment, not as
        // it was when the entry was built.
        e.splitRows = &split;
        return e;
    }

    // An edit of `ptr` as the dialog loads it.
    TransactionEntry editOf(qint32 ptr)
    {
        const db::ResultSet rs = club->select("SELECT trans_abbr, posting_date, trans_description, debit_amount, "
                                              "credit_amount FROM \"Transaction\" WHERE invtran_ptr = ?",
                                              {ptr});
        TransactionEntry e;
        e.forEdit = true;
        e.familyNo = family;
        e.tranPtr = ptr;
        // Each value goes into the edited and the loaded field alike. A test then changes just the
        // field it is about, and any difference found at saving comes from that.
        e.code = e.loadedCode = rs.value(0, "trans_abbr").toString();
        e.postingDate = e.loadedPostingDate = db::dateTimeFromText(rs.value(0, "posting_date").toString()).date();
        e.description = e.loadedDescription = rs.value(0, "trans_description").toString();
        // The columns hold ten-thousandths, so 250000 is taken as raw units and becomes 25.00.
        e.loadedCharge = Money::fromRaw(rs.value(0, "debit_amount").toLongLong());
        e.loadedPayment = Money::fromRaw(rs.value(0, "credit_amount").toLongLong());
        e.chargeText = FormatMoney(e.loadedCharge);
        e.paymentText = FormatMoney(e.loadedPayment);
        e.splitRows = &split;
        return e;
    }

    // Gives one text per split row as order, subcategory and raw amount, so "2|0|600000" is the
    // second row, unassigned, with 60.00.
    QStringList splits(qint32 ptr)
    {
        return rows("SELECT split_order, invsub_ptr, split_amount FROM InvoiceSplitTran WHERE invtran_ptr = ? "
                    "ORDER BY split_order",
                    {ptr});
    }

    qint32 family = 0;
    qint32 shirts = 0;
    // Shared by the entries of a test and not emptied by a save, so a test that needs different
    // splits clears or reloads it first.
    GridArray split;
};

TEST_F(TransactionStore, RefusalsWriteNothing)
{
    // A description of blanks only counts as missing, because it is judged after trimming.
    SavedTransaction s = SaveAccountTransaction(*club, entry("D", "10", "0", "   "));
    EXPECT_EQ(s.refusal, SaveRefusal::NoDescription);
    EXPECT_EQ(SaveRefusalMessage(s.refusal), "Please enter a transaction description.");

    // This one split amount is what makes the next entry refusable: a charge together with a
    // payment is allowed while the grid is empty. The split has not been accepted, yet it already
    // counts.
    split.setValue(3, SplitColAmount, "5.00");
    s = SaveAccountTransaction(*club, entry("D", "10", "5"));
    EXPECT_EQ(s.refusal, SaveRefusal::SplitWithBoth);
    EXPECT_EQ(SaveRefusalMessage(s.refusal),
              "There are Split Transactions entered.\rYou may enter a debit amount "
              "or a credit amount, but not both.");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), "0");
}

TEST_F(TransactionStore, StoresTheRowWithTrimmedDescriptionBlankCodeAsBAndTaxOfRowFour)
{
    gSalesTaxRate = Money::fromUnits(6);
    // 10.60 at 6 percent contains 0.60 of tax, since 10.60 / 1.06 = 10.00, and is stored as 6000.
    SavedTransaction s = SaveAccountTransaction(*club, entry("S", "10.60", "0", "  Shirt  "));
    ASSERT_EQ(s.refusal, SaveRefusal::None);
    EXPECT_EQ(gCurTransaction, s.tranPtr);
    EXPECT_EQ(rows("SELECT family_no, trans_abbr, trans_description, debit_amount, credit_amount, tax_amount, "
                   "posting_date, entered_date FROM \"Transaction\""),
              QStringList{QStringLiteral("%1|S|Shirt|106000|0|6000|2024-03-01 00:00:00|%2")
                              .arg(family)
                              .arg(db::dateToText(QDate::currentDate()))});
    // Both amounts without splits, and a blank code: stored as typed, code "B", no tax.
    s = SaveAccountTransaction(*club, entry("  ", "10.00", "5.00"));
    // Code "B" belongs to none of the five categories, so its row is 0, and tax is charged only in
    // row 4.
    EXPECT_EQ(s.categoryRow, 0);
    EXPECT_EQ(cell("SELECT trans_abbr || '|' || debit_amount || '|' || credit_amount || '|' || tax_amount "
                   "FROM \"Transaction\" WHERE invtran_ptr = ?",
                   {s.tranPtr}),
              "B|100000|50000|0");
    // With an empty grid not even a remainder row is written, so a transaction without splits has
    // no rows in this table.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM InvoiceSplitTran"), "0");
}

TEST_F(TransactionStore, SalesTaxVectors)
{
    // Tax is the part contained in the charge, rounded up to the cent. At 7 percent, 100.00
    // contains 6.542, giving 6.55, while -100.00 gives -6.54, as upwards is towards zero there.
    // Even 0.05 at 6 percent, which contains 0.003, gives 0.01. A rate of 0 or a row other than 4
    // gives none.
    const struct
    {
        int rate;
        const char *charge;
        const char *tax;
        int row;
    } cases[] = {{6, "10.60", "0.60", 4}, {7, "100.00", "6.55", 4}, {7, "-100.00", "-6.54", 4},
                 {6, "0.05", "0.01", 4},  {0, "10.60", "0.00", 4},  {6, "10.60", "0.00", 1}};
    for (const auto &c : cases) {
        gSalesTaxRate = Money::fromUnits(c.rate);
        EXPECT_EQ(FormatMoney(ChargeTax(*CurrencyFromText(c.charge), c.row)), QString::fromLatin1(c.tax))
            << c.charge << " at " << c.rate << " row " << c.row;
    }
}

TEST_F(TransactionStore, AuditPairOnlyOnARealChange)
{
    const qint32 ptr = SaveAccountTransaction(*club, entry("D", "25", "0")).tranPtr;
    // The blanks added around the description vanish in trimming, so the edit equals what was
    // loaded and must leave no audit rows.
    TransactionEntry e = editOf(ptr);
    e.description = "  Dues  ";
    EXPECT_FALSE(SaveAccountTransaction(*club, e).audited);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM TranEdit"), "0");

    e = editOf(ptr);
    // Only the date differs, yet both audit rows carry the full transaction, the old values first
    // and the new ones second.
    e.postingDate = QDate(2024, 3, 9);
    EXPECT_TRUE(SaveAccountTransaction(*club, e).audited);
    const QString today = db::dateToText(QDate::currentDate());
    EXPECT_EQ(rows("SELECT old_new, family_no, edit_date, posting_date, trans_description, debit_amount, "
                   "credit_amount, trans_abbr FROM TranEdit ORDER BY rowid"),
              (QStringList{QStringLiteral("Old|%1|%2|2024-03-01 00:00:00|Dues|250000|0|D").arg(family).arg(today),
                           QStringLiteral("New|%1|%2|2024-03-09 00:00:00|Dues|250000|0|D").arg(family).arg(today)}));
}

TEST_F(TransactionStore, EditOfAMissingRowFailsAndWritesNoAudit)
{
    TransactionEntry e = entry("D", "1", "0");
    e.forEdit = true;
    e.tranPtr = 999;
    // Differs from the entry's "Dues", so the edit counts as a real change and would need an audit
    // pair. The failure on the missing row must therefore leave no pair behind.
    e.loadedDescription = "Other";
    EXPECT_THROW(SaveAccountTransaction(*club, e), std::exception);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM TranEdit"), "0");
}

TEST_F(TransactionStore, AcceptedSplitNumbersItsRowsAndAddsTheRemainder)
{
    // Grid rows 3 and 7 are used to show that gaps close: they are stored with orders 1 and 2. As
    // 40.00 + 60.00 covers the whole charge, no remainder is added.
    split.setValue(3, SplitColAmount, "40.00");
    split.setValue(3, SplitColSubPtr, "1");
    split.setValue(7, SplitColAmount, "60.00");
    split.setValue(7, SplitColSubPtr, "2");
    TransactionEntry e = entry("D", "100.00", "0");
    e.splitAccepted = true;
    const qint32 whole = SaveAccountTransaction(*club, e).tranPtr;
    EXPECT_EQ(splits(whole), (QStringList{"1|1|400000", "2|2|600000"}));

    ClearSplitRows(split);
    split.setValue(3, SplitColAmount, "40.00");
    split.setValue(3, SplitColSubPtr, "1");
    // The same entry is saved again as a second transaction and picks up the refilled grid through
    // its pointer. Only 40.00 of 100.00 is assigned, so a row with subcategory 0 takes the other
    // 60.00.
    const qint32 partial = SaveAccountTransaction(*club, e).tranPtr;
    EXPECT_EQ(splits(partial), (QStringList{"1|1|400000", "2|0|600000"}));

    // Loading places each row at its order, with the subcategory's description.
    club->execute("UPDATE InvoiceSplitTran SET invsub_ptr = ? WHERE invsub_ptr = 1", {shirts});
    GridArray loaded;
    ClearSplitRows(loaded);
    LoadSplitRows(*club, partial, loaded);
    EXPECT_EQ(loaded.value(1, SplitColSubcat).toString(), "Shirts");
    EXPECT_EQ(loaded.value(1, SplitColAmount).toString(), "40.00");
    EXPECT_EQ(loaded.value(2, SplitColAmount).toString(), "60.00");
    // The remainder is loaded like the other rows, and subcategory 0 marks it as unassigned.
    EXPECT_EQ(loaded.value(2, SplitColSubPtr).toString(), "0");
}

TEST_F(TransactionStore, AmountEditWithoutSplitEditorReplacesTheRemainderAfterTheKeptRows)
{
    // Kept rows numbered 1 and 2: the new remainder must not take order 1 again.
    split.setValue(1, SplitColAmount, "30.00");
    split.setValue(1, SplitColSubPtr, "1");
    split.setValue(2, SplitColAmount, "20.00");
    split.setValue(2, SplitColSubPtr, "2");
    TransactionEntry e = entry("D", "80.00", "0");
    e.splitAccepted = true;
    const qint32 ptr = SaveAccountTransaction(*club, e).tranPtr;
    // 80.00 - 30.00 - 20.00 leaves 30.00, which takes the next free order, 3.
    EXPECT_EQ(splits(ptr), (QStringList{"1|1|300000", "2|2|200000", "3|0|300000"}));

    ClearSplitRows(split);
    LoadSplitRows(*club, ptr, split);
    // The edit does not set splitAccepted, so the stored rows 1 and 2 stay and only the remainder
    // is written anew: 120.00 - 50.00 = 70.00.
    TransactionEntry edit = editOf(ptr);
    edit.chargeText = "120.00";
    SaveAccountTransaction(*club, edit);
    EXPECT_EQ(splits(ptr), (QStringList{"1|1|300000", "2|2|200000", "3|0|700000"}));

    // Both amounts zero: the remainder becomes minus the assigned parts.
    edit = editOf(ptr);
    // With no amount left, 0 - 50.00 gives a remainder of -50.00, so the split rows still add up
    // to the transaction. The grid's remainder from the earlier load plays no part.
    edit.chargeText = "0";
    SaveAccountTransaction(*club, edit);
    EXPECT_EQ(splits(ptr), (QStringList{"1|1|300000", "2|2|200000", "3|0|-500000"}));
}

// Two workstations on the club: an edit loaded before the other one saved
// the same transaction (or its split) writes nothing and says so.
TEST_F(TransactionStore, AnEditOfARowChangedAtAnotherWorkstationWritesNothing)
{
    const qint32 ptr = SaveAccountTransaction(*club, entry("D", "25", "0")).tranPtr;
    gDataDB.reset();
    // The club is reopened in shared mode so that a second connection can stand in for the other
    // workstation. The club pointer must be fetched again, since the old one pointed into the
    // closed connection.
    gDataDB = std::make_unique<db::Database>(dir.file("Club.zdb"), db::OpenMode::Shared);
    club = gDataDB.get();
    db::Database other(dir.file("Club.zdb"), db::OpenMode::Shared);
    // Adds to editOf() the stored image of the transaction at loading time. Saving compares this
    // image with the database, so it has to be read before the other connection writes.
    const auto loadedEdit = [&] {
        TransactionEntry e = editOf(ptr);
        e.loaded = ReadTransactionImage(*club, ptr);
        return e;
    };
    const QString stored = "SELECT trans_description || '/' || debit_amount FROM \"Transaction\" WHERE invtran_ptr = ?";

    TransactionEntry edit = loadedEdit();
    other.execute("UPDATE \"Transaction\" SET trans_description = 'Dues for March' WHERE invtran_ptr = ?", {ptr});
    edit.chargeText = "30.00";
    EXPECT_THROW(SaveAccountTransaction(*club, edit), db::RowChangedError);
    // The other workstation's description is kept and the amount is still 25.00, so nothing of the
    // refused edit was stored, and no audit row either.
    EXPECT_EQ(club->scalar(stored, {ptr}).toString(), "Dues for March/250000");
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM TranEdit").toInt(), 0);

    // A split written meanwhile is a change of the transaction too.
    edit = loadedEdit();
    other.execute("INSERT INTO InvoiceSplitTran (invtran_ptr, split_order, invsub_ptr, split_amount) "
                  "VALUES (?, 1, ?, 250000)",
                  {ptr, shirts});
    edit.chargeText = "30.00";
    EXPECT_THROW(SaveAccountTransaction(*club, edit), db::RowChangedError);
    // Only the other workstation's split is there. The refused edit has neither replaced it nor
    // added a remainder.
    EXPECT_EQ(splits(ptr), (QStringList{"1|" + QString::number(shirts) + "|250000"}));

    // Loaded after the other's saves, the edit saves.
    edit = loadedEdit();
    edit.chargeText = "30.00";
    EXPECT_EQ(SaveAccountTransaction(*club, edit).tranPtr, ptr);
    EXPECT_EQ(club->scalar(stored, {ptr}).toString(), "Dues for March/300000");

    edit = loadedEdit();
    other.execute("DELETE FROM \"Transaction\" WHERE invtran_ptr = ?", {ptr});
    // A try block instead of EXPECT_THROW, because the exception itself is examined: gone() tells
    // a deleted row from a changed one.
    try {
        SaveAccountTransaction(*club, edit);
        ADD_FAILURE() << "saved over a deleted row";
    } catch (const db::RowChangedError &e) {
        EXPECT_TRUE(e.gone());
    }
    // The refused save must not bring the deleted transaction back as a new row.
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM \"Transaction\"").toInt(), 0);
}

TEST_F(TransactionStore, EntryTotalsMoveOnlyTheCategoryOfTheCode)
{
    EntryTotals totals;
    totals.balances = {Money::fromUnits(10), Money(), Money(), Money(), Money()};
    totals.add(SaveAccountTransaction(*club, entry("D", "25", "5")));
    totals.add(SaveAccountTransaction(*club, entry("", "7", "0")));
    // 10.00 + 25.00 - 5.00 = 30.00. The blank code is saved as "B", which has no category, so its
    // 7.00 moves no balance but still counts in the charges: 25.00 + 7.00 = 32.00.
    EXPECT_EQ(totals.balances[0], Money::fromUnits(30));
    EXPECT_EQ(totals.total(), Money::fromUnits(30));
    EXPECT_EQ(totals.charges, Money::fromUnits(32));
    EXPECT_EQ(totals.payments, Money::fromUnits(5));
}

// The categories (1 to 5) in which an account's stored current balance is
// not its previous balance plus the charges less the credits of its rows.
QList<int> staleCategories(db::Database &club, qint32 familyNo)
{
    QList<int> stale;
    for (int n = 1; n <= 5; ++n) {
        // A single arg(n) replaces every %1, so the current and previous balance always come from
        // the same category. COALESCE makes a missing balance, or an account without rows, count
        // as 0 instead of turning the comparison into NULL.
        const QString sql =
            QStringLiteral("SELECT COALESCE(curbal_%1, 0) <> COALESCE(prevbal_%1, 0) + (SELECT "
                           "COALESCE(SUM(COALESCE(debit_amount, 0) - COALESCE(credit_amount, 0)), 0) FROM "
                           "\"Transaction\" t WHERE t.family_no = f.family_no AND t.trans_abbr = ?) "
                           "FROM Family f WHERE family_no = ?")
                .arg(n);
        // The comparison is made in SQL on the raw integers, so no rounding can hide a difference.
        if (club.scalar(sql, {GetInvoiceAbbr(n), familyNo}).toBool())
            stale << n;
    }
    return stale;
}

// Each change of an account's rows stores the account's balances in the
// same commit: once it returns, the stored balances agree with the stored
// rows, whatever happens after it (a balance recomputed later by the
// browser may be kept out by another workstation).
TEST_F(TransactionStore, EveryChangeOfAnAccountsRowsStoresItsBalancesWithIt)
{
    // Dues: 1,033.50 brought forward and a charge of 20.00, stored as 1,053.50.
    club->execute("UPDATE Family SET prevbal_1 = 10335000, curbal_1 = 10535000, curbal_2 = 0, curbal_3 = 0, "
                  "curbal_4 = 0, curbal_5 = 0 WHERE family_no = ?",
                  {family});
    const qint32 charge = addTransaction(family, "D", QDate(2024, 3, 1), "20", "0");
    // Confirms that the starting figures agree, 1,033.50 + 20.00 = 1,053.50, so a stale balance
    // found later comes from one of the changes below.
    ASSERT_TRUE(staleCategories(*club, family).isEmpty());
    qint32 payment = 0;
    // The changes run in this order and build on each other. Dues go from 1,053.50 to 1,003.50
    // with the payment, to 1,018.50 as the charge rises by 15.00, stay there for the entry fee,
    // reach 1,068.50 without the payment, and end at 1,035.00 as the previous balance falls by
    // 33.50. Moving or removing a step changes the figures after it.
    const struct
    {
        const char *road;
        std::function<void()> change;
        const char *dues; // curbal_1 afterwards
    } roads[] = {
        {"a payment added", [&] { payment = SaveAccountTransaction(*club, entry("D", "", "50.00")).tranPtr; },
         "10035000"},
        {"the charge edited",
         [&] {
             TransactionEntry e = editOf(charge);
             e.chargeText = "35.00";
             SaveAccountTransaction(*club, e);
         },
         "10185000"},
        {"an entry fee added", [&] { SaveAccountTransaction(*club, entry("E", "12.00", "")); }, "10185000"},
        {"the payment deleted", [&] { ASSERT_TRUE(RemoveTransactionRows(*club, payment)); }, "10685000"},
        {"the previous balance corrected",
         [&] {
             ASSERT_TRUE(SaveStoredBalances(*club, family, 'C', LoadStoredBalances(*club, family, 'C'),
                                            {M("1000"), {}, {}, {}, {}}, QDate(2024, 1, 31)));
         },
         "10350000"},
    };
    // The amounts are checked besides the agreement, because balances and rows would also agree if
    // a change had done nothing at all.
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        r.change();
        EXPECT_EQ(staleCategories(*club, family), QList<int>{});
        EXPECT_EQ(cell("SELECT curbal_1 FROM Family WHERE family_no = ?", {family}), r.dues);
    }
    // The fee of 12.00 went to the second category and was left alone by the changes after it.
    EXPECT_EQ(cell("SELECT curbal_2 FROM Family WHERE family_no = ?", {family}), "120000");
}

} // namespace
} // namespace zt::test
