#pragma once
// The error of a statement that another connection's lock kept out, for
// code above the database layer that turns one kind of work into another.
#include "platform/db/db_error.h"

namespace zt {

// The error of a read that another connection's lock kept out (3218): its
// description says that the list could not be read.
DbError LockedReadError();

} // namespace zt
