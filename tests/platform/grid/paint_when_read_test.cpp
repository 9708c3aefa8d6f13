// A list whose rows are read while its window shows itself is painted once,
// with its rows: in the window's first paint when they are in before the
// window is on screen, after them when it already is. Until then its area
// shows the window's background, never unpainted pixels.
#include "platform/grid/keyed_query_model.h"
#include "platform/grid/paint_when_read.h"
#include "support/test_support.h"

#include <QApplication>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zt {
namespace {

TEST(PaintWhenReadTest, PaintsTheListOnceItsRowsAreIn)
{
    for (const bool onScreenFirst : {false, true}) {
        SCOPED_TRACE(onScreenFirst ? "window on screen first" : "rows in first");
        QWidget window;
        auto *view = new QTableView;
        (new QVBoxLayout(&window))->addWidget(view);
        KeyedQueryModel model;
        view->setModel(&model);
        test::EventCount counter(QEvent::Paint);
        view->viewport()->installEventFilter(&counter);
        if (onScreenFirst) {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        PaintWhenRead(*view, &model, &KeyedQueryModel::settled);
        counter.count = 0;
        view->viewport()->update();
        QApplication::processEvents();
        EXPECT_EQ(counter.count, 0); // nothing of the list before its rows
        if (onScreenFirst) {
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
            const QColor background = window.palette().color(QPalette::Window);
            for (const QPoint &p : {view->geometry().center(), view->geometry().topLeft() + QPoint(2, 2),
                                    view->geometry().bottomRight() - QPoint(2, 2)})
                EXPECT_EQ(shown.pixelColor(p * shown.devicePixelRatio()), background) << p.x() << "," << p.y();
        }
        emit model.settled();
        if (!onScreenFirst) {
            // Nothing is left waiting: the window's first paint has the list.
            EXPECT_TRUE(view->updatesEnabled());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        EXPECT_TRUE(test::runEventsUntil([&] { return counter.count > 0; }));
        EXPECT_TRUE(view->updatesEnabled());
        EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("ReadingCover")), nullptr);
    }
}

// A list destroyed while it is still covered (its window closed before its
// rows came in): the cover, told of the list's hiding as it is destroyed,
// goes with it and never takes what is left of it for a list view (the
// sanitizer build reports such a downcast).
TEST(PaintWhenReadTest, AListDestroyedWhileCoveredTakesItsCoverWithIt)
{
    QWidget window;
    auto *view = new QTableView;
    (new QVBoxLayout(&window))->addWidget(view);
    KeyedQueryModel model;
    view->setModel(&model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintWhenRead(*view, &model, &KeyedQueryModel::settled);
    const QPointer<QWidget> cover = window.findChild<QWidget *>(QStringLiteral("ReadingCover"));
    ASSERT_TRUE(cover);
    delete view;
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cover);
    // The model's late news reaches nothing.
    emit model.settled();
    QApplication::processEvents();
}

} // namespace
} // namespace zt
