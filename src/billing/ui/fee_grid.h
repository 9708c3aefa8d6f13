#pragma once
// The fee grids of the billing window's fee schedule tabs: fee cells are
// checked and stored as they are committed; a refused entry shows the fee
// message, stores nothing and keeps the editor in the cell with the entry
// selected.
#include "platform/grid/cell_editor.h"
#include "platform/grid/grid_array_model.h"

#include <QTableView>

#include <functional>

namespace zt::billing {

// The fee grid's model: an entry is stored through `store` before the cell
// shows it. The five fees from grid column `firstFee` show with the
// thousands separators of every other amount; their editors get them as
// the fee array holds them.
class FeeGridModel : public GridArrayModel
{
public:
    using Store = std::function<bool(int arrayRow, int arrayColumn, const QString &typed)>;
    FeeGridModel(int firstFee, Store store, QObject *parent);

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    int m_first;
    Store m_store;
};

// The fee cells' editor hands Left and Right to the grid when the text
// cursor is at that end of the text, or when the whole text is selected (as
// it is when the cell is entered): the cell is committed and the grid moves.
// A fee passed through without typing is not stored again.
class FeeCellDelegate : public CellDelegate
{
public:
    using Arrow = std::function<void(int key)>;
    FeeCellDelegate(Arrow arrow, QObject *parent);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    Arrow m_arrow;
};

// The fee grids' keyboard: Tab and Enter go to the next fee and from the
// fifth fee to the first fee of the next row; Shift+Tab goes back the same
// way; on the last (first) fee of the grid the cursor stays. Left and Right
// move one cell, and wrap at the ends of the fees: Left from the first fee
// to the fifth fee of the row above, Right past the fifth fee (onto the
// blank column) to the first fee of the row below.
class FeeGridView : public QTableView
{
public:
    // `firstFee`: the grid column of the first of the five fees.
    FeeGridView(int firstFee, QWidget *parent);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    int m_first;
    int m_arrow = 0; // the arrow key that closed the open editor
};

} // namespace zt::billing
