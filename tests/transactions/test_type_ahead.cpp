// Amounts typed faster than the program takes them. In Speed Add the keys the
// window system hands over while an amount is being stored go to the next
// account's cell, and none of them ends the edit of another cell; with
// another workstation holding the club during a store, what was typed lands
// on its own account or nowhere, and nothing is left half typed. The split
// grid, handed a burst of keys at once, puts each amount in its own row.
#include "platform/db/lock_pauses.h"
#include "platform/db/transaction.h"
#include "platform/grid/cell_editor.h"
#include "platform/ui/commit_waits.h"
#include "platform/ui/multi_column_combo.h"
#include "support/editor_warnings.h"
#include "trans_fixture.h"
#include "transactions/transaction_store.h"
#include "transactions/ui/speed_add_dialog.h"
#include "transactions/ui/split_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace zt::test {
namespace {

// The user's typing on a clock of its own, so that what the program is
// handed does not hang on the machine's speed. The clock stands still while
// the program works, but for the times the test gives its slow parts: each
// store's commit takes `storeMs`, and each pause of a wait for another
// workstation the pause's length. While the program waits for nothing, the
// clock goes on to the next key. A key is posted to the window once the
// clock reaches the time it was typed, as the window system queues what is
// typed while the program is busy; the program takes it when it next looks.
class TimedTyping
{
public:
    struct Key
    {
        int at; // ms from the first key
        Qt::Key key;
        QString text;
    };

    TimedTyping(QWindow &window, QList<Key> keys) : m_window(window), m_keys(std::move(keys)) { }

    int clock() const { return m_clock; }
    void advance(int ms)
    {
        m_clock += ms;
        postDue();
    }
    // Types every key, each once the program has taken all it was handed
    // and `idle` (the other workstation's turn) has run.
    void typeAll(const std::function<void()> &idle)
    {
        for (;;) {
            settle();
            idle();
            if (m_next >= m_keys.size())
                break;
            m_clock = std::max(m_clock, m_keys[m_next].at);
            postDue();
        }
        settle();
    }

private:
    void postDue()
    {
        for (; m_next < m_keys.size() && m_keys[m_next].at <= m_clock; ++m_next) {
            const Key &k = m_keys[m_next];
            QCoreApplication::postEvent(&m_window, new QKeyEvent(QEvent::KeyPress, k.key, Qt::NoModifier, k.text));
            QCoreApplication::postEvent(&m_window, new QKeyEvent(QEvent::KeyRelease, k.key, Qt::NoModifier, k.text));
        }
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors of cells left
    }

    QWindow &m_window;
    QList<Key> m_keys;
    qsizetype m_next = 0;
    int m_clock = 0;
};

// One run of the table: the stores' time, the other workstation's lock and
// the lock pauses told to the typing's clock.
struct SlowClub
{
    TimedTyping *typing = nullptr;
    int storeMs = 0;
    db::Database *other = nullptr; // takes the write lock once a store has landed, when set
    int releaseAt = 0;             // the typing's time at which it lets go
    bool lockWanted = false;
    bool lockHeld = false;
    int step = 0; // of the wait under way

    static inline SlowClub *s_current = nullptr;

    static int committing(void *self)
    {
        auto *c = static_cast<SlowClub *>(self);
        c->typing->advance(c->storeMs);
        c->lockWanted = c->other != nullptr;
        return 0;
    }
    static void paused(bool sleeping, bool first)
    {
        SlowClub *c = s_current;
        if (!c)
            return;
        if (sleeping) {
            if (first)
                c->step = 0;
            return;
        }
        static constexpr std::array pauses = {1, 2, 5, 10, 15, 20, 25};
        c->typing->advance(pauses[std::min<std::size_t>(std::size_t(c->step++), pauses.size() - 1)]);
        c->letGoWhenDue();
    }
    // The other workstation's turn, while the program waits for nothing.
    void idle()
    {
        if (lockWanted && !lockHeld) {
            other->execute(QStringLiteral("BEGIN IMMEDIATE"));
            lockHeld = true;
        }
        letGoWhenDue();
    }
    void letGoWhenDue()
    {
        if (lockHeld && typing->clock() >= releaseAt) {
            other->execute(QStringLiteral("ROLLBACK"));
            lockHeld = false;
            other = nullptr;
            lockWanted = false;
        }
    }
};

class TypeAhead : public TransFixture
{ };

// "5 Enter 7 Enter 3 Enter 1 Enter" typed from the first account's Amount
// cell: {each store takes 0 or 150 ms} x {keys 100 or 250 ms apart} x {no
// other workstation, another one taking the write lock as the first amount
// is stored and holding it while the second is stored}. Keys typed while the
// other workstation keeps the program waiting are not taken, but neither do
// they move an amount to another account.
TEST_F(TypeAhead, SpeedAddStoresEachAmountTypedQuicklyOnItsOwnAccount)
{
    const auto other = shareClub(10000);
    QList<qint32> family;
    for (int i = 1; i <= 5; ++i)
        family << addAccount(12000 + i, QStringLiteral("Acct%1").arg(i));
    const Money typed[4] = {M("5"), M("7"), M("3"), M("1")};
    ui::ShowCommitWaits();
    db::setLockPauseListener(&SlowClub::paused);
    const auto uninstall = qScopeGuard([] {
        db::setCommitWaitListener({});
        db::setLockPauseListener(nullptr);
        SlowClub::s_current = nullptr;
    });

    for (const int storeMs : {0, 150})
        for (const int gapMs : {100, 250})
            for (const bool locked : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "store " << storeMs << " ms, keys " << gapMs << " ms apart"
                                                  << (locked ? ", club locked meanwhile" : ""));
                EditorWarnings warnings;
                frmFamSpeedAdd f;
                ASSERT_TRUE(f.load());
                f.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"))->setListIndex(0);
                f.show();
                f.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
                auto *grid = f.findChild<QTableView *>(QStringLiteral("TDBGridFamily"));
                ASSERT_EQ(grid->model()->rowCount(), 5);
                QWindow *window = f.windowHandle();
                QTest::mouseClick(window, Qt::LeftButton, {},
                                  grid->viewport()->mapTo(&f, grid->visualRect(grid->model()->index(0, 2)).center()));

                QList<TimedTyping::Key> keys;
                for (const char digit : {'5', '7', '3', '1'}) {
                    keys.append({int(keys.size()) * gapMs, Qt::Key(digit), QString(QLatin1Char(digit))});
                    keys.append({int(keys.size()) * gapMs, Qt::Key_Return, QStringLiteral("\r")});
                }
                TimedTyping typing(*window, keys);
                SlowClub slow{.typing = &typing,
                              .storeMs = storeMs,
                              .other = locked ? other.get() : nullptr,
                              // Past the last key given during the wait, and
                              // (keys 250 ms apart) before the Enter after "3".
                              .releaseAt = gapMs == 100 ? 1100 : 1150};
                SlowClub::s_current = &slow;
                sqlite3_commit_hook(club->handle(), &SlowClub::committing, &slow);
                typing.typeAll([&] { slow.idle(); });
                sqlite3_commit_hook(club->handle(), nullptr, nullptr);
                SlowClub::s_current = nullptr;
                ASSERT_FALSE(slow.lockHeld);

                for (int i = 0; i < 5; ++i) {
                    const Money stored =
                        money(QStringLiteral("SELECT speedaddamount_1 FROM Family WHERE family_no = ?"), {family[i]});
                    const Money own = i < 4 ? typed[i] : Money();
                    if (!locked || i < 2) {
                        EXPECT_EQ(stored.toDouble(), own.toDouble()) << "account " << i + 1;
                    } else {
                        EXPECT_TRUE(stored == own || stored.isZero())
                            << "account " << i + 1 << " holds " << stored.toDouble();
                    }
                }
                // No cell holds typing that was not stored.
                QList<QLineEdit *> editors;
                for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
                    if (e->isVisible())
                        editors << e;
                EXPECT_LE(editors.size(), 1);
                for (QLineEdit *e : std::as_const(editors))
                    EXPECT_FALSE(CellEditorTyped(*e)) << "an editor holds " << e->text().toStdString();
                if (!locked) {
                    EXPECT_EQ(grid->currentIndex(), grid->model()->index(4, 2));
                }
                EXPECT_EQ(warnings.seen().join('\n').toStdString(), "");
                f.reject();
            }
}

// The split grid handed "40 Enter Enter 60 Enter" at once, as the window
// system hands over keys typed while the program was busy: each amount in
// its own row, the cursor where the keys took it.
TEST_F(TypeAhead, SplitGridKeysHandedOverAtOnceLandInTheirCells)
{
    GridArray rows;
    ClearSplitRows(rows);
    frmFamTranSplit s;
    s.DebitAmount = Money::fromUnits(100);
    s.InvSub = &rows;
    s.load();
    s.show();
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    auto *grid = s.findChild<QTableView *>(QStringLiteral("TDBGridDesc"));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, SplitColAmount));
    EditorWarnings warnings;
    QList<TimedTyping::Key> keys;
    for (const char c : QByteArrayLiteral("40\r\r60\r"))
        keys.append({0, c == '\r' ? Qt::Key_Return : Qt::Key(c), QString(QLatin1Char(c))});
    TimedTyping(*s.windowHandle(), keys).typeAll([] {});

    EXPECT_EQ(rows.value(1, SplitColAmount).toString(), "40.00");
    EXPECT_EQ(rows.value(2, SplitColAmount).toString(), "60.00");
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, SplitColSubcat));
    EXPECT_EQ(warnings.seen().join('\n').toStdString(), "");
    s.reject();
}

} // namespace
} // namespace zt::test
