// The rest of a long list kept out by another workstation: tried again
// soon, a few milliseconds apart at random (never in step with a run of
// commits), for as long as a run of commits could keep it out, so that it
// goes on in the first gap; only a lock held for long has the tries come
// further apart, and never further than one commit lasts.
#include "books_fixture.h"
#include "checkbook/register_model.h"
#include "platform/db/lock_retry.h"
#include "support/other_workstation.h"
#include "transactions/ui/rest_of_list.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QWidget>

#include <chrono>
#include <memory>
#include <set>

namespace zt::test {
namespace {

// A try soon after: within the gap a commit leaves before the next.
constexpr int kSoonMs = 4;
// The longest the tries may come apart: less than one commit lasts.
constexpr int kCeilingMs = 12;

TEST_F(BooksFixture, ARestKeptOutIsTriedAgainSoonAndNeverSecondsApart)
{
    reopenShared();
    QWidget viewport;
    int tries = 0;
    bool pending = true;
    std::set<int> spacings; // the waits before the tries, as long as commits could keep the rest out
    std::unique_ptr<RestOfList> rest;
    rest = std::make_unique<RestOfList>(
        &viewport, *club,
        [&] {
            ++tries;
            if (tries > 1 && rest->triesKeptOut() < db::LockRetry::kLongHeldTries)
                spacings.insert(rest->retryInterval());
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
    rest->readSoon();
    // A run of commits keeps a reader out for far fewer tries than these.
    for (const int n : {20, 100, 400}) {
        triedUntil(n);
        ASSERT_TRUE(pending);
        ASSERT_LE(rest->retryInterval(), kSoonMs) << "after " << n << " tries";
    }
    EXPECT_GT(spacings.size(), 1u) << "the tries keep one pace";
    EXPECT_LE(*spacings.rbegin(), kSoonMs);
    // Held for long: further apart, but less than a commit lasts.
    triedUntil(520);
    ASSERT_TRUE(pending);
    EXPECT_LE(rest->retryInterval(), kCeilingMs);
    // Let go: the next try reads the rest, and the spacing starts over.
    other.gone();
    triedUntil(tries + 1);
    EXPECT_FALSE(pending);
    EXPECT_EQ(rest->triesKeptOut(), 0);
}

// A cell whose text another workstation's lock kept out: its lookup is
// tried again a few milliseconds later, at random within a small spread,
// as long as a run of commits could keep it out, and never further apart
// than one commit lasts; once the lock is let go, the next try draws it.
TEST_F(BooksFixture, ACellTextKeptOutIsDrawnAtTheNextTryAfterTheLockGoes)
{
    reopenShared();
    const qint32 bank = bareAccount(7, "Operating", "B");
    club->execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, check_stat, "
                  "check_note) VALUES (?, ?, 101, 'Pool rental', 2500, ' ', 'Lane hire')",
                  {bank, QDate(2026, 3, 2)});
    checkbook::RegisterModel model(*club);
    model.reload(bank);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex payee = model.index(0, checkbook::RegisterModel::ColPayee);
    const QModelIndex note = model.index(0, checkbook::RegisterModel::ColNote);
    std::set<int> spacings;
    {
        OtherWorkstation other(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::minutes(1));
        // Drawn while kept out: blank, without a wait.
        EXPECT_EQ(payee.data().toString(), QString());
        EXPECT_EQ(model.lookupsKeptOut(), 1);
        // Each try kept out has the next one come soon.
        int seen = 0;
        while (model.lookupsKeptOut() < db::LockRetry::kLongHeldTries + 20) {
            const int interval = model.lookupRetryInterval();
            ASSERT_GT(interval, 0) << "no try is due after " << model.lookupsKeptOut() << " tries";
            if (model.lookupsKeptOut() != seen) {
                seen = model.lookupsKeptOut();
                if (seen < db::LockRetry::kLongHeldTries) {
                    ASSERT_LE(interval, kSoonMs) << "after " << seen << " tries";
                    spacings.insert(interval);
                } else {
                    ASSERT_LE(interval, kCeilingMs) << "after " << seen << " tries";
                }
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        EXPECT_GT(spacings.size(), 1u) << "the tries keep one pace";
        EXPECT_EQ(payee.data().toString(), QString());
    }
    // Let go: the try that comes next finds the text and draws the cells again.
    QSignalSpy drawn(&model, &QAbstractItemModel::dataChanged);
    const int triesWhenLetGo = model.lookupsKeptOut();
    ASSERT_TRUE(drawn.wait(10000));
    EXPECT_EQ(model.lookupRetryInterval(), 0) << "still trying";
    EXPECT_EQ(model.lookupsKeptOut(), 0);
    EXPECT_GE(triesWhenLetGo, db::LockRetry::kLongHeldTries);
    EXPECT_EQ(payee.data().toString(), "Pool rental");
    EXPECT_EQ(note.data().toString(), "Lane hire");
}

} // namespace
} // namespace zt::test
