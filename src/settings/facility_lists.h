#pragma once
// The facility list and the invoice-category list of the facility and
// invoice set-up window as grid arrays built from PoolCodes and
// InvoiceCodes, and the two changes made straight from the lists: deleting
// a facility no account or athlete uses, and flipping a category's escrow or
// second-payee flag.
#include "platform/array/grid_array.h"

#include <QString>

namespace zt::db {
class Database;
}

namespace zt::settings {

// Facilities, rows 1..n by name ignoring case (the first 23 characters);
// columns 0 code (trimmed, first three characters, " " when empty), 1 name,
// 2 return-address name, 3 payee, 4 second payee, 5 sort key, 6 empty. An
// empty table gives one empty row. Throws DbError.
GridArray LoadFacilityGrid(db::Database &dataDb);

// Categories of rows 1 to 5 in row order; columns 0 row number, 1 code (its
// first character, " " when empty), 2 description, 3 and 4 report names,
// 5 escrow and 6 second-payee flags (bool), 7 order number as text, 8 empty.
// A row number without a table row keeps only columns 0 and 7. Throws DbError.
GridArray LoadInvGrid(db::Database &dataDb);

// Whether an account or an athlete carries the facility `code` (compared
// trimmed, without regard to case). Throws DbError.
bool FacilityInUse(db::Database &dataDb, const QString &code);

enum class FacilityDeletion {
    Deleted,
    InUse,
    NotFound
};
// In one transaction: refuses when the facility is in use, else deletes the
// first PoolCodes row whose trimmed code equals `code` ignoring case. Throws DbError.
FacilityDeletion DeleteFacility(db::Database &dataDb, const QString &code);

// Stores the escrow flag (column 5) or the second-payee flag (column 6) of
// the category in row `rowNo`. False when the table has no such row. Throws DbError.
bool SetCategoryFlag(db::Database &dataDb, int rowNo, int column, bool on);

} // namespace zt::settings
