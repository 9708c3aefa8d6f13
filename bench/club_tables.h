#pragma once
// The tables of a generated club: accounts, athletes and postings with the
// columns, sizes and indexes of the club database's main tables.
#include "platform/db/database.h"
#include "platform/db/table_def.h"

namespace zt::bench {

// Definitions of the generated tables, in creation order.
QList<db::TableDef> clubTableDefs();

// Creates every generated table in db.
void createClubTables(db::Database &db);

} // namespace zt::bench
