#pragma once
// How many writes of a connection have landed in its file: write
// transactions committed and writing statements run outside a transaction.
// What another connection's lock kept out and had rolled back is not
// counted, so a count that has not moved says that nothing was stored
// through the connection in between. Read without waiting for a connection
// lent to a BackgroundWork.
#include "platform/db/database.h"

namespace zt::db {

qint64 WritesLanded(const Database &db);

} // namespace zt::db
