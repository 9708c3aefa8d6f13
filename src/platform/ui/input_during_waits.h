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
#include <cstdint>

namespace zt::ui {

// Installs, once for the program, what drops the keys, mouse presses and
// releases, wheel turns and shortcuts that the window system tells were
// given while the program's thread slept in a wait for another
// workstation's lock or for a worker's read (waits on other threads do not
// count: the program's loop runs meanwhile). The time an event was given is
// the one the window system stamps on it, set against the program's own
// clock by the events that reach the program at once (see below). A release
// whose press was dropped is dropped with it; one whose press was taken is
// delivered.
//
// The keyboard, the pointer's buttons and moves, and the wheel are each set
// against the program's clock by their own recent stamps (the last minute of
// them), so that a window system clock that runs a little slower or faster
// than the program's stays aligned after days, and a source whose stamps
// come from a clock of their own is aligned by them alone. A source whose
// stamps leap ahead of the program's clock, or fall behind it, again and
// again (stamps made up by a tool that drives the program, not read from a
// clock) is not judged: its input is never dropped.
void DropInputGivenDuringWaits();

namespace detail {

// The program's clock the judging reads, in ms (modulo 2^32, as the window
// system stamps). Tests set their own to run a day in moments; null sets the
// steady clock back. Either forgets what was learned of the window system's
// clocks and of the waits so far.
using InputClock = std::uint32_t (*)();
void setInputClock(InputClock clock);

} // namespace detail

} // namespace zt::ui
