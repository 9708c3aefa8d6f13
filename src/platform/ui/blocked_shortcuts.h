#pragma once
// Keys given while the program could not take them (its thread asleep in a
// wait for another workstation's lock, or busy in a long command) are
// queued by the window system and reach the program once it runs its loop
// again: often inside the loop of the box the wait ended in, before the
// window system has made that box the active window. Qt tries a key's
// shortcuts before it asks whether a modal window blocks the window the key
// was given to, and it takes a shortcut of a window for that window's as
// long as that window is still the active one: the key would start a
// further command of the window under the box (its own box or dialog on
// top of the first), which the user could not have meant. Such a shortcut
// is dropped, as Qt drops the plain key and the click given to a window
// that a modal window blocks.
namespace zt::ui {

// Installs, once for the program, the filter that drops a shortcut (a
// command's key, an access key of a button or menu) whose window the active
// modal window blocks: it is neither that window nor lies in it. The modal
// window's own shortcuts, and those of a popup it opened, act as usual.
void DropShortcutsOfBlockedWindows();

} // namespace zt::ui
