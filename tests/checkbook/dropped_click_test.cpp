// A click given while the program waited for another workstation is not
// taken, and neither is it the first half of a double click: the click on
// the same row just after the wait is a single click, and the register
// opens no editor. Clicks go through the window system, stamped on a
// display clock the test runs itself.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/ui/register_window.h"
#include "platform/db/lock_pauses.h"
#include "platform/ui/input_during_waits.h"
#include "support/modal_script.h"

#include <QDialog>
#include <QGuiApplication>
#include <qpa/qwindowsysteminterface.h>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTableView>
#include <QTest>

#include <cstdint>

namespace zt::test {
namespace {

using namespace checkbook;

std::uint32_t g_displayMs = 0;
std::uint32_t displayMs()
{
    return g_displayMs;
}

class DroppedClick : public BooksFixture
{ };

TEST_F(DroppedClick, AClickAfterTheWaitOnTheRowClickedDuringItIsASingleClick)
{
    reopenShared();
    const qint32 checking = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(1000));
    gLoadInvSubArray(*club);
    save(checking, {2026, 2, 1}, "Bake sale", 0, 120, splits({{11, 120}}));
    const qint32 second = save(checking, {2026, 2, 2}, "Paint", 40, 0, splits({{12, 40}}));

    ui::DropInputGivenDuringWaits();
    g_displayMs = 5'000'000;
    ui::detail::setInputClock(&displayMs);
    const auto clockBack = qScopeGuard([] { ui::detail::setInputClock(nullptr); });

    QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    ASSERT_TRUE(ShowActive(*reg));
    QTableView &grid = reg->grid();
    const int row = reg->model().rowOfKey(second);
    ASSERT_GE(row, 0);
    QWindow *window = reg->windowHandle();
    const QPointF at = grid.viewport()->mapTo(reg.data(), grid.visualRect(grid.model()->index(row, 2)).center());
    const QPointF global = window->mapToGlobal(at);
    // A click as the window system gives it: the press at `givenMs`, the release 50 ms later.
    const auto click = [&](std::uint32_t givenMs) {
        using Now = QWindowSystemInterface::SynchronousDelivery;
        g_displayMs = std::max(g_displayMs, givenMs);
        QWindowSystemInterface::handleMouseEvent<Now>(window, givenMs, at, global, Qt::LeftButton, Qt::LeftButton,
                                                      QEvent::MouseButtonPress);
        g_displayMs = std::max(g_displayMs, givenMs + 50);
        QWindowSystemInterface::handleMouseEvent<Now>(window, givenMs + 50, at, global, Qt::NoButton, Qt::LeftButton,
                                                      QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
    };
    const auto interval = std::uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    ASSERT_GT(interval, 250u);

    ModalScript modals;
    const std::uint32_t start = g_displayMs + 1'000;
    click(start);
    ASSERT_EQ(reg->CurrTransPtr(), second);
    // A wait for another workstation of a second, 500 ms after the click.
    const std::uint32_t waitFrom = start + 500, waitTo = waitFrom + 1'000;
    g_displayMs = waitFrom;
    db::detail::tellLockPause(true, true);
    g_displayMs = waitTo;
    db::detail::tellLockPause(false, true);
    // The row clicked again 100 ms before the wait ended (dropped), and
    // 150 ms after it: within a double click's time of the dropped click.
    click(waitTo - 100);
    click(waitTo + 150);
    EXPECT_EQ(modals.opened(), QStringList()) << "the click after the wait made a double click";
    EXPECT_EQ(reg->CurrTransPtr(), second);
    EXPECT_EQ(ui::detail::droppedInputLine(),
              QStringLiteral("Keys and clicks given while waiting for another workstation were not taken."));

    // Two clicks taken, 100 ms apart, still make a double click: it opens the editor.
    modals.then([](QDialog &editor) { editor.reject(); });
    click(waitTo + 1'000);
    click(waitTo + 1'100);
    EXPECT_EQ(modals.opened().size(), 1);
}

} // namespace
} // namespace zt::test
