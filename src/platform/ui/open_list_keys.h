#pragma once
// Esc while a drop-down's list is open (or another list or calendar that a
// box pops up, or a menu) closes that list and nothing more: the window
// under it keeps what the user chose in its filters and boxes. A window's
// own Esc, however the window takes it (a shortcut of the window or of its
// menu, a key handler that sees the window's keys first), acts only once no
// list is open.
namespace zt::ui {

// Installs, once for the program, the filter that keeps Esc given to an
// open list from starting any shortcut: the key goes to the list, which
// closes. Every other key, and Esc with a modifier, is left as it is.
void LetEscCloseOpenListsFirst();

} // namespace zt::ui
