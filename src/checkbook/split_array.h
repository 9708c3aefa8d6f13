#pragma once
// The split array of a checkbook transaction: rows 1 to 15, columns 0 to 6
// (row number, category text, subcategory text, amount text, unused, category
// key, subcategory key), as every checkbook form and the split editor edit
// it. A negative category key is a transfer to the checkbook account whose
// number is the key negated. These routines load it from and store it into
// ChkSplitTran and ChkMemorizedTran; they show nothing and let database
// errors rise to the caller.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <array>

namespace zt::checkbook {

constexpr int SplitRows = 15;
enum SplitColumn {
    ColRow = 0,
    ColCategory = 1,
    ColSubcat = 2,
    ColAmount = 3,
    ColUnused = 4,
    ColCatPtr = 5,
    ColSubPtr = 6
};

// A fresh array: row numbers "1".."15", " " texts, "0.00" amounts, "0" keys.
void gNewChkSplitArray(GridArray &splits);

// The shown texts of a category key (negative: "[account]") and a subcategory key.
QString SplitCategoryText(qint32 catPtr);
QString SplitSubcategoryText(qint32 subPtr);

// Row n's amount, category key and subcategory key as numbers.
Money splitAmount(const GridArray &splits, int row);
qint32 splitCatPtr(const GridArray &splits, int row);
qint32 splitSubPtr(const GridArray &splits, int row);
// Writes one row's texts and keys from stored values.
void setSplitRow(GridArray &splits, int row, qint32 catPtr, qint32 subPtr, Money amount);

// Fills the rows whose number equals a stored split_order (1..15) of the
// register row (acctNo, key); other rows keep what they held.
void gLoadChkSplitArray(db::Database &club, GridArray &splits, qint32 acctNo, qint32 key);

// The 15 inline splits of a memorized transaction.
struct MemorizedSplits
{
    std::array<qint32, SplitRows> cat{};
    std::array<qint32, SplitRows> sub{};
    std::array<Money, SplitRows> amount{};
};
// Reads the inline splits of ChkMemorizedTran row memPtr (32-bit keys);
// all zero when the row does not exist.
MemorizedSplits ReadMemorizedSplits(db::Database &club, qint32 memPtr);
// Fills all 15 rows from a memorized transaction's splits.
void gLoadMemSplitArray(GridArray &splits, const MemorizedSplits &mem);
// The array's splits as inline slots: a row without an amount gives a zero slot.
MemorizedSplits MemorizedSplitsFromArray(const GridArray &splits);

// Replaces the stored split rows of register row `key` by the array's rows
// that have an amount, numbered 1, 2, 3 ... in array order; gives the count.
int gSaveChkSplitArray(db::Database &club, qint32 key, const GridArray &splits, qint32 acctNo);

// Replaces the uncategorised split rows of register row (acctNo, key) by one
// remainder row numbered count + 1, so that the splits add up to the payment
// when it is not zero, else the deposit. The remainder is added whether or
// not the row has other splits; none is added when nothing remains.
void gBalanceChkSplits(db::Database &club, qint32 key, qint32 acctNo, int count, Money payment, Money deposit);

// What choosing a category in an editor's category box does to the array:
// row 1 takes the category (0 for the blank entry) and, unless two or more
// rows had a category already, the payment or the deposit as its amount.
// `shown`, when given, is the text the window showed for the entry chosen
// (the split keeps it as the user chose it); else the code lists name it.
void SetSplitCategory(GridArray &splits, qint32 catPtr, Money payment, Money deposit, const QString &shown = {});
// Row 1 takes the subcategory (0 for the blank entry).
void SetSplitSubCategory(GridArray &splits, qint32 subPtr, const QString &shown = {});

// An amount as the checkbook counts it: the value when above 0, else 0.
inline Money positivePart(Money m)
{
    return m > Money() ? m : Money();
}

} // namespace zt::checkbook
