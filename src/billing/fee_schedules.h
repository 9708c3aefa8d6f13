#pragma once
// The two fee schedules the standard billing run prices from: the standard
// group fees (GroupPayCodes, by group and subgroup) and the special fee codes
// (SpecialPayCodes), as the fee grids show and edit them, and the text lines
// of their printed lists. No window here.
#include "platform/array/grid_array.h"
#include "platform/db/money.h"

#include <QString>

#include <optional>

namespace zt::db {
class Database;
}

namespace zt::billing {

// The largest fee that may be entered, and the message of a refused entry.
inline constexpr Money kFeeMax = Money::fromCents(999999);
inline const QString kFeeRangeMessage = QStringLiteral("Fees must be between 0.00 and 9,999.99");

// A typed fee: blanks trimmed, every character other than digits and "."
// dropped ("1,250" is 1250, "-5" is 5: a fee is never negative); empty is 0.
// nullopt (refused) for more than one point or a value above 9,999.99.
std::optional<Money> ParseFeeEntry(const QString &text);

// Standard fee array, rows from 1 and columns 0..10: 0 group "code desc",
// 1 subgroup "code desc" or " ", 2..6 the five fees ("0.00" when none),
// 7 and 8 blank, 9 the group code, 10 the subgroup code or " ". With
// `groupCode` the chosen group only, else every group of the code list;
// with `showSubgroups` each group followed by its pairs with every subgroup.
// Without any group, one row of blanks. Throws DbError.
GridArray LoadStdFees(db::Database &dataDb, const QString &groupCode, bool showSubgroups);

// Special fee array, rows from 1 and columns 0..7: 0 the code, 1..5 the
// fees, 6 and 7 blank; one row with a blank code when there is none. Throws DbError.
GridArray LoadSpecFees(db::Database &dataDb);

// Stores fee `rank` (1 to 5) of a group and subgroup (" " for the group's
// own fees), adding the pair's row when it has none. Throws DbError.
void StoreStdFee(db::Database &dataDb, const QString &group, const QString &subgroup, int rank, Money fee);

// Stores fee `rank` of a special code; false when the code has no row.
bool StoreSpecFee(db::Database &dataDb, const QString &code, int rank, Money fee);

// The code an answer gives: its first four characters, trimmed, upper-cased.
QString SpecialCodeFromAnswer(const QString &answer);

// The message that refuses a new or renamed special code, or empty when it
// may be used: a code already in `loadedCodes` (compared upper-cased, except
// the row being renamed, `editedRow`, a 1-based index). No code is reserved:
// the run classes "STD", "SKP", "NON" and "NONE" by the athlete's own code
// before it looks for special fees, so a row of that name is never priced
// from and harms nothing.
QString SpecialCodeRefusal(const QString &code, const QStringList &loadedCodes, int editedRow);

// Adds a code with five zero fees. Throws DbError (3022 when it exists).
void AddSpecialCode(db::Database &dataDb, const QString &code);
// Renames a code and carries the new code into every athlete that has the
// old one, in one transaction; false when the old code is not found. Throws DbError.
bool RenameSpecialCode(db::Database &dataDb, const QString &oldCode, const QString &newCode);
// Deletes a code (athletes keep it); false when not found.
bool DeleteSpecialCode(db::Database &dataDb, const QString &code);

// The printed lists: rows 1..n+2, column 0 the text, column 1 bold; row 1
// the heading, row 2 the rule, then one line per fee-array row. Their
// columns are as wide as the longest text each holds (at least the widths
// of the fixed layout), and every fee column has a blank before its fee.
GridArray StdFeeReportLines(const GridArray &fees, bool showSubgroups);
GridArray SpecFeeReportLines(const GridArray &fees);

} // namespace zt::billing
