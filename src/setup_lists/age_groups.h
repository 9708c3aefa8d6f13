#pragma once
// The club's custom age groups (agegroups): the editor's 24-row array, the
// ready-made sets, the checks and completion run at OK, and the rewrite of
// the table.
#include "platform/array/grid_array.h"

#include <QList>
#include <QPair>
#include <QString>
#include <Qt>

namespace zt::db {
class Database;
}

namespace zt {

inline constexpr int kAgeGroupRows = 24;

// Age groups as (low, high) pairs.
using AgePairs = QList<QPair<int, int>>;

// Rows 1 to 24, columns 0 row number, 1 low, 2 high, 3 sort key, 4 " ".
// Loads the stored pairs in (high, low) order, skipping pairs of two zeros;
// without any such pair row 1 is 0 to 18. `shown`, when given, receives the
// stored pairs the rows show (not the 0 to 18 put in when none is stored,
// nor stored pairs past the 24th). Throws DbError.
GridArray LoadAgeGroups(db::Database &dataDb, AgePairs *shown = nullptr);

// The ready-made sets, written from row 1 on with every later row emptied:
// "A" standard A, "B" standard B, "US" U.S. five-year, "FINA" five-year.
void FillAgePreset(GridArray &rows, const QString &preset, int lowAge = 0, int highAge = 99);

// Completes (a missing high age becomes 109, a missing low 0), sorts by
// (high, low) with empty rows last, renumbers and checks the rows. Returns
// the refusal text ("" when every row passes) and in failingRow the first
// failing row.
QString CheckAgeGroups(GridArray &rows, int &failingRow);

// Saves the groups of the array (its rows with an age above 0) over
// `loaded`, the stored pairs the editor showed (LoadAgeGroups), in one
// transaction: deletes the loaded pairs the array no longer holds and adds
// the array's pairs that were not loaded (unless stored meanwhile), so that
// the groups another workstation added or deleted meanwhile, and stored
// groups the editor did not show, stay as they are. When no group with an
// age above 0 is left, adds the single group 0 to 99. Throws DbError; then
// the table is as it was.
void SaveAgeGroups(db::Database &dataDb, const AgePairs &loaded, const GridArray &rows);

// The move the editor's grid makes after an age was accepted, remembered
// from the key that stored it.
enum class AgeGridNav {
    None,
    Forward,
    Back,
    Down,
    Up
};

// The move a key asks for: Up or Down without Shift; Left without Shift or
// Shift+Tab back; Right (Shift or not), Enter or Tab without Shift forward.
AgeGridNav AgeGridNavForKey(int key, Qt::KeyboardModifiers modifiers);

// The cell (row 1 to 24, column 1 low or 2 high) reached from (row, column)
// by `nav` after a value of row `lastEditRow` was accepted; the same cell
// when the move would leave the 24 rows.
QPair<int, int> AgeGridMove(AgeGridNav nav, int row, int column, int lastEditRow);

} // namespace zt
