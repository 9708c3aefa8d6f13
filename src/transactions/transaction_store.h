#pragma once
// The stored form of one account transaction as the transaction entry
// dialog writes it: the Transaction row, the "Old"/"New" audit pair in
// TranEdit that a real change leaves, and the transaction's split over
// invoice subcategories in InvoiceSplitTran, handed around in memory as the
// split-row array (rows 1 to 15, columns 0 to 6, every cell text).
#include "platform/array/grid_array.h"
#include "platform/db/money.h"
#include "platform/db/row_image.h"

#include <QDate>
#include <QString>

#include <array>

namespace zt::db {
class Database;
}

namespace zt {

inline constexpr int kSplitRows = 15;

// Columns of the split-row array.
enum SplitColumn {
    SplitColRow = 0,      // the row number
    SplitColCategory = 1, // checkbook mode: the category text
    SplitColSubcat = 2,   // the subcategory's description
    SplitColAmount = 3,   // the amount, two decimals with thousands commas
    SplitColFiller = 4,   // " "
    SplitColCatPtr = 5,   // checkbook mode: the category pointer
    SplitColSubPtr = 6,   // the subcategory pointer
};

// Re-dimensions `rows` to rows 1 to 15 by columns 0 to 6, each row cleared:
// its number, " ", "0.00", " " and pointer "0".
void ClearSplitRows(GridArray &rows);

// Fills a cleared split-row array from the InvoiceSplitTran rows of
// `tranPtr`, each at the array row of its split_order (orders outside 1 to
// 15 are skipped). Throws DbError.
void LoadSplitRows(db::Database &dataDb, qint32 tranPtr, GridArray &rows);

// Whether any split row holds an amount that reads as non-zero.
bool HasSplitAmounts(const GridArray &rows);

// The sales tax included in a charge of the category in row `categoryRow`:
// SalesTaxIncluded at gSalesTaxRate for row 4 with a rate above 0, else 0.
Money ChargeTax(Money charge, int categoryRow);

// Everything SaveAccountTransaction reads of the entry dialog.
struct TransactionEntry
{
    bool forEdit = false;
    qint32 familyNo = 0;
    qint32 tranPtr = 0; // the row to edit; ignored when adding
    QString code;       // the code box's code; blank stores "B"
    QDate postingDate;  // an invalid date stores today
    QString description;
    QString chargeText;
    QString paymentText;
    const GridArray *splitRows = nullptr;
    bool splitAccepted = false; // the split editor was closed with OK
    // What an edit loaded, for the audit pair.
    QDate loadedPostingDate;
    QString loadedCode;
    QString loadedDescription;
    Money loadedCharge;
    Money loadedPayment;
    // What the edit loaded (ReadTransactionImage): the save writes nothing,
    // and throws db::RowChangedError, when another workstation has changed
    // the row or its split since.
    db::RowImage loaded;
};

// The stored transaction row and its split rows as an edit loads them.
// Throws DbError.
db::RowImage ReadTransactionImage(db::Database &dataDb, qint32 tranPtr);

enum class SaveRefusal {
    None,
    NoDescription, // "Please enter a transaction description."
    SplitWithBoth, // splits with both a charge and a payment
};

// The message shown for a refusal.
QString SaveRefusalMessage(SaveRefusal refusal);

struct SavedTransaction
{
    SaveRefusal refusal = SaveRefusal::None;
    qint32 tranPtr = 0;  // the stored row's key
    int categoryRow = 0; // 1 to 5, 0 for a code of no category
    Money charge;
    Money payment;
    bool audited = false; // an audit pair was written
};

// Checks the entry and stores it, all in one database transaction: the
// Transaction row (added or edited), the audit pair for an edit that changed
// the posting date, code, trimmed description, charge or payment, the split
// rows when the split editor was accepted, and the unassigned split row that
// makes a split add up to the amount (numbered after the highest kept row),
// and the account's current balances recomputed from its rows
// (RecomputeAccountBalances): the row and the balances it changes land
// together or not at all. A refusal writes nothing. Sets gCurTransaction to
// the stored row. Throws DbError (3163 for a description over 50
// characters), NumberedError 3021 when the row to edit is gone, 13 when an
// amount text is no number.
SavedTransaction SaveAccountTransaction(db::Database &dataDb, const TransactionEntry &entry);

// The entry dialog's own balance panel: a copy of the account's five
// balances and the running totals of what was added while it was open.
struct EntryTotals
{
    std::array<Money, 5> balances{};
    Money charges;
    Money payments;

    // Moves the category's balance by charge - payment (nothing for row 0)
    // and adds to the running totals.
    void add(const SavedTransaction &saved);
    Money total() const;
};

} // namespace zt
