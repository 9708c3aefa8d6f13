// Refilling a list grid: cells in their columns, the old rows gone, and the
// row made current.
#include "platform/grid/list_grid.h"

#include <gtest/gtest.h>
#include <QTableWidget>

namespace zt {
namespace {

// Fills a two-column grid with `names`, each row keyed by its position + 10.
int fill(QTableWidget &grid, const QStringList &names, qint64 currentKey)
{
    FillListGrid(
        grid, int(names.size()),
        [&](int r) {
            auto *name = new QTableWidgetItem(names[r]);
            name->setData(Qt::UserRole, r + 10);
            return QList<QTableWidgetItem *>{name, new QTableWidgetItem(names[r].toUpper())};
        },
        [&](int r) { return r + 10 == currentKey; });
    return grid.currentRow();
}

TEST(ListGrid, FillsRowsAndMakesTheKeptRowCurrent)
{
    QTableWidget grid(0, 2);
    struct Case
    {
        QStringList names;
        qint64 keep;
        int current;
    };
    const Case cases[] = {
        {{"ann", "bob", "cy"}, 11, 1}, // the kept key's row
        {{"ann", "bob", "cy"}, 99, 0}, // a key no longer listed: the first row
        {{"ann", "bob"}, 0, 0},
        {{}, 10, -1}, // nothing listed, nothing current
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fill(grid, c.names, c.keep), c.current) << c.names.join(',').toStdString() << " " << c.keep;
        ASSERT_EQ(grid.rowCount(), c.names.size());
        for (int r = 0; r < c.names.size(); ++r) {
            EXPECT_EQ(grid.item(r, 0)->text(), c.names[r]);
            EXPECT_EQ(grid.item(r, 0)->data(Qt::UserRole).toInt(), r + 10);
            EXPECT_EQ(grid.item(r, 1)->text(), c.names[r].toUpper());
        }
    }
}

TEST(ListGrid, ShorterRowsLeaveNoCellsOfTheOldList)
{
    QTableWidget grid(0, 3);
    FillListGrid(
        grid, 2,
        [](int) {
            return QList<QTableWidgetItem *>{new QTableWidgetItem("a"), new QTableWidgetItem("b"),
                                             new QTableWidgetItem("c")};
        },
        [](int) { return false; });
    FillListGrid(
        grid, 2, [](int) { return QList<QTableWidgetItem *>{new QTableWidgetItem("x")}; }, [](int) { return false; });
    EXPECT_EQ(grid.item(1, 0)->text(), "x");
    EXPECT_EQ(grid.item(1, 2), nullptr);
    EXPECT_EQ(grid.item(0, 1), nullptr);
}

} // namespace
} // namespace zt
