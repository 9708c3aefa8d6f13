#pragma once
// A cell being drawn reads nothing: its lookups keep to the code lists
// (ListsOnlyLookups, core/lookups.h). The codes they missed are asked for
// in the club just after the drawing, and when a list was read again the
// lists and grids on screen are drawn again, so that their cells name what
// another workstation added.
namespace zt {

// Asks for the codes kept, once the drawing is over (once however many
// cells missed). A lock of another workstation is not waited for: the codes
// are asked for again a few milliseconds later, spaced as every read kept
// out is tried again (LockRetry), until they are read.
void AskKeptCodesAfterDrawing();

} // namespace zt
