#pragma once
// The rules of the split editor over a split-row array (see
// transaction_store.h): what a finished cell edit writes into its row, the
// Amount / Total / Difference figures, and where the cursor goes after an
// accepted edit. Mode 'I' splits an account transaction over invoice
// subcategories; mode 'C' a checkbook transaction over checkbook categories,
// subcategories and transfers to other checkbook accounts. No database.
#include "platform/array/grid_array.h"
#include "platform/db/money.h"

#include <QString>

namespace zt {

// The current report language's word for "other", "Other" when none is loaded.
QString OtherWord();

// Applies the text typed into cell (row, column) of the array: column 3 an
// amount, column 1 (mode 'C') a category or transfer account, column 2 a
// subcategory. Returns the refusal message ("Amount is too large.", "Not a
// valid Category.", "Not a valid Sub-Category.") or an empty text when the
// edit was accepted and written. A refused amount leaves the row as it was.
// An empty text or the word for "other" is accepted and sets the pointer to 0.
QString CommitSplitCell(GridArray &rows, int row, int column, const QString &typed, QChar mode, qint32 acctNo);

struct SplitTotals
{
    Money target;     // the credit when not zero, else the debit, cut to two decimals
    Money total;      // the rows' amounts
    Money difference; // target - total
};
SplitTotals ComputeSplitTotals(const GridArray &rows, Money debit, Money credit);

// The key that ended the last edit.
enum class SplitMove {
    None,
    Advance,
    Back,
    Left,
    Right,
    Down,
    Up
};

struct SplitCell
{
    int row = 0;
    int column = 0;
    bool operator==(const SplitCell &) const = default;
};

// Where the cursor goes after an accepted edit that `move` ended, the grid
// standing on `at` and the rows running 1 to lastRow. Mode 'I' has no
// category column: its rows start at the subcategory.
SplitCell SplitFollowUp(SplitMove move, SplitCell at, int lastRow, QChar mode);

} // namespace zt
