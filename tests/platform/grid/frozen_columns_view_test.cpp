// The frozen-columns grid: which view shows which column, one selection, one
// vertical scroll position.
#include "platform/grid/frozen_columns_view.h"
#include "platform/grid/grid_array_model.h"
#include "support/frozen_rows.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace zt {
namespace {

TEST(FrozenColumnsView, SplitsColumnsSharesSelectionAndScrollsTogether)
{
    GridArray a(0, 199, 0, 4);
    for (int r = 0; r <= 199; ++r)
        for (int c = 0; c <= 4; ++c)
            a.setValue(r, c, r * 10 + c);
    GridArrayModel model(&a);

    FrozenColumnsView view;
    view.setModel(&model);
    view.setFrozenColumnCount(2);
    view.setColumnHidden(4, true);
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto visible = [](QTableView *v) {
        QList<int> cols;
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (!v->isColumnHidden(c))
                cols << c;
        return cols;
    };
    EXPECT_EQ(visible(view.frozenView()), (QList<int>{0, 1}));
    EXPECT_EQ(visible(view.mainView()), (QList<int>{2, 3}));
    EXPECT_TRUE(view.frozenView()->isVisible());

    // The split survives the array being rebuilt.
    a.redim(0, 99, 0, 5);
    model.reload();
    EXPECT_EQ(visible(view.frozenView()), (QList<int>{0, 1}));
    EXPECT_EQ(visible(view.mainView()), (QList<int>{2, 3, 5}));

    EXPECT_EQ(view.frozenView()->selectionModel(), view.mainView()->selectionModel());
    view.mainView()->setCurrentIndex(model.index(40, 2));
    EXPECT_EQ(view.frozenView()->currentIndex().row(), 40);

    QScrollBar *mainBar = view.mainView()->verticalScrollBar();
    ASSERT_GT(mainBar->maximum(), 10);
    mainBar->setValue(10);
    EXPECT_EQ(view.frozenView()->verticalScrollBar()->value(), 10);
    view.frozenView()->verticalScrollBar()->setValue(3);
    EXPECT_EQ(mainBar->value(), 3);

    view.setFrozenColumnCount(0);
    EXPECT_FALSE(view.frozenView()->isVisible());
    EXPECT_EQ(visible(view.mainView()), (QList<int>{0, 1, 2, 3, 5}));
}

// The left view is laid out before the window shows, when its row numbers
// have no width yet; once shown it must still hold its columns whole.
TEST(FrozenColumnsView, FrozenColumnsStayWholeBesideTheRowNumbers)
{
    GridArray a(0, 4999, 0, 3);
    GridArrayModel model(&a);
    FrozenColumnsView view;
    view.setModel(&model);
    view.setFrozenColumnCount(2);
    view.frozenView()->verticalHeader()->setVisible(true);
    view.frozenView()->setColumnWidth(0, 60);
    view.frozenView()->setColumnWidth(1, 80);
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QHeaderView *rows = view.frozenView()->verticalHeader();
    EXPECT_GT(rows->width(), 0);
    EXPECT_EQ(view.frozenView()->viewport()->width(), 140);
}

// Several hundred rows, the right view wider than its room so that it has a
// horizontal scroll bar and the left one none, the left view's headings
// taller: the rows must stay level at the top and at the end of the list,
// after rows are added, after a resize, and whichever view was scrolled.
TEST(FrozenColumnsView, BothViewsShowTheSameRowsAtEveryScrollPosition)
{
    GridArray a(0, 399, 0, 7);
    GridArrayModel model(&a);
    FrozenColumnsView view;
    view.setModel(&model);
    view.setFrozenColumnCount(2);
    view.frozenView()->verticalHeader()->setVisible(true);
    for (int c = 2; c <= 7; ++c)
        view.mainView()->setColumnWidth(c, 150);
    // The left pane's headings in a larger font than the right pane's.
    QFont large = view.frozenView()->font();
    large.setPointSize(large.pointSize() + 5);
    view.frozenView()->horizontalHeader()->setFont(large);
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.mainView()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(test::RowsOutOfLine(view).join(QLatin1Char('\n')).toStdString(), "") << "at the top";

    view.mainView()->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(test::RowsOutOfLine(view).join(QLatin1Char('\n')).toStdString(), "")
        << "the right view scrolled to its end";

    // The current cell on the last row, moved to from the left view.
    view.mainView()->scrollToTop();
    view.frozenView()->setCurrentIndex(model.index(399, 1));
    view.frozenView()->scrollTo(model.index(399, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(test::RowsOutOfLine(view).join(QLatin1Char('\n')).toStdString(), "")
        << "the left view scrolled to its end";
    EXPECT_EQ(view.mainView()->rowAt(view.mainView()->viewport()->height() - 2), 399);

    // A row added at the end and made current, as after adding a record.
    a.redim(0, 400, 0, 7);
    model.reload();
    view.mainView()->setCurrentIndex(model.index(400, 3));
    view.mainView()->scrollTo(model.index(400, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(test::RowsOutOfLine(view).join(QLatin1Char('\n')).toStdString(), "") << "after a row was added";

    view.resize(700, 380);
    QCoreApplication::processEvents();
    view.mainView()->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(test::RowsOutOfLine(view).join(QLatin1Char('\n')).toStdString(), "") << "after a resize";
    view.resize(450, 250);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::RowsOutOfLine(view).join(QLatin1Char('\n')).toStdString(), "")
        << "after a resize to a smaller size";
}

} // namespace
} // namespace zt
