#pragma once
// Selection grids: the tick lists over which billing picks its groups and
// subgroups and the checkbook reports their accounts and categories, built
// from the code lists in memory, and the selection memories that keep the
// last ticks in the program folder ("ZT-GroupSel" + context + ".mem", ...).
//
// A grid has rows from 1 and columns from 0: column 0 the tick (bool),
// column 1 the key, column 2 the description, and for the checkbook grid
// column 3 the caption of the entry's kind. A memory file holds one ticked
// key per line, CRLF after each, in row order; the numeric key 0 of the
// checkbook grid's first row is written " 0 ". It exists only while
// something is ticked.
#include "platform/array/grid_array.h"

#include <QString>

namespace zt {

// Memory file stems and the contexts the callers use.
inline const QString kGroupSelStem = QStringLiteral("ZT-GroupSel");
inline const QString kSubgroupSelStem = QStringLiteral("ZT-SubgroupSel");
inline const QString kChkAcctSelStem = QStringLiteral("ZT-ChkAcctSel");
inline const QString kChkCategorySelStem = QStringLiteral("ZT-ChkCategorySel");
inline const QString kBillingContext = QStringLiteral("ZudurArorera");
inline const QString kCheckbookContext = QStringLiteral("Checkbook");

// Rebuilds `grid` for group type 0 (groups) or 1 (subgroups), all unticked:
// row 1 "---" "Generic" ("Undefined" for subgroups), then every group code
// of that type in the list's order.
void LoadGroupSelectGrid(int gridType, GridArray &grid);

// Rebuilds `grid` from the combined category list, all unticked: row 1 the
// key 0 and the report word "other", then every entry whose kind is one of
// `kinds` (and, for an account, whose type is one of `accountTypes`), keyed
// kind + pointer ("C12") with its shown name and its kind's caption.
void LoadChkSelectGrid(const QString &kinds, const QString &accountTypes, GridArray &grid);

// The memory path of a group grid of that type, or of the checkbook
// category file ("C") or account file (any other kind), for a context.
QString GroupSelectionPath(int gridType, const QString &context);
QString ChkSelectionPath(const QString &fileKind, const QString &context);

// Ticks the rows the memory names (each line trimmed, compared exactly) and
// returns the memory's path; without a memory the grid keeps its ticks.
// Throws FileError when the file exists but cannot be read.
QString LoadGroupSelection(GridArray &grid, int gridType, const QString &context);
QString LoadChkSelection(GridArray &grid, const QString &fileKind, const QString &context);

// Writes the keys of the ticked rows to `path`, replacing it; removes the
// file when nothing is ticked. Throws FileError when it cannot be written
// or removed.
void SaveGroupSelection(const GridArray &grid, const QString &path);
void SaveChkSelection(const GridArray &grid, const QString &path);

// Whether the first row whose key equals the trimmed code is ticked; false
// when no key equals it.
bool IsGridRowSelected(const GridArray &grid, const QString &code);

// A shift-click on `clickedRow`: ticks (in `tickColumn`) every row from the
// topmost ticked row above it to the bottommost ticked row below it, and the
// clicked row itself. Always true.
bool ExtendGridSelection(GridArray &grid, int clickedRow, int tickColumn);

} // namespace zt
