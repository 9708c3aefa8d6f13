#pragma once
// Lists shown in a QTableWidget, one row per stored row (a code, a category,
// a favourite, a message), refilled whole after every change.
#include <QList>

#include <functional>

class QTableWidget;
class QTableWidgetItem;

namespace zt {

// Empties `grid` and fills it with `rowCount` rows, row r's cells being
// `cellsOf(r)` from column 0 on (the grid takes them). The last row for
// which `isCurrent` holds becomes the current row, else the first; an empty
// list has no current row.
void FillListGrid(QTableWidget &grid, int rowCount, const std::function<QList<QTableWidgetItem *>(int row)> &cellsOf,
                  const std::function<bool(int row)> &isCurrent);

} // namespace zt
