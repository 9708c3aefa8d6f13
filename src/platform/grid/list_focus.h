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

// Gives `view` the focus (it keeps it as its window shows). Home and End go
// to the list's first and last row, as in every list of the program, not to
// the first and last cell of the current row, unless the window handles them
// itself. Where the list's rows are read while the window shows itself,
// `waitForRows` settles that read: each key waits for it before the list
// sees the key, so a key pressed as the window appears acts on the rows once
// they are in.
void FocusList(QAbstractItemView &view, std::function<void()> waitForRows = {},
               HomeEndKeys homeEnd = HomeEndKeys::FirstAndLastRow);

} // namespace zt
