#pragma once
// The loaders of the code lists in memory (core/code_list_state.h, read
// elsewhere only through the lookups of core/lookups.h). Each reads the open club database and replaces its list
// as a whole. Errors go to the error reporter under the loader's context
// text ("basUtil.GetGroups", ...); by the answer the failing step is
// retried, skipped (the list keeps what it got) or the loader leaves.
namespace zt::db {
class Database;
}

namespace zt {

// Group codes ordered by type, then abbreviation; the last record is empty.
void GetGroups(db::Database &dataDb);
// Facilities ordered by abbreviation; the last record is empty.
void GetPools(db::Database &dataDb);
// Special fee codes ordered by code, fees as exact money; the last record is empty.
void GetPayCodes(db::Database &dataDb);
// Invoice categories of rows 1 to 5 at their row's index (0 to 5); rows 6
// and 7 are not loaded; one empty record when the table has no rows.
void GetInvoiceCodes(db::Database &dataDb);
// The blank entry, then invoice subcategories, checkbook categories,
// subcategories and accounts, each run in description order.
void gLoadInvSubArray(db::Database &dataDb);
// The canned transaction descriptions in order, or "Payment" alone. False
// when they could not be read (reported): the descriptions loaded before stay.
bool gLoadTranDescArray(db::Database &dataDb);

// The five loaders run after every open, in their order: groups,
// facilities, special fee codes, invoice categories, combined categories.
void LoadCodeLists(db::Database &dataDb);

} // namespace zt
