#pragma once
// Program-wide state is put back to its start-up values in one place
// (resetGlobals in core/globals.h). A library that keeps state of its own
// registers its reset here, from an inline variable in the header that
// declares the state, so the reset is known wherever the state is used.

namespace zt {

// Adds `reset` to the resets that every resetGlobals() runs; returns true.
bool registerStateReset(void (*reset)());

} // namespace zt
