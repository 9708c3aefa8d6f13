// The code lists' box: as wide as its widest row, before and after its rows
// change, and it keeps the place its layout gives it (no resize of its own a
// moment after its rows came in, which laid out and painted the window
// twice more).
#include "platform/ui/multi_column_combo.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace zt::ui {
namespace {

void runEventsFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(MultiColumnComboTest, KeepsItsLayoutsPlaceAndFollowsItsRows)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *box = new MultiColumnCombo;
    // Given more room than its rows need, beside a description.
    row->addWidget(box, 1);
    row->addWidget(new QLabel(QStringLiteral("A description")), 1);
    box->setColWidths(QStringLiteral("3;20"));
    test::EventCount resizes(QEvent::Resize);
    box->installEventFilter(&resizes);
    for (const char *r : {"AB;Alpha Bravo", "CD;Charlie Delta"})
        box->addRow(QString::fromLatin1(r));
    window.resize(900, 60);
    window.show();
    runEventsFor(80);
    // Sized once, by its layout, and at least as wide as its widest row.
    EXPECT_EQ(resizes.count, 1) << "the box resized itself after it was laid out";
    const int shownHint = box->sizeHint().width();
    EXPECT_GE(box->width(), shownHint);

    // A longer row widens what it asks for, and its layout gives it that;
    // shorter rows ask for less again.
    box->addRow(QStringLiteral("A much longer code than any before;and its description"));
    runEventsFor(80);
    const int longHint = box->sizeHint().width();
    EXPECT_GT(longHint, shownHint);
    EXPECT_GE(box->width(), longHint);
    box->clearRows();
    box->addRow(QStringLiteral("AB;Alpha Bravo"));
    runEventsFor(80);
    EXPECT_LT(box->sizeHint().width(), longHint);
}

} // namespace
} // namespace zt::ui
