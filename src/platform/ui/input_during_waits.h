#pragma once
// Input given while the program's thread waits for another workstation's
// lock. The thread sleeps in the wait and takes nothing in; what the user
// types or clicks meanwhile is queued by the window system and would reach
// the windows once the wait is over, whether it ended in a box or with the
// work done: a key there could start a command (and a further key answer its
// question) that the user never saw coming, on a screen that was frozen when
// the keys were given. Such input is dropped, as it is while a wait shows
// its strip. What was typed before the wait began (type-ahead) and after it
// ended reaches the windows as usual; paints, timers and closes from the
// window system (held while a wait lasts, see held_closes.h) are not input.
namespace zt::ui {

// Installs, once for the program, what drops the keys, mouse presses and
// releases, wheel turns and shortcuts that the window system tells were
// given while the program's thread slept in a wait for another
// workstation's lock (waits on other threads do not count: the program's
// loop runs meanwhile). The time an event was given is the one the window
// system stamps on it, set against the program's own clock by the events
// that reach the program at once. A release whose press was dropped is
// dropped with it; one whose press was taken is delivered.
void DropInputGivenDuringWaits();

} // namespace zt::ui
