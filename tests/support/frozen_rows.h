#pragma once
// Whether the two panes of a frozen-columns grid show the same rows side by
// side, as a user reads them across the screen.
#include "platform/grid/frozen_columns_view.h"

#include <QStringList>
#include <QTableView>

namespace zt::test {

// The row the left pane shows level with the middle of `row` of the right
// pane (-1 where it shows none).
inline int LeftRowBeside(const FrozenColumnsView &view, int row, int rightColumn)
{
    const QTableView *right = view.mainView();
    const QRect cell = right->visualRect(right->model()->index(row, rightColumn));
    const QPoint global = right->viewport()->mapToGlobal(cell.center());
    return view.frozenView()->rowAt(view.frozenView()->viewport()->mapFromGlobal(global).y());
}

// For every few pixels down the right pane, the row under that point in
// each pane: the places where they differ, and panes whose rows start or
// end at different heights. Empty when the two are level.
inline QStringList RowsOutOfLine(const FrozenColumnsView &view)
{
    QStringList problems;
    const QWidget *left = view.frozenView()->viewport();
    const QWidget *right = view.mainView()->viewport();
    const int leftTop = left->mapToGlobal(QPoint(0, 0)).y();
    const int rightTop = right->mapToGlobal(QPoint(0, 0)).y();
    if (leftTop != rightTop || left->height() != right->height())
        problems << QStringLiteral("left rows from y %1 to %2, right rows from y %3 to %4")
                        .arg(leftTop)
                        .arg(leftTop + left->height())
                        .arg(rightTop)
                        .arg(rightTop + right->height());
    for (int y = 0; y < right->height(); y += 3) {
        const int rightRow = view.mainView()->rowAt(y);
        const int leftRow = view.frozenView()->rowAt(left->mapFromGlobal(right->mapToGlobal(QPoint(1, y))).y());
        if (leftRow != rightRow) {
            problems
                << QStringLiteral("at y %1 the left pane shows row %2 beside row %3").arg(y).arg(leftRow).arg(rightRow);
            break;
        }
    }
    return problems;
}

} // namespace zt::test
