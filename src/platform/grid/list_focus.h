#pragma once
// The list that a window centres on takes the keys from the moment the
// window opens: it has the focus, so the arrows, Page Up and Page Down, Home,
// End and Enter act on the list and never press a button beside it.
#include <functional>

class QAbstractItemView;

namespace zt {

// How the list takes Home and End.
enum class HomeEndKeys {
    FirstAndLastRow, // the first and the last row, in the current column
    WindowsOwn,      // as the window's own key handling has them
};

// Tab and Shift+Tab leave `view` for the window's next and previous control,
// whichever cell is current, and change no cell: in a list of rows the
// current cell moves only by the arrows, the mouse and the list's own keys
// (moving it into a tick column ticks the row). The two parts of a grid of
// frozen columns count as one control. A grid typed into cell by cell,
// whose Tab moves from cell to cell, does not call this.
void LeaveListOnTab(QAbstractItemView &view);

// Gives `view` the focus (it keeps it as its window shows). Home and End go
// to the list's first and last row, as in every list of the program, not to
// the first and last cell of the current row, unless the window handles them
// itself. Where the list's rows are read while the window shows itself,
// `waitForRows` shows the rows of that read, waiting for it if need be (not
// for a write after it): each key that acts on the rows waits for them
// before the list sees it, so a key pressed as the window appears acts on
// the rows once they are in. Esc, Tab and the other keys of the window do
// not wait: a window closed while its list is read goes at once. Tab leaves
// the list (LeaveListOnTab).
void FocusList(QAbstractItemView &view, std::function<void()> waitForRows = {},
               HomeEndKeys homeEnd = HomeEndKeys::FirstAndLastRow);

} // namespace zt
