#pragma once
// What the editing grids' cell editors share: an amount or code opened for
// editing stays selected whole until the user changes it, so that whatever
// is typed replaces it; a refused cell opens for editing again; a cell the
// user passed through without typing keeps its value; and no more may be
// typed into a cell than its field holds.
#include "platform/grid/text_cell_delegate.h"

class QAbstractItemView;
class QLineEdit;
class QModelIndex;

namespace zt {

// The most characters that may be typed into a cell, as a model gives it
// for the cell (an int; none or 0: no limit). A longer value already in the
// cell is shown whole.
inline constexpr int CellTypingLimitRole = Qt::UserRole + 0x7a1;

// Until its text is changed, a click, double click or drag in `editor`
// selects the whole text (instead of placing the cursor or picking a word
// of it). Once the user has typed, the mouse works as in any box. Calling
// it again for the same editor changes nothing.
void SelectWholeTextUntilTyped(QLineEdit &editor);

// Makes `index` of `view` current and opens its editor, unless the move
// opened it already (a view that edits the current cell). A cell that
// cannot be edited is left alone.
void EditCellAgain(QAbstractItemView &view, const QModelIndex &index);

// Whether the user has typed into `editor` (or picked an entry of its list)
// since a CellDelegate showed the cell's value in it.
bool CellEditorTyped(const QWidget &editor);
// Counts what the program put into `editor` as typed: a refused entry
// shown again for the user to mend is still the user's.
void MarkCellEditorTyped(QWidget &editor);

// The delegate of the editing grids. An editor opened on a cell remembers
// whether the user typed into it: when the cell is left without typing,
// nothing is written back to the model (so no check of the typed value
// runs either) and leftUntyped() is called instead. A line edit of a cell
// takes no more characters typed than the cell's CellTypingLimitRole.
// Cells paint as the lists' (text_cell_delegate.h).
class CellDelegate : public TextCellDelegate
{
public:
    using TextCellDelegate::TextCellDelegate;

    // The base editor; a line edit gets the cell's typing limit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // showValue(), then the value is selected whole until typed over and
    // the editor counts as not typed into.
    void setEditorData(QWidget *editor, const QModelIndex &index) const final;
    // storeTyped() when the user typed into the editor, else leftUntyped().
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const final;

    // Limits what may be typed into `editor` to the cell's typing limit (for
    // a subclass that makes its own line edit).
    static void limitTyping(QLineEdit &editor, const QModelIndex &index);

protected:
    // Shows the cell's value in the editor (by default as the base delegate
    // does); one that shows a refused entry again marks it typed
    // (MarkCellEditorTyped), so that it is checked again when left.
    virtual void showValue(QWidget *editor, const QModelIndex &index) const;
    // Hands what was typed to the model (by default as the base delegate does).
    virtual void storeTyped(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const;
    // The cell was left without typing; by default nothing happens.
    virtual void leftUntyped(QWidget *editor, const QModelIndex &index) const;
};

} // namespace zt
