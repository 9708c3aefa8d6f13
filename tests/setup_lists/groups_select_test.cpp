// The check-list picker: ticking by mouse (Shift for ranges), Select All,
// the employee numbers, and what the caller gets back.
#include "lists_fixture.h"
#include "setup_lists/ui/groups_select.h"
#include "shell/ui/form_helpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTest>

namespace zt::test {
namespace {

GridArray rowsWithTicks(int count, const QList<int> &ticked, int columns = 3)
{
    GridArray a(1, count, 0, columns - 1);
    for (int r = 1; r <= count; ++r) {
        a.setValue(r, 0, ticked.contains(r));
        a.setValue(r, 1, QStringLiteral("C%1").arg(r));
        a.setValue(r, 2, QStringLiteral("Code %1").arg(r));
    }
    return a;
}

QList<int> tickedRows(const GridArray &a)
{
    QList<int> t;
    for (int r = a.rowLower(); r <= a.rowUpper(); ++r)
        if (a.value(r, 0).toBool())
            t << r;
    return t;
}

class GroupsSelectTest : public ListsFixture
{
protected:
    // Clicks the cell of array row `row` (from 1) in `column` of the list.
    void clickCell(frmZTGroupsSelect &d, int row, int column, Qt::KeyboardModifiers mods = {})
    {
        auto *grid = child<QTableView>(d, "TDBGridGrp");
        const QRect rect = grid->visualRect(grid->model()->index(row - 1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, rect.center());
    }
};

TEST_F(GroupsSelectTest, ShiftClickTicksTheRangeAroundTheClickedRow)
{
    struct Case
    {
        QList<int> ticked;
        int clicked;
        QList<int> expected;
    };
    const Case cases[] = {
        {{}, 5, {5}},                          // nothing ticked: only the clicked row
        {{2, 4}, 6, {2, 3, 4, 5, 6}},          // from the first ticked row above
        {{2, 9}, 6, {2, 3, 4, 5, 6, 7, 8, 9}}, // and down to the last ticked row below
        {{8}, 3, {3, 4, 5, 6, 7, 8}},          // only a ticked row below
        {{3, 5}, 5, {3, 4, 5}},                // a ticked row stays ticked
    };
    for (const Case &c : cases) {
        frmZTGroupsSelect d;
        d.setGrpType(0);
        d.setGrpArray(rowsWithTicks(10, c.ticked));
        d.show();
        clickCell(d, c.clicked, 2, Qt::ShiftModifier);
        EXPECT_EQ(tickedRows(d.GrpNew_()), c.expected) << "clicked " << c.clicked;
    }
}

TEST_F(GroupsSelectTest, PlainClicksInvertAndTheCurrentCellIgnoresClicks)
{
    frmZTGroupsSelect d;
    d.setGrpType(1);
    d.setGrpArray(rowsWithTicks(4, {2}));
    d.show();
    EXPECT_EQ(d.windowTitle(), "Select Subgroups");
    clickCell(d, 3, 1);
    clickCell(d, 2, 2);
    EXPECT_EQ(tickedRows(d.GrpNew_()), QList<int>({3}));
    // After a tick the row first in view is current again: a second click on
    // the same cell turns the tick back.
    clickCell(d, 2, 2);
    EXPECT_EQ(tickedRows(d.GrpNew_()), QList<int>({2, 3}));
    clickCell(d, 1, 2); // the cell already current changes nothing
    EXPECT_EQ(tickedRows(d.GrpNew_()), QList<int>({2, 3}));
}

TEST_F(GroupsSelectTest, CancelLeavesTheCallersRowsAndOkHandsThemOver)
{
    GridArray rows = rowsWithTicks(3, {1});
    const GridArray before = rows;
    driveDialog = [](QDialog &d) {
        click(d, "cmdSelectAll_0");
        click(d, "cmdCancel");
    };
    EXPECT_FALSE(PickRows(rows, 0));
    EXPECT_EQ(rows, before);

    driveDialog = [](QDialog &d) {
        click(d, "cmdSelectAll_0");
        click(d, "cmdOk");
    };
    EXPECT_TRUE(PickRows(rows, 0));
    EXPECT_EQ(tickedRows(rows), QList<int>({1, 2, 3}));

    driveDialog = [](QDialog &d) {
        click(d, "cmdSelectAll_1");
        click(d, "SSCTool_6");
    };
    EXPECT_FALSE(PickRows(rows, 0));
    EXPECT_EQ(tickedRows(rows), QList<int>({1, 2, 3}));
}

TEST_F(GroupsSelectTest, TitlesAndColumnsFollowTheKindOfList)
{
    struct Case
    {
        int type;
        QString title;
        int hiddenColumn;
        QString column2;
    };
    const Case cases[] = {{0, "Select Groups", 3, "Group Name"},
                          {10, "Select Categories", 1, "Description"},
                          {11, "Select Categories", 1, "Description"},
                          {12, "Select Employees", 3, "Social Security #"},
                          {7, "Select Groups", 3, "Group Name"}};
    for (const Case &c : cases) {
        frmZTGroupsSelect d;
        d.setGrpType(c.type);
        d.setGrpArray(rowsWithTicks(2, {}, 4));
        auto *grid = child<QTableView>(d, "TDBGridGrp");
        EXPECT_EQ(d.windowTitle(), c.title);
        EXPECT_TRUE(grid->isColumnHidden(c.hiddenColumn)) << c.type;
        EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), c.column2);
    }
    // The category list opens as tall as the screen less 800 twips; the
    // others keep their designed height.
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    frmZTGroupsSelect categories;
    categories.setGrpType(11);
    EXPECT_EQ(categories.height(), screenHeight - TwipsToPixels(800));
    frmZTGroupsSelect accounts;
    accounts.setGrpType(10);
    EXPECT_EQ(accounts.height(), TwipsToPixels(5205));
    // A three-column array shows its three columns.
    frmZTGroupsSelect d;
    d.setGrpArray(rowsWithTicks(2, {}, 3));
    EXPECT_EQ(child<QTableView>(d, "TDBGridGrp")->model()->columnCount(), 3);
}

TEST_F(GroupsSelectTest, EmployeeNumberIsTrimmedAndCutWithoutTicking)
{
    frmZTGroupsSelect d;
    d.setGrpType(12);
    d.setGrpArray(rowsWithTicks(2, {}, 4));
    d.show();
    clickCell(d, 2, 2);
    auto *grid = child<QTableView>(d, "TDBGridGrp");
    grid->model()->setData(grid->model()->index(1, 2), "  123-45-6789012 ");
    EXPECT_EQ(d.GrpNew_().value(2, 2).toString(), "123-45-6789");
    EXPECT_EQ(tickedRows(d.GrpNew_()), QList<int>());
}

TEST_F(GroupsSelectTest, EmployeeNumberOpensForTypingWhenReachedByKeyboard)
{
    frmZTGroupsSelect d;
    d.setGrpType(12);
    d.setGrpArray(rowsWithTicks(2, {1}, 4));
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto *grid = child<QTableView>(d, "TDBGridGrp");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Right);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->currentIndex().column(), 2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != grid && grid->isAncestorOf(editor)) << "no number open for typing";
    QTest::keyClicks(editor, "987-65-4321");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the list stores the typed number once the editor closes
    EXPECT_EQ(d.GrpNew_().value(1, 2).toString(), "987-65-4321");
    EXPECT_EQ(tickedRows(d.GrpNew_()), QList<int>({1}));
}

TEST_F(GroupsSelectTest, EmptyArrayShowsNothingAndButtonsChangeNothing)
{
    frmZTGroupsSelect d;
    d.setGrpArray(GridArray(1, 0, 0, 2));
    d.show();
    click(d, "cmdSelectAll_0");
    EXPECT_FALSE(d.GrpNew_().hasRows());
}

} // namespace
} // namespace zt::test
