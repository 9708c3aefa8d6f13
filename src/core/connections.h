#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include "platform/db/database.h"

#include <memory>

namespace zt {

// The databases held open for the run.
struct Connections
{
    // The open club database; null when none is open. Its one owner: every
    // part of the program, the report engine included, reads it here.
    std::unique_ptr<db::Database> dataDB;
    // The system database, opened by the start-up check and kept open for the run.
    std::unique_ptr<db::Database> sysDB;
};

inline Connections gConnections;

// The names the program reads and writes it by.
inline std::unique_ptr<db::Database> &gDataDB = gConnections.dataDB;
inline std::unique_ptr<db::Database> &gSysDB = gConnections.sysDB;

} // namespace zt
