#pragma once
// What the editing grids' cell editors share: an amount or code opened for
// editing stays selected whole until the user changes it, so that whatever
// is typed replaces it; and a refused cell opens for editing again.
class QAbstractItemView;
class QLineEdit;
class QModelIndex;

namespace zt {

// Until its text is changed, a click, double click or drag in `editor`
// selects the whole text (instead of placing the cursor or picking a word
// of it). Once the user has typed, the mouse works as in any box. Calling
// it again for the same editor changes nothing.
void SelectWholeTextUntilTyped(QLineEdit &editor);

// Makes `index` of `view` current and opens its editor, unless the move
// opened it already (a view that edits the current cell). A cell that
// cannot be edited is left alone.
void EditCellAgain(QAbstractItemView &view, const QModelIndex &index);

} // namespace zt
