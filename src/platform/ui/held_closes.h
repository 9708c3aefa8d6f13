#pragma once
// Closes from the window system (Alt+F4, a title bar's close button) that
// arrive while the program waits. A wait that runs an event loop with no
// modal window up (a window's opening read, the wait strip of a commit, a
// long command) lets the window system's events in, and a close carried out
// there could destroy the window the wait belongs to, or the window that
// opened it, under the wait's feet. Such a close is held while the wait
// lasts and carried out once, as the user gave it, after the wait.
#include <functional>

class QObject;
class QWidget;

namespace zt::ui {

// While one lives (they nest), a close that the window system delivers to
// a window that was on screen when the first of them began is held instead
// of delivered. A window shown since (a box of the wait, the wait strip)
// takes its close as usual, and so does `passing`, a window that shows its
// own work and takes its close as the work's Cancel. When the last one goes,
// each window's held close is carried out once, at the next turn of the
// event loop and as soon as no modal window blocks that window: by then
// nothing of the wait is on the stack any more. Only the program's own
// thread holds; elsewhere this does nothing.
class WaitHoldsCloses
{
public:
    explicit WaitHoldsCloses(const QWidget *passing = nullptr);
    ~WaitHoldsCloses();
    WaitHoldsCloses(const WaitHoldsCloses &) = delete;
    WaitHoldsCloses &operator=(const WaitHoldsCloses &) = delete;

private:
    bool m_holding = false;
};

// The same for a wait that a layer below the windows tells of as it begins
// (true) and ends (false) rather than by a scope: a listener's form.
void HoldClosesWhileWaiting(bool waiting);

// Whether a close held during a wait is still to be carried out for
// `window` or for a window it lies in (the window that opened it, the main
// window).
bool CloseHeldOver(const QWidget &window);

// Runs `then` once every held close has been carried out (at once, queued,
// when none is held), unless `context` is gone by then. An opener whose
// window was read while its opener or the main window was asked to close
// shows it through this, after that close: a close the user refused leaves
// the window to show, one carried out takes it away.
void AfterHeldCloses(QObject *context, std::function<void()> then);

} // namespace zt::ui
