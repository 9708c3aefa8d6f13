// The editing grids' cell editors: the whole text stays selected under the
// mouse until the user types, and a refused cell opens again once.
#include "platform/grid/cell_editor.h"
#include "platform/grid/grid_array_model.h"
#include "support/editor_warnings.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace zt {
namespace {

// Mouse events through the window, as a real mouse's go.
QPoint inWindow(QWidget &w, QPoint at)
{
    return w.mapTo(w.window(), at);
}

TEST(CellEditor, MouseSelectsTheWholeTextUntilTheUserTypes)
{
    QWidget window;
    auto *box = new QLineEdit(QStringLiteral("0.00 "), &window);
    (new QVBoxLayout(&window))->addWidget(box);
    window.resize(300, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SelectWholeTextUntilTyped(*box);
    SelectWholeTextUntilTyped(*box); // a second call adds nothing
    QWindow *handle = window.windowHandle();
    const QPoint middle = inWindow(*box, box->rect().center());
    const QPoint inDigits =
        inWindow(*box, QPoint(box->fontMetrics().horizontalAdvance(QStringLiteral("0.0")) + 4, box->height() / 2));

    QTest::mouseDClick(handle, Qt::LeftButton, {}, inDigits);
    EXPECT_EQ(box->selectedText(), "0.00 ") << "a double click picks no word of it";
    QTest::mouseClick(handle, Qt::LeftButton, {}, middle);
    QTest::mouseClick(handle, Qt::LeftButton, {}, middle);
    EXPECT_EQ(box->selectedText(), "0.00 ") << "nor do clicks place the cursor in it";
    QTest::keyClicks(box, QStringLiteral("170"));
    EXPECT_EQ(box->text(), "170");

    // Once typed into, a click places the cursor as in any box.
    QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow(*box, QPoint(2, box->height() / 2)));
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), 0);
}

TEST(CellEditor, RefusedCellOpensAgainOnceWhereverTheCursorWent)
{
    GridArray a(1, 3, 1, 2);
    GridArrayModel model(&a);
    model.setColumnEditable(1, true);
    model.setColumnEditable(2, true);
    QTableView view;
    view.setModel(&model);
    view.setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    test::EditorWarnings warnings;

    // The cursor went on to another cell, which opened there: back to the refused one.
    view.setCurrentIndex(model.index(2, 1));
    ASSERT_NE(view.indexWidget(model.index(2, 1)), nullptr);
    EditCellAgain(view, model.index(0, 0));
    EXPECT_EQ(view.currentIndex(), model.index(0, 0));
    EXPECT_NE(view.indexWidget(model.index(0, 0)), nullptr);
    EXPECT_EQ(view.indexWidget(model.index(2, 1)), nullptr);

    // The cursor stayed on the refused cell, whose editor closed: it opens again.
    view.setCurrentIndex(model.index(0, 0));
    QWidget *editor = view.indexWidget(model.index(0, 0));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(view.indexWidget(model.index(0, 0)), nullptr);
    EditCellAgain(view, model.index(0, 0));
    EXPECT_NE(view.indexWidget(model.index(0, 0)), nullptr);
    EXPECT_EQ(warnings.seen().join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
} // namespace zt
