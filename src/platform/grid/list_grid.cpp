/*
 * Rebuilds a whole table on each call from two functions that the caller supplies.
 */
#include "platform/grid/list_grid.h"

#include <QTableWidget>

namespace zt {

void FillListGrid(QTableWidget &grid, int rowCount, const std::function<QList<QTableWidgetItem *>(int row)> &cellsOf,
                  const std::function<bool(int row)> &isCurrent)
{
    // Going through zero rows deletes the old items; otherwise cells that `cellsOf` leaves out
    // would keep theirs.
    grid.setRowCount(0);
    grid.setRowCount(rowCount);
    int current = rowCount == 0 ? -1 : 0;
    for (int r = 0; r < rowCount; ++r) {
        const QList<QTableWidgetItem *> cells = cellsOf(r);
        for (int c = 0; c < cells.size(); ++c)
            grid.setItem(r, c, cells[c]);
        if (isCurrent(r))
            current = r;
    }
    if (current >= 0)
        grid.setCurrentCell(current, 0);
}

} // namespace zt
