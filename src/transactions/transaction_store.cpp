/*
 * Turns the texts of the entry dialog into stored rows and reads them back for editing. A split
 * array is dimensioned by ClearSplitRows, then filled by LoadSplitRows, and comes back through
 * TransactionEntry. SaveAccountTransaction first refuses or parses without touching the database,
 * then does its writing inside one database transaction. Its result feeds EntryTotals, which keeps
 * the dialog's panel in step without reading the balances again.
 */
#include "transactions/transaction_store.h"

#include "accounts/account_balances.h"
#include "core/amount_text.h"
#include "core/club_options.h"
#include "core/error_reporter.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/reference_checks.h"

namespace zt {

namespace {

QString cellText(const GridArray &rows, int row, int column)
{
    return rows.value(row, column).toString();
}

// A text whose leading amount reads as zero counts as 0 with no further check. Other texts must
// also parse as a currency amount, or the save stops with error 13.
Money amountOf(const QString &text)
{
    if (LeadingAmount(text).isZero())
        return Money();
    const std::optional<Money> value = CurrencyFromText(text);
    if (!value)
        throw NumberedError(13, QStringLiteral("Type mismatch"));
    return *value;
}

} // namespace

void ClearSplitRows(GridArray &rows)
{
    // The whole array is replaced, so earlier bounds and contents are lost. LoadSplitRows relies
    // on this, because it writes only the rows it finds.
    rows = GridArray(1, kSplitRows, 0, 6);
    for (int r = 1; r <= kSplitRows; ++r) {
        rows.setValue(r, SplitColRow, QString::number(r));
        rows.setValue(r, SplitColCategory, QString());
        rows.setValue(r, SplitColSubcat, QStringLiteral(" "));
        rows.setValue(r, SplitColAmount, QStringLiteral("0.00"));
        rows.setValue(r, SplitColFiller, QStringLiteral(" "));
        rows.setValue(r, SplitColCatPtr, QString());
        rows.setValue(r, SplitColSubPtr, QStringLiteral("0"));
    }
}

// Array rows without a stored split keep their cleared values. If two stored rows share a
// split_order, the one with the higher rowid is read later and overwrites the other.
void LoadSplitRows(db::Database &dataDb, qint32 tranPtr, GridArray &rows)
{
    db::Statement splits(dataDb,
                         QStringLiteral("SELECT split_order, invsub_ptr, split_amount FROM InvoiceSplitTran "
                                        "WHERE invtran_ptr = ? ORDER BY split_order, rowid"));
    splits.bind(1, tranPtr);
    while (splits.next()) {
        const qint64 r = splits.int64(0);
        // The order is tested as a 64-bit number before it is narrowed to int. With 15 assigned
        // rows the unassigned remainder is stored as number 16 and skipped here; the next save
        // works it out again.
        if (r < 1 || r > rows.rowUpper() || r > kSplitRows)
            continue;
        const qint32 p = qint32(splits.int64(1));
        rows.setValue(int(r), SplitColSubcat, GetCategoryDesc(p, false, QStringLiteral("I"), false));
        rows.setValue(int(r), SplitColAmount, AddThousandsCommas(FormatMoney(splits.money(2))));
        rows.setValue(int(r), SplitColSubPtr, QString::number(p));
    }
}

// Each row is tested by itself, not the sum: 10.00 and -10.00 still count as split amounts.
bool HasSplitAmounts(const GridArray &rows)
{
    for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r)
        if (!LeadingAmount(cellText(rows, r, SplitColAmount)).isZero())
            return true;
    return false;
}

// The tax is a part of the charge and is not added to it, so the stored debit amount stays as
// typed. Only the charge is passed in; a payment carries no tax.
Money ChargeTax(Money charge, int categoryRow)
{
    if (categoryRow != 4 || gSalesTaxRate <= Money())
        return Money();
    return SalesTaxIncluded(charge, gSalesTaxRate);
}

QString SaveRefusalMessage(SaveRefusal refusal)
{
    switch (refusal) {
    case SaveRefusal::NoDescription: return QStringLiteral("Please enter a transaction description.");
    case SaveRefusal::SplitWithBoth:
        return QStringLiteral("There are Split Transactions entered.\rYou may enter a debit amount or a credit "
                              "amount, but not both.");
    case SaveRefusal::None: break;
    }
    return {};
}

SavedTransaction SaveAccountTransaction(db::Database &dataDb, const TransactionEntry &entry)
{
    SavedTransaction saved;
    const QString description = entry.description.trimmed();
    if (description.isEmpty()) {
        saved.refusal = SaveRefusal::NoDescription;
        return saved;
    }
    // The null test comes first because an entry may carry no split array. The array counts here
    // even when splitAccepted is false.
    const bool hasSplits = entry.splitRows && HasSplitAmounts(*entry.splitRows);
    // A split is measured against a single amount, the charge or, when that is zero, the payment.
    // With both present the payment would be left out of the split.
    if (hasSplits && !LeadingAmount(entry.chargeText).isZero() && !LeadingAmount(entry.paymentText).isZero()) {
        saved.refusal = SaveRefusal::SplitWithBoth;
        return saved;
    }

    QString code = entry.code.trimmed().isEmpty() ? QStringLiteral("B") : entry.code;
    // The row number, 0 for a code of no category, decides the tax here and later tells
    // EntryTotals which balance to move.
    saved.categoryRow = GetInvoiceRow(code);
    // Both amounts are parsed before the database transaction opens, so a bad text throws with
    // nothing written.
    saved.charge = amountOf(entry.chargeText);
    saved.payment = amountOf(entry.paymentText);
    const Money tax = ChargeTax(saved.charge, saved.categoryRow);
    // Today is read once, so the entered date, the default posting date and the audit date agree
    // even if midnight passes during the save.
    const QDate today = QDate::currentDate();
    const QDate posting = entry.postingDate.isValid() ? entry.postingDate : today;

    db::Transaction tx(dataDb);
    // The comparison runs inside the database transaction, together with the writes that depend on
    // it.
    if (entry.forEdit)
        entry.loaded.check(dataDb);
    // The code is checked against the club inside the write: one deleted
    // at another workstation since it was chosen stores nothing. An edit
    // that keeps the row's own code (perhaps of no category now) saves.
    RequireHeld(dataDb, InvoiceCodeCheck(), code,
                entry.forEdit
                    ? std::optional<QString>(dataDb
                                                 .scalar(QStringLiteral("SELECT trans_abbr FROM "
                                                                        "\"Transaction\" WHERE invtran_ptr = ?"),
                                                         {entry.tranPtr})
                                                 .toString())
                    : std::nullopt);
    if (entry.forEdit) {
        // The entered date and the account number are left out of the update, so an edit does not
        // change them.
        const int changed = dataDb.execute(
            QStringLiteral("UPDATE \"Transaction\" SET posting_date = ?, trans_description = ?, debit_amount = ?, "
                           "tax_amount = ?, credit_amount = ?, trans_abbr = ? WHERE invtran_ptr = ?"),
            {posting, description, QVariant::fromValue(saved.charge), QVariant::fromValue(tax),
             QVariant::fromValue(saved.payment), code, entry.tranPtr});
        if (changed == 0)
            throw NumberedError(3021, QStringLiteral("No current record."));
        saved.tranPtr = entry.tranPtr;
    } else {
        dataDb.execute(QStringLiteral("INSERT INTO \"Transaction\" (family_no, entered_date, posting_date, "
                                      "trans_description, debit_amount, tax_amount, credit_amount, trans_abbr) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {entry.familyNo, today, posting, description, QVariant::fromValue(saved.charge),
                        QVariant::fromValue(tax), QVariant::fromValue(saved.payment), code});
        // The key is read straight after the insert: the split rows added below would replace the
        // last inserted row id.
        saved.tranPtr = qint32(dataDb.lastInsertRowId());
    }

    if (entry.forEdit) {
        // The values compared are the ones stored, after trimming and defaults. An edit that
        // loaded no valid posting date and now stores today therefore counts as a change. A change
        // to the split alone leaves no audit pair.
        const bool changed = posting != entry.loadedPostingDate || code != entry.loadedCode
            || description != entry.loadedDescription || saved.charge != entry.loadedCharge
            || saved.payment != entry.loadedPayment;
        if (changed) {
            db::Statement audit(dataDb,
                                QStringLiteral("INSERT INTO TranEdit (family_no, old_new, edit_date, "
                                               "posting_date, trans_description, debit_amount, "
                                               "credit_amount, trans_abbr) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            // One statement runs twice, first with the loaded values and then with the stored
            // ones. A loaded date that is not valid goes in as NULL.
            audit.bindAll({entry.familyNo, QStringLiteral("Old"), today,
                           entry.loadedPostingDate.isValid() ? QVariant(entry.loadedPostingDate) : QVariant(),
                           entry.loadedDescription, QVariant::fromValue(entry.loadedCharge),
                           QVariant::fromValue(entry.loadedPayment), entry.loadedCode});
            audit.execute();
            audit.bindAll({entry.familyNo, QStringLiteral("New"), today, posting, description,
                           QVariant::fromValue(saved.charge), QVariant::fromValue(saved.payment), code});
            audit.execute();
            saved.audited = true;
        }
    }

    // If the split editor was not accepted, the assigned rows stay as stored and only the
    // unassigned remainder below is brought up to date.
    if (entry.splitAccepted && entry.splitRows) {
        dataDb.execute(QStringLiteral("DELETE FROM InvoiceSplitTran WHERE invtran_ptr = ?"), {saved.tranPtr});
        db::Statement add(dataDb,
                          QStringLiteral("INSERT INTO InvoiceSplitTran (invtran_ptr, split_order, invsub_ptr, "
                                         "split_amount) VALUES (?, ?, ?, ?)"));
        int n = 0;
        const GridArray &rows = *entry.splitRows;
        for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r) {
            const QString amountText = cellText(rows, r, SplitColAmount);
            if (LeadingAmount(amountText).isZero())
                continue;
            const std::optional<Money> amount = CurrencyFromText(amountText);
            if (!amount)
                throw NumberedError(13, QStringLiteral("Type mismatch"));
            // Orders are renumbered without gaps: amounts in array rows 2 and 5 are stored as 1
            // and 2. The pointer cell is text, so it is read as an amount and divided by the
            // scale: "12" gives 12.
            add.bindAll({saved.tranPtr, ++n,
                         qint64(LeadingAmount(cellText(rows, r, SplitColSubPtr)).raw() / Money::Scale),
                         QVariant::fromValue(*amount)});
            add.execute();
        }
    }

    // The unassigned row: whatever part of the amount the assigned rows leave.
    const qint64 splitRows =
        dataDb.scalar(QStringLiteral("SELECT COUNT(*) FROM InvoiceSplitTran WHERE invtran_ptr = ?"), {saved.tranPtr})
            .toLongLong();
    // This also runs when only the amount was edited. A charge of 100.00 with 60.00 and 25.00
    // assigned gets a third row of 15.00; lowering the charge to 80.00 makes that row -5.00.
    if (splitRows > 0) {
        dataDb.execute(
            QStringLiteral("DELETE FROM InvoiceSplitTran WHERE invtran_ptr = ? AND COALESCE(invsub_ptr, 0) = 0"),
            {saved.tranPtr});
        // COALESCE covers the case where the delete removed the last rows: order and sum are then
        // 0, and the full amount becomes row 1.
        const db::ResultSet kept = dataDb.select(
            QStringLiteral("SELECT COALESCE(MAX(split_order), 0), COALESCE(SUM(split_amount), 0) FROM InvoiceSplitTran "
                           "WHERE invtran_ptr = ?"),
            {saved.tranPtr});
        const qint64 n = kept.rows[0][0].toLongLong();
        const Money total = Money::fromRaw(kept.rows[0][1].toLongLong());
        const Money target = saved.charge.isZero() ? saved.payment : saved.charge;
        if (!(target - total).isZero())
            dataDb.execute(QStringLiteral("INSERT INTO InvoiceSplitTran (invtran_ptr, split_order, invsub_ptr, "
                                          "split_amount) VALUES (?, ?, 0, ?)"),
                           {saved.tranPtr, n + 1, QVariant::fromValue(target - total)});
    }
    // The account's balances follow from its rows: they are stored with the
    // row, so that no commit leaves one without the other.
    const qint32 account = entry.forEdit
        ? qint32(
            dataDb
                .scalar(QStringLiteral("SELECT family_no FROM \"Transaction\" WHERE invtran_ptr = ?"), {saved.tranPtr})
                .toLongLong())
        : entry.familyNo;
    // The recompute comes after the writes so that it sees the new row. For an edit the account is
    // taken from the stored row, not from the entry.
    RecomputeAccountBalances(dataDb, account);
    tx.commit();
    // Set after the commit, so a failed save leaves the current transaction as it was.
    gCurTransaction = saved.tranPtr;
    return saved;
}

// The rowid in the second ordering gives rows of equal split_order a fixed sequence, so an
// unchanged split reads the same both times.
db::RowImage ReadTransactionImage(db::Database &dataDb, qint32 tranPtr)
{
    db::RowImage image;
    image.take(dataDb,
               QStringLiteral("SELECT posting_date, trans_description, debit_amount, tax_amount, credit_amount, "
                              "trans_abbr FROM \"Transaction\" WHERE invtran_ptr = ?"),
               {tranPtr});
    image.take(dataDb,
               QStringLiteral("SELECT split_order, invsub_ptr, split_amount FROM InvoiceSplitTran "
                              "WHERE invtran_ptr = ? ORDER BY split_order, rowid"),
               {tranPtr});
    return image;
}

// Category rows count from 1 and the array from 0: row 2 with a charge of 100.00 and a payment of
// 30.00 raises balances[1] by 70.00. A code of no category still adds to the running totals. A
// refused save holds row 0 and zero amounts, so it changes nothing.
void EntryTotals::add(const SavedTransaction &saved)
{
    if (saved.categoryRow >= 1 && saved.categoryRow <= 5)
        balances[size_t(saved.categoryRow - 1)] += saved.charge - saved.payment;
    charges += saved.charge;
    payments += saved.payment;
}

Money EntryTotals::total() const
{
    Money sum;
    for (const Money &b : balances)
        sum += b;
    return sum;
}

} // namespace zt
