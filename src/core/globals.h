#pragma once
// Every piece of program-wide state at once, for code that needs all of it.
// Each piece has its own header: include only those a file uses.
#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/error_state.h"
#include "core/printer_state.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "core/version_text.h"
#include "core/workstation_options.h"
