#pragma once
// The log-in and open-database state (gUserLevel, gSport, gRegBody, gDBOpen,
// gSingleUser, gDBPath, ...) lives in shell/globals.h with the rest of the
// program-wide state; this header stays for the files that include it.
#include "shell/globals.h"
