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
#include <QString>

#include <cstdint>
#include <optional>

namespace zt::ui {

// Installs, once for the program, what drops the keys, mouse presses and
// releases, wheel turns and shortcuts that the window system tells were
// given while another workstation's lock held the program: while its
// thread slept in a wait for that lock, or waited for its own worker while
// the worker waited for one. A wait for the program's own work alone (its
// worker's read, its first rows) drops nothing: what is given meanwhile is
// type-ahead, taken in order once the work is done. Waits on other threads
// while the program's loop runs do not count either.
//
// The display's own clock, the one its event stamps are made by, is read
// as each wait begins and ends; an event whose stamp lies in between (the
// ms of either included: a wait ends with the try after its last pause) was
// given during the wait, any other was not, whatever came before it. Under
// X the clock is the server's time (the SYNC extension's SERVERTIME
// counter, one round trip); on the platforms whose input Qt stamps itself
// (offscreen, minimal, the frame buffer's) it is Qt's event time. A
// platform with no clock to ask and none its stamps are known to follow
// (Wayland stamps by a clock of undefined base) drops nothing.
//
// A wait is forgotten once what was given during it has all been judged:
// once an event given after its end has been (the window system hands its
// input over in the order it was given), or once the program's loop has
// gone to sleep twice since it ended with nothing queued. The clock comes
// round every 49.7 days; a stamp of weeks later never falls in a wait long
// over.
//
// Input that Qt drops unseen because it was given to a window a modal
// window blocks (the window under a box the wait ended in, or under a
// window whose opening waited before it was shown modal) is judged as well:
// when it was given during a wait, the line below says so.
//
// A key's or button's release is dropped only when the press that began it
// was: a key held through a wait loses the repeats given during it, not its
// release. Once input was dropped, a line over the window it was given to
// says so for a few seconds; it takes no focus, keys or clicks.
void DropInputGivenDuringWaits();

namespace detail {

// The display's clock as the judging reads it, in ms (modulo 2^32, as the
// window system stamps); nullopt where none can be read. Tests set their
// own, on which they stamp their input, to run a day in moments; null sets
// the display's own back. Either forgets the waits and presses so far and
// takes the line down.
using InputClock = std::uint32_t (*)();
void setInputClock(InputClock clock);

// What the judging reads now, and the name of the display's own clock
// ("SERVERTIME", "Qt event time", or "none").
std::optional<std::uint32_t> displayNow();
QString displayClockName();

// The text of the line saying that input was dropped, while it shows
// (empty when it does not).
QString droppedInputLine();

// How many waits that held the program have begun, whose input is judged
// (a test gives its input once the wait it watches holds the program).
long long heldWaitsBegun();

} // namespace detail

} // namespace zt::ui
