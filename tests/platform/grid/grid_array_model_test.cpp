// The table model over a GridArray: what a view shows, edits landing in the
// caller's array, and the model's signals checked by QAbstractItemModelTester.
#include "platform/array/xarray_sort.h"
#include "platform/grid/grid_array_model.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace zt {
namespace {

// A selection grid as the pickers use it: rows from 1; tick, code, name.
GridArray selectionGrid()
{
    // Bounds are inclusive: rows 1 to 3, columns 0 to 2. The two text lists start at 0, hence r -
    // 1 below: row 2 takes codes[1], "AG".
    GridArray a(1, 3, 0, 2);
    const char *codes[] = {"---", "AG", "SR"};
    const char *names[] = {"Generic", "Age Group", "Senior"};
    for (int r = 1; r <= 3; ++r) {
        a.setValue(r, 0, false);
        a.setValue(r, 1, QString::fromLatin1(codes[r - 1]));
        a.setValue(r, 2, QString::fromLatin1(names[r - 1]));
    }
    return a;
}

// Collects what QAbstractItemModelTester reports.
QStringList g_testerMessages;
// A message handler is a plain function pointer and can capture nothing, so what it gathers goes
// to the global list.
void collectTesterMessages(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The handler is set for the whole process, so other categories must be left out. They are
    // dropped, not passed on to the previous handler.
    if (context.category && QByteArray(context.category).startsWith("qt.modeltest"))
        g_testerMessages << message;
}

// In Warning mode the tester logs each broken model rule instead of aborting, so one run gathers
// them all and the last line fails with their text.
TEST(GridArrayModel, PassesTheModelTesterThroughEveryChange)
{
    // The list is global and outlives a run, so a repeated test must start it empty.
    g_testerMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectTesterMessages);
    {
        // The inner block ends the tester and the model while the handler is still in place, so a
        // complaint made during their destruction is gathered too.
        GridArray a = selectionGrid();
        GridArrayModel model(&a);
        model.setTickColumn(0);
        model.setColumnEditable(0, true);
        model.setColumnEditable(2, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

        model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole);
        model.setData(model.index(2, 2), QStringLiteral("Seniors"));
        // Rows are inserted in the middle, then at rowCount(), which appends, and then removed
        // from the top: 3 rows become 5, 6 and then 4.
        model.insertRows(1, 2);
        model.insertRows(model.rowCount(), 1);
        model.removeRows(0, 2);
        // The sort works on the array directly, where the model can't announce it. reload() must
        // follow, or views would keep what they knew of the old order.
        XArraySort().Sort(a, 1, QStringLiteral("DESC"));
        model.reload();
        model.setColumnCaption(1, QStringLiteral("Code"));
        // An array of another shape, five rows by one column. It is declared after the model and
        // so destroyed before it; setArray(nullptr) detaches it first.
        GridArray other(0, 4, 0, 0);
        model.setArray(&other);
        model.setArray(nullptr);
        EXPECT_EQ(model.rowCount(), 0);
    }
    // The previous handler goes back before the check, so later tests log as usual.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_testerMessages.isEmpty()) << g_testerMessages.join('\n').toStdString();
}

TEST(GridArrayModel, ShowsTheArrayFromItsLowerBounds)
{
    GridArray a = selectionGrid();
    // Array rows start at 1 and model rows at 0: array row 3 is model row 2, and the tick set in
    // array row 2 shows at model row 1.
    a.setValue(3, 2, gridNull());
    a.setValue(2, 0, true);
    GridArrayModel model(&a);
    model.setTickColumn(0);
    model.setColumnCaption(1, QStringLiteral("Code"));
    model.setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.arrayRow(0), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "---");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "Age Group");
    EXPECT_FALSE(model.data(model.index(2, 2)).isValid()); // Null shows as blank
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid()); // a tick column shows no text
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // An invalid check state, unlike Qt::Unchecked, tells the view to draw no box at all.
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Code");
    // A column without a caption has a blank heading, not the section number that
    // QAbstractItemModel gives by default.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST(GridArrayModel, OnlyEditableColumnsCanBeChangedInAView)
{
    GridArray a = selectionGrid();
    GridArrayModel model(&a);
    model.setTickColumn(0);
    // Being the tick column isn't enough: until it is made editable, the user can't toggle it.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    model.setColumnEditable(0, true);
    model.setColumnEditable(2, true);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    // A tick column is toggled in place, so even when editable it must not offer a text editor.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    // Model row 2 is written to array row 3, the lower bound of 1 added.
    EXPECT_TRUE(model.setData(model.index(2, 2), QStringLiteral("Seniors")));
    EXPECT_EQ(a.value(3, 2).toString(), "Seniors");
}

TEST(GridArrayModel, TickToggledInAViewLandsInTheArray)
{
    GridArray a = selectionGrid();
    GridArrayModel model(&a);
    model.setTickColumn(0);
    model.setColumnEditable(0, true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QTableView view;
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The space key acts on the current cell, so the tick cell must be made current first.
    view.setCurrentIndex(model.index(1, 0));
    QTest::keyClick(view.viewport(), Qt::Key_Space);

    EXPECT_EQ(a.value(2, 0), QVariant(true));
    EXPECT_EQ(a.value(1, 0), QVariant(false));
    // One key press gives one change signal; a second would mean the cell was written or announced
    // twice.
    EXPECT_EQ(changed.count(), 1);

    QTest::keyClick(view.viewport(), Qt::Key_Space);
    EXPECT_EQ(a.value(2, 0), QVariant(false));
}

TEST(GridArrayModel, RowsInsertedThroughTheModelLandInTheArray)
{
    GridArray a = selectionGrid();
    GridArrayModel model(&a);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // Model row 1 is array row 2: the blank row goes in there and "AG" moves from row 2 to row 3.
    ASSERT_TRUE(model.insertRows(1, 1));
    EXPECT_EQ(a.rowUpper(), 4);
    EXPECT_TRUE(isGridEmpty(a.value(2, 1)));
    EXPECT_EQ(a.value(3, 1).toString(), "AG");
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so [1] is the first new row,
    // counted as the model counts.
    EXPECT_EQ(inserted[0][1].toInt(), 1);

    // This takes out "---" and the blank row. "AG" moves up to row 1, since the lower bound stays
    // and only the upper one shrinks.
    ASSERT_TRUE(model.removeRows(0, 2));
    EXPECT_EQ(a.rowLower(), 1);
    EXPECT_EQ(a.value(1, 1).toString(), "AG");
    EXPECT_EQ(removed.count(), 1);

    // Two rows are left, so both ranges lie outside. The model answers false, where GridArray
    // itself throws, and the array keeps its rows.
    EXPECT_FALSE(model.removeRows(1, 5));
    EXPECT_FALSE(model.insertRows(9, 1));
    EXPECT_EQ(a.rowCount(), 2);
}

} // namespace
} // namespace zt
