// The hourglass guard: shown while the work runs, the previous pointer back
// afterwards, also when the work throws.
#include "platform/ui/wait_cursor.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

using zt::ui::WaitCursor;

namespace {

Qt::CursorShape shownCursor()
{
    // Qt returns the top of its override stack, or null when it is empty, which is reported here
    // as the arrow.
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

} // namespace

TEST(WaitCursor, ShowsTheHourglassWhileItLivesAndNests)
{
    // The override stack belongs to the whole application, so an entry left by another test would
    // spoil the final null check.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        EXPECT_EQ(shownCursor(), Qt::WaitCursor);
        {
            WaitCursor inner;
            EXPECT_EQ(shownCursor(), Qt::WaitCursor);
        }
        // Ending the inner guard removes only its own entry; the outer one still holds the
        // hourglass.
        EXPECT_EQ(shownCursor(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, GivesBackTheCallersPointerAlsoWhenTheWorkThrows)
{
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    try {
        WaitCursor busy;
        EXPECT_EQ(shownCursor(), Qt::WaitCursor);
        // Unwinding destroys the guard before the handler runs, so the caller's pointer is on top
        // again afterwards.
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(shownCursor(), Qt::PointingHandCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
