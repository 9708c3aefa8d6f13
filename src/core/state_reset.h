#pragma once
// Program-wide state is put back to its start-up values in one place
// (resetGlobals). A library that keeps state of its own
// registers its reset here, from an inline variable in the header that
// declares the state, so the reset is known wherever the state is used.

namespace zt {

// Puts every program-wide variable back to its state at start-up: fresh
// state of each kind (which closes the databases held in it), then the
// resets that the libraries above the core registered for their own state.
void resetGlobals();

// Adds `reset` to the resets that every resetGlobals() runs; returns true.
bool registerStateReset(void (*reset)());

} // namespace zt
