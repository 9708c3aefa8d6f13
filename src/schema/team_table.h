#pragma once
// The table TEAM (a team's code, names, LSC, address, phones and e-mail),
// which only a new club database gets; nothing else in the program reads it.
#include "platform/db/table_def.h"

namespace zt::db {
class Database;
}

namespace zt {

// The layout of TEAM: 22 fields, the AutoNumber key `Team`, and the indexes
// ZID (primary), Code, LSC (unique on LSC then TCode) and Name.
const db::TableDef &TeamTableDef();

// Creates TEAM in `db` (the club database of a new club, or the report work
// database). True when the table was made; on failure the error goes to the
// error reporter with the context text "basSetup.CreateTeamTable" and the
// result is false. Never throws.
bool CreateTeamTable(db::Database &db);

} // namespace zt
