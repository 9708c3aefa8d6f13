// The rest of a long list kept out by another workstation: tried again
// soon and at a steady pace for as long as a run of commits could keep it
// out, so that it goes on in the first gap; only a lock held for long has
// the tries come further apart, and never further than a moment.
#include "books_fixture.h"
#include "support/other_workstation.h"
#include "transactions/ui/rest_of_list.h"

#include <QCoreApplication>
#include <QWidget>

#include <chrono>

namespace zt::test {
namespace {

// A try soon after: within the gap a commit leaves before the next.
constexpr int kSoonMs = 5;
// A moment: the longest the tries may come apart.
constexpr int kMomentMs = 50;

TEST_F(BooksFixture, ARestKeptOutIsTriedAgainSoonAndNeverSecondsApart)
{
    reopenShared();
    QWidget viewport;
    int tries = 0;
    bool pending = true;
    RestOfList rest(
        &viewport, *club,
        [&] {
            ++tries;
            club->scalar("SELECT COUNT(*) FROM ChkTrans");
            pending = false;
        },
        [&] { return pending; });
    OtherWorkstation other(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::minutes(1));
    // Runs the events until the rest has been tried `n` times in all.
    const auto triedUntil = [&](int n) {
        while (tries < n && pending)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    rest.readSoon();
    // A run of commits keeps a reader out for far fewer tries than these.
    for (const int n : {20, 100, 400}) {
        triedUntil(n);
        ASSERT_TRUE(pending);
        ASSERT_LE(rest.retryInterval(), kSoonMs) << "after " << n << " tries";
    }
    // Held for long: further apart, but a moment at most.
    triedUntil(520);
    ASSERT_TRUE(pending);
    EXPECT_LE(rest.retryInterval(), kMomentMs);
    // Let go: the next try reads the rest, and the pace is the first again.
    other.gone();
    triedUntil(tries + 1);
    EXPECT_FALSE(pending);
    EXPECT_LE(rest.retryInterval(), kSoonMs);
}

} // namespace
} // namespace zt::test
