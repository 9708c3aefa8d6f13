// The wait strip shown during long operations.
#include "platform/ui/wait_strip.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

TEST(WaitStrip, ShowsEachStageAboveItsParentWithoutBlocking)
{
    QWidget main;
    main.resize(800, 600);
    main.show();

    zt::frmWait wait(&main);
    EXPECT_FALSE(wait.isVisible());
    wait.setCaption(QStringLiteral("Compacting Database..."));
    EXPECT_TRUE(wait.isVisible()) << "setting the caption shows the strip at once";
    EXPECT_FALSE(wait.isModal());
    EXPECT_EQ(wait.windowTitle(), QStringLiteral("Please Wait"));
    EXPECT_EQ(wait.parentWidget(), &main);
    // Having a parent and still being a window of its own is what lets the strip float above the
    // main window.
    EXPECT_TRUE(wait.isWindow());
    auto *panel = wait.findChild<QLabel *>(QStringLiteral("SSPWait"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("Compacting Database..."));

    wait.setCaption(QStringLiteral("Checking Tables..."));
    // The label found earlier is read again, so a new caption must update that same label, not
    // replace it.
    EXPECT_EQ(panel->text(), QStringLiteral("Checking Tables..."));

    auto *bar = wait.findChild<QProgressBar *>(QStringLiteral("prgWait"));
    ASSERT_NE(bar, nullptr);
    // A child counts as visible only while its parent is shown; the caption already showed the
    // strip, so the bar itself is hidden here.
    EXPECT_FALSE(bar->isVisible());
    wait.setProgress(30, 120);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 30);
    EXPECT_EQ(bar->maximum(), 120);
    // A maximum of 0 hides the bar; a QProgressBar left visible with range 0 to 0 would show a
    // busy animation.
    wait.setProgress(0, 0);
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
