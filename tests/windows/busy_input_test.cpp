// Input given while a command waits for another workstation
// (window_busy_input): the program's thread sleeps in the wait for the
// club's lock, and what the user types or clicks meanwhile is queued by the
// window system, to reach the program once the wait is over, when the
// command's box is up (or, for a window's opening read on a worker thread,
// while the program's loop runs before any box). A key of another command,
// a shortcut of the main menu, a menu's access key or a click on another
// button starts nothing: no second dialog or box is shown before the
// command's own box is answered, nothing of the club changes, and Retry on
// the box goes on with the first command as it does without that input.
#include "accounts/ui/account_browser.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/ui/input_during_waits.h"
#include "support/real_dialogs.h"
#include "windows/busy_commands.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QMessageBox>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <QPointingDevice>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>
#include <thread>

namespace zt::test {

namespace {

// The display's clock as the window system stamps input offscreen (Qt's
// event time), moved on by what a test lets the user idle without the
// program waiting.
std::atomic<std::uint32_t> g_idledMs{0};
std::uint32_t displayMs()
{
    return std::uint32_t(QWindowSystemInterfacePrivate::eventTime.elapsed()) + g_idledMs.load();
}

// The second input: a key (with its modifiers), or a click on the button
// named `button` (a tool button may be named by its action).
struct Second
{
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char *button = nullptr;
};

// Gives `second` as the window system gives it: from a thread of its own,
// into the program's queue of window-system events, the moment the club's
// connection begins to wait for the other workstation's lock (the program's
// thread asleep, or a worker's read waiting while the program's loop runs).
// Posted keys go to the main window, where the keyboard is; a click to the
// button's place on it.
class InputDuringWait
{
public:
    InputDuringWait(QWidget &main, const Second &second, db::Database &club) : m_club(club)
    {
        QWindow *window = main.windowHandle();
        // Made here, on the program's thread, before the other thread uses them.
        QInputDevice::primaryKeyboard();
        QPointingDevice::primaryPointingDevice();
        QPointF at;
        if (second.button) {
            QWidget *b = buttonNamed(main, second.button);
            if (!b) {
                ADD_FAILURE() << "no button " << second.button;
                return;
            }
            at = QPointF(b->mapTo(&main, b->rect().center()));
        }
        const qint64 before = club.lockPauses();
        m_thread = std::thread([this, window, second, at, before] {
            QElapsedTimer waiting;
            waiting.start();
            while (m_club.lockPauses() == before) {
                if (waiting.elapsed() > 10000)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            m_queued = true;
            // Each returns once the program has taken the event from its queue.
            if (second.button) {
                const QPointF global = at; // the main window fills the screen from its corner
                qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                                    Qt::NoModifier, int(displayMs()));
                qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                                    Qt::NoModifier, int(displayMs()));
            } else {
                // A letter's key carries its text, as the keyboard gives it.
                const QString text = second.key >= Qt::Key_A && second.key <= Qt::Key_Z
                    ? QString(QChar(second.key).toLower())
                    : QString();
                qt_handleKeyEvent(window, QEvent::KeyPress, second.key, second.modifiers, text);
                qt_handleKeyEvent(window, QEvent::KeyRelease, second.key, second.modifiers, text);
            }
            m_taken = true;
        });
    }
    ~InputDuringWait()
    {
        // The queue is taken only while the program's loop runs.
        runEventsUntil([this] { return m_taken.load() || !m_thread.joinable(); }, 10000);
        if (m_thread.joinable())
            m_thread.join();
    }
    InputDuringWait(const InputDuringWait &) = delete;
    InputDuringWait &operator=(const InputDuringWait &) = delete;

    // Given while the club's connection waited.
    bool queued() const { return m_queued; }
    // Taken from the queue by the program.
    bool taken() const { return m_taken; }

    static QWidget *buttonNamed(QWidget &in, const char *name)
    {
        for (QAbstractButton *b : in.findChildren<QAbstractButton *>()) {
            if (!b->isVisible())
                continue;
            const auto *tool = qobject_cast<QToolButton *>(b);
            if (b->objectName() == QLatin1String(name)
                || (tool && tool->defaultAction() && tool->defaultAction()->objectName() == QLatin1String(name)))
                return b;
        }
        return nullptr;
    }

private:
    db::Database &m_club;
    std::thread m_thread;
    std::atomic<bool> m_queued{false};
    std::atomic<bool> m_taken{false};
};

QString describeWindow(const QWidget &w)
{
    if (const auto *box = qobject_cast<const QMessageBox *>(&w))
        return QStringLiteral("box \"%1\"").arg(box->text().left(90));
    return w.objectName();
}

bool isModalWindow(const QWidget &w)
{
    return w.isWindow() && w.windowModality() != Qt::NonModal;
}

// Clicks the first of `captions` that `box` offers; a dialog is cancelled.
void answer(QWidget &w, std::initializer_list<const char *> captions)
{
    if (auto *box = qobject_cast<QMessageBox *>(&w)) {
        for (const char *caption : captions)
            for (QAbstractButton *b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String(caption)) {
                    b->click();
                    return;
                }
    }
    if (auto *dialog = qobject_cast<QDialog *>(&w))
        dialog->reject();
    else
        w.close();
}

// Watches the modal windows while the first command runs: the first one is
// the command's box, answered Retry once the second input has been taken
// and the other workstation has let go; a window shown while that box is
// up is one a second command opened (answered Abort, No or Cancel so that
// it does nothing); what shows after Retry is the first command going on,
// cancelled.
class BoxWatch final : public QObject
{
public:
    BoxWatch(const InputDuringWait &input, OtherWorkstation &holder) : m_input(input), m_holder(holder)
    {
        qApp->installEventFilter(this);
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &BoxWatch::poll);
        m_timer.start();
    }
    ~BoxWatch() override { qApp->removeEventFilter(this); }

    QString firstBox;      // the first command's box
    QStringList together;  // a modal window shown while another was on screen
    QStringList secondary; // modal windows shown while the first box waited for its answer
    QStringList afterRetry;
    bool queuedBeforeBox = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!isModalWindow(*w))
            return false;
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != w && other->isVisible() && isModalWindow(*other))
                together << describeWindow(*w) + QStringLiteral(" over ") + describeWindow(*other);
        if (!std::exchange(m_firstSeen, true)) {
            m_first = w;
            const auto *box = qobject_cast<const QMessageBox *>(w);
            firstBox = box ? box->text() : w->objectName();
            queuedBeforeBox = m_input.queued();
            m_since.start();
        } else if (!m_retried) {
            secondary << describeWindow(*w);
        } else {
            afterRetry << describeWindow(*w);
        }
        return false;
    }

private:
    void poll()
    {
        QWidget *top = QApplication::activeModalWidget();
        if (!top || !top->isVisible() || m_answering)
            return;
        m_answering = true;
        if (!m_firstSeen || m_retried) {
            if (top != m_first)
                answer(*top, {"No", "Cancel", "Abort", "OK"});
        } else if (top != m_first) {
            answer(*top, {"Abort", "No", "Cancel", "OK"});
        } else if (m_input.taken() || m_since.elapsed() > 3000) {
            // The box has been up a moment: a window the input opened would be over it by now.
            if (m_since.elapsed() > 2 * ui::ProgressDisplay::kShowDelayMs) {
                m_retried = true;
                m_holder.gone();
                answer(*top, {"Retry"});
            }
        }
        m_answering = false;
    }

    const InputDuringWait &m_input;
    OtherWorkstation &m_holder;
    QPointer<QWidget> m_first;
    bool m_firstSeen = false;
    bool m_retried = false;
    bool m_answering = false;
    QElapsedTimer m_since;
    QTimer m_timer;
};

struct InputRow
{
    const char *name;
    const char *window; // the catalog's window the user works in
    // Made ready in the window (a row highlighted), with the club free.
    std::function<void(QWidget &)> prepare;
    // The first command, on the program's thread.
    std::function<void(QWidget &main, QWidget &w)> first;
    Second second;
    // What the first command's Retry shows next (cancelled).
    const char *afterRetry;
};

// The first command by its key, typed to the main window as the window
// system gives it.
std::function<void(QWidget &, QWidget &)> typing(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [key, modifiers](QWidget &main, QWidget &) { QTest::keyClick(main.windowHandle(), key, modifiers); };
}

void focusTransactions(QWidget &w)
{
    auto &browser = static_cast<frmFamily &>(w);
    listsRead(w);
    browser.lowerGrid().frozenView()->setFocus();
    settle();
}

void focusCheck(QWidget &w)
{
    listsRead(w);
    clickCell(w, "TDBGridChk", QStringLiteral("Harbour Hardware"), 0);
}

const InputRow kRows[] = {
    // The browser's Add Transaction (F3), and during its wait Delete (F7),
    // a click on Delete's button and the browser menu's Invoices by its
    // access key.
    {"BrowserAddThenDeleteKey",
     "frmFamily.transactions",
     focusTransactions,
     typing(Qt::Key_F3),
     {Qt::Key_F7},
     "frmFamAddEditTran"},
    {"BrowserAddThenDeleteClick",
     "frmFamily.transactions",
     focusTransactions,
     typing(Qt::Key_F3),
     {Qt::Key_unknown, Qt::NoModifier, "SSCAthTool_2"},
     "frmFamAddEditTran"},
    {"BrowserAddThenInvoicesMnemonic",
     "frmFamily.transactions",
     focusTransactions,
     typing(Qt::Key_F3),
     {Qt::Key_I, Qt::AltModifier},
     "frmFamAddEditTran"},
    // The register's Delete (F7), and during its wait Add: its button, its
    // key (a shortcut of the window's menu).
    {"RegisterDeleteThenAddClick",
     "frmChkRegister",
     focusCheck,
     typing(Qt::Key_F7),
     {Qt::Key_unknown, Qt::NoModifier, "SSCTool_mnuAdd"},
     "box \"Delete selected check/deposit ?\""},
    {"RegisterDeleteThenAddKey",
     "frmChkRegister",
     focusCheck,
     typing(Qt::Key_F7),
     {Qt::Key_F3},
     "box \"Delete selected check/deposit ?\""},
    // Invoices opened from the browser, its list read on a worker thread
    // while the program's loop runs: a click on the browser's Delete, and
    // Delete's key.
    {"InvoicesOpeningThenDeleteClick",
     "frmFamily.transactions",
     focusTransactions,
     [](QWidget &, QWidget &w) { w.findChild<QAction *>(QStringLiteral("mnuInvoices"))->trigger(); },
     {Qt::Key_unknown, Qt::NoModifier, "SSCAthTool_2"},
     "frmRptInvoices"},
    {"InvoicesOpeningThenDeleteKey",
     "frmFamily.transactions",
     focusTransactions,
     [](QWidget &, QWidget &w) { w.findChild<QAction *>(QStringLiteral("mnuInvoices"))->trigger(); },
     {Qt::Key_F7},
     "frmRptInvoices"},
};

// Rows are named by their name in test output.
void PrintTo(const InputRow &row, std::ostream *os)
{
    *os << row.name;
}

} // namespace

// The filled club on screen, shared by another workstation.
class BusyInputTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        other = openClubForTwoWorkstations();
        other->execute(QStringLiteral(
            "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, credit_amount, "
            "check_stat, check_note) VALUES (1, '2026-03-02 00:00:00', 101, 'Harbour Hardware', 250000, 0, ' ', "
            "'paint')"));
        showMainWindow();
        gDataDB->setBusyTimeout(kBusyWaitMs);
    }
    void TearDown() override
    {
        other.reset();
        CatalogTest::TearDown();
    }

    std::unique_ptr<db::Database> other;
};

class CatalogBusyInput : public BusyInputTest, public ::testing::WithParamInterface<InputRow>
{ };

TEST_P(CatalogBusyInput, InputDuringTheWaitStartsNoOtherCommand)
{
    const InputRow &row = GetParam();
    RealBoxes boxes;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    bool ran = false;
    openAndLook(catalogEntry(QLatin1String(row.window)), [&](QWidget &w) {
        row.prepare(w);
        // The main window is the active one, as the window system has it once the user works in it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const QMap<QString, QStringList> before = clubRows(other.get());
        OtherWorkstation holder(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        {
            InputDuringWait input(*window, row.second, *gDataDB);
            BoxWatch watch(input, holder);
            row.first(*window, w);
            EXPECT_TRUE(runEventsUntil([&] { return input.taken(); }, 10000)) << "the input was never taken";
            settle();
            EXPECT_TRUE(isBusyBox(watch.firstBox)) << "the first window shown: " << watch.firstBox.toStdString();
            EXPECT_TRUE(watch.queuedBeforeBox) << "the input was given after the box showed";
            EXPECT_TRUE(watch.secondary.isEmpty())
                << "shown before the box was answered: " << watch.secondary.join(QLatin1String(", ")).toStdString();
            EXPECT_TRUE(watch.together.isEmpty()) << watch.together.join(QLatin1String(", ")).toStdString();
            // Retry went on with the first command, and nothing else.
            EXPECT_EQ(watch.afterRetry.value(0), QLatin1String(row.afterRetry))
                << watch.afterRetry.join(QLatin1String(", ")).toStdString();
        }
        holder.gone();
        settle();
        EXPECT_EQ(changedTables(before, clubRows(other.get())), QStringList());
        ran = true;
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Inputs, CatalogBusyInput, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<InputRow> &param) { return std::string(param.param.name); });

// Keys given while a command waits for another workstation that lets go
// before the busy time-out: the wait ends without a box and the command
// goes on, but the screen was frozen while the keys were given. They start
// nothing: no question of another command shows, none is answered unseen,
// nothing more than the first command is deleted.
//
// The keys are handed to the window system's queue from a thread of its
// own, one after another, the moment the club's connection begins to wait
// (the program's thread asleep), as the window system queues what the user
// types; the other workstation lets go once all of them are queued.
namespace {

class KeysDuringWait
{
public:
    KeysDuringWait(QWidget &main, const std::vector<Qt::Key> &given, db::Database &club, std::function<void()> letGo)
        : m_club(club)
    {
        QWindow *window = main.windowHandle();
        QInputDevice::primaryKeyboard();
        const qint64 before = club.lockPauses();
        m_thread = std::thread([this, window, given, before, letGo = std::move(letGo)] {
            QElapsedTimer waiting;
            waiting.start();
            while (m_club.lockPauses() == before) {
                if (waiting.elapsed() > 10000)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The question's box has gone: the window system gives the
            // main window the keyboard again, as it does meanwhile.
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                window, Qt::ActiveWindowFocusReason);
            for (const Qt::Key key : given)
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        window, displayMs(), type, key, Qt::NoModifier);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            // Still waiting: the keys came while the program's thread slept.
            m_givenDuringWait = m_club.lockPauses() > before;
            letGo();
        });
    }
    ~KeysDuringWait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    KeysDuringWait(const KeysDuringWait &) = delete;
    KeysDuringWait &operator=(const KeysDuringWait &) = delete;

    // Whether the keys were given, all while the connection waited.
    bool givenDuringWait() const { return m_givenDuringWait; }

private:
    db::Database &m_club;
    std::thread m_thread;
    std::atomic<bool> m_givenDuringWait{false};
};

struct UnseenRow
{
    const char *name;
    const char *window;
    std::function<void(QWidget &)> prepare;
    // The first command's questions, each answered with Return.
    std::vector<const char *> questions;
    // The keys given during its wait.
    std::vector<Qt::Key> during;
    // The table the command deletes a row of.
    const char *table;
    // Whether the other workstation takes the club once the command's
    // first commit has landed (what the command reads after it waits),
    // or as the user answers its last question.
    bool afterCommit = false;
    // Whether the keyboard was left alone for 65 s, and then Down given four
    // times 0.4 s apart while the screen was frozen 2.5 s, before the command.
    bool afterIdleAndFreeze = false;
};

void focusClearedDeposit(QWidget &w)
{
    listsRead(w);
    clickCell(w, "TDBGridChk", QStringLiteral("Tide Deposit 1"), 0);
}

const UnseenRow kUnseenRows[] = {
    {"BrowserDeleteTransaction",
     "frmFamily.transactions",
     focusTransactions,
     {"Do you still want to delete it ?"},
     {Qt::Key_F7, Qt::Key_Return},
     "Transaction",
     true},
    {"BrowserDeleteTransactionAfterIdleAndFreeze",
     "frmFamily.transactions",
     focusTransactions,
     {"Do you still want to delete it ?"},
     {Qt::Key_F7, Qt::Key_Return},
     "Transaction",
     true,
     true},
    {"RegisterDeleteClearedDeposit",
     "frmChkRegister",
     focusClearedDeposit,
     {"Delete selected check/deposit ?", "Cleared check/deposit will be deleted."},
     {Qt::Key_F7, Qt::Key_Return, Qt::Key_Return},
     "ChkTrans"},
};

void PrintTo(const UnseenRow &row, std::ostream *os)
{
    *os << row.name;
}

} // namespace

class CatalogBusyInputUnseen : public BusyInputTest, public ::testing::WithParamInterface<UnseenRow>
{ };

TEST_P(CatalogBusyInputUnseen, KeysGivenDuringAWaitThatEndsWithoutABoxStartNothing)
{
    const UnseenRow &row = GetParam();
    // Two more postings of every account and two cleared deposits: rows the
    // keys could delete after the first.
    other->execute(QStringLiteral(
        "INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, credit_amount, "
        "trans_description, entered_date) SELECT family_no, 'D', '2024-10-01 00:00:00', 4000, 0, 'October dues', "
        "'2024-10-01 00:00:00' FROM Family UNION ALL SELECT family_no, 'D', '2024-11-01 00:00:00', 4000, 0, "
        "'November dues', '2024-11-01 00:00:00' FROM Family"));
    for (int i = 1; i <= 2; ++i)
        other->execute(QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                      "debit_amount, credit_amount, check_stat, check_note) VALUES (1, ?, 0, ?, 0, "
                                      "900000, 'C', 'dues')"),
                       {QStringLiteral("2026-03-0%1 00:00:00").arg(2 + i), QStringLiteral("Tide Deposit %1").arg(i)});
    // Long enough that the wait ends when the other workstation lets go,
    // never at the time-out, however slow the machine.
    gDataDB->setBusyTimeout(5000);
    const QString count = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(row.table));
    RealBoxes boxes;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    bool ran = false;
    openAndLook(catalogEntry(QLatin1String(row.window)), [&](QWidget &w) {
        row.prepare(w);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const qint64 rowsBefore = other->scalar(count).toLongLong();
        if (row.afterIdleAndFreeze) {
            // The display's clock moves on by a minute the program does not
            // wait; the keys of the freeze, queued while the screen was
            // frozen, are taken at once after it.
            ui::detail::setInputClock(&displayMs);
            g_idledMs += 65'000;
            const std::uint32_t frozen = displayMs() - 2'500;
            for (std::uint32_t i = 0; i < 4; ++i)
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        window->windowHandle(), frozen + 300 + i * 400 + (type == QEvent::KeyRelease ? 60 : 0), type,
                        Qt::Key_Down, Qt::NoModifier);
            settle();
        }
        const auto clockBack = qScopeGuard([] {
            ui::detail::setInputClock(nullptr);
            g_idledMs = 0;
        });
        RealDialogs dialogs;
        // The other workstation takes the club as the user answers the last
        // question: the command's work waits for it.
        std::optional<OtherWorkstation> holder;
        std::optional<TakenAfterFirstCommit> taker;
        std::optional<KeysDuringWait> keys;
        for (std::size_t i = 0; i < row.questions.size(); ++i)
            dialogs.message(
                QString::fromLatin1(row.questions[i]), {}, [&, last = i + 1 == row.questions.size()](QWidget &) {
                    if (!last)
                        return;
                    std::function<void()> letGo;
                    if (row.afterCommit) {
                        taker.emplace(*gDataDB);
                        letGo = [&taker] { taker->letGo(); };
                    } else {
                        holder.emplace(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
                        letGo = [&holder] { holder->letGo(); };
                    }
                    keys.emplace(*window, row.during, *gDataDB, letGo);
                });
        RealDialogs::runFromEventLoop([&] { QTest::keyClick(window->windowHandle(), Qt::Key_F7); });
        ASSERT_TRUE(keys) << "the command asked nothing";
        // The keys, taken from the queue, start what they start.
        settle();
        EXPECT_TRUE(keys->givenDuringWait()) << "the keys were not given while the command waited";
        keys.reset();
        taker.reset();
        holder.reset();
        settle();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(other->scalar(count).toLongLong(), rowsBefore - 1) << "the keys deleted more";
        EXPECT_EQ(ui::detail::droppedInputLine(),
                  QStringLiteral("Keys and clicks given while waiting for another workstation were not taken."));
        ran = true;
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Keys, CatalogBusyInputUnseen, ::testing::ValuesIn(kUnseenRows),
                         [](const ::testing::TestParamInfo<UnseenRow> &param) {
                             return std::string(param.param.name);
                         });

// Keys (or a click, and a shortcut) given while a window opened from the account browser
// waits for another workstation before it is shown: the window is made
// modal once its opening is done, and the input, queued for the main window
// under it, is dropped as all input given during a wait is, and the line
// says so. The window opens where it opens without it, and the browser
// under it has not moved either.
namespace {

// Gives Down eight times, or a click at `clickAt` on the main window (and
// then the browser's Alt+C when `shortcut`), from a thread of its own into
// the window system's queue, once the program is held by the other
// workstation: its thread waits for the club's lock, or for its worker while
// the worker waits for it. The other workstation lets go once the input is
// queued.
class InputDuringOpening
{
public:
    InputDuringOpening(QWidget &main, std::optional<QPointF> clickAt, bool shortcut, std::function<void()> letGo)
    {
        QWindow *window = main.windowHandle();
        QInputDevice::primaryKeyboard();
        QPointingDevice::primaryPointingDevice();
        const long long held = ui::detail::heldWaitsBegun();
        m_thread = std::thread([window, clickAt, shortcut, held, letGo = std::move(letGo)] {
            QElapsedTimer waiting;
            waiting.start();
            while (ui::detail::heldWaitsBegun() == held) {
                if (waiting.elapsed() > 10000)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // A moment into the wait, after its beginning was read.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            using Async = QWindowSystemInterface::AsynchronousDelivery;
            if (clickAt) {
                // The main window fills the screen from its corner.
                QWindowSystemInterface::handleMouseEvent<Async>(window, displayMs(), *clickAt, *clickAt, Qt::LeftButton,
                                                                Qt::LeftButton, QEvent::MouseButtonPress);
                QWindowSystemInterface::handleMouseEvent<Async>(window, displayMs(), *clickAt, *clickAt, Qt::NoButton,
                                                                Qt::LeftButton, QEvent::MouseButtonRelease);
                if (shortcut) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(4));
                    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                        QWindowSystemInterface::handleKeyEvent<Async>(window, displayMs(), type, Qt::Key_C,
                                                                      Qt::AltModifier, QStringLiteral("c"));
                }
            } else {
                for (int i = 0; i < 8; ++i) {
                    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                        QWindowSystemInterface::handleKeyEvent<Async>(window, displayMs(), type, Qt::Key_Down,
                                                                      Qt::NoModifier);
                    std::this_thread::sleep_for(std::chrono::milliseconds(4));
                }
            }
            letGo();
        });
    }
    ~InputDuringOpening()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    InputDuringOpening(const InputDuringOpening &) = delete;
    InputDuringOpening &operator=(const InputDuringOpening &) = delete;

private:
    std::thread m_thread;
};

struct OpeningRow
{
    const char *name;
    const char *menu;   // the browser's menu item that opens the window
    const char *window; // the window it opens
    const char *list;   // the list the window centres on
    OtherWorkstation::Holding holding;
    // A click on the browser's letter W instead of the keys.
    bool click = false;
    // After the click, the browser's Alt+C (its Exit).
    bool shortcut = false;
};

const OpeningRow kOpeningRows[] = {
    {"BillingUnderTheWriteLock", "mnuQuickBill", "frmZudurArorera", "TDBGridFamily", OtherWorkstation::Writing},
    {"BillingUnderTheClubHeld", "mnuQuickBill", "frmZudurArorera", "TDBGridFamily",
     OtherWorkstation::KeepingReadersOut},
    {"BillingUnderTheClubHeldClick", "mnuQuickBill", "frmZudurArorera", "TDBGridFamily",
     OtherWorkstation::KeepingReadersOut, true},
    {"GlobalDeleteUnderTheClubHeld", "mnuGlobalDeleteTrans", "frmFamGlobalTranDelete", "TDBGridTran",
     OtherWorkstation::KeepingReadersOut},
    {"GlobalDeleteUnderTheClubHeldClick", "mnuGlobalDeleteTrans", "frmFamGlobalTranDelete", "TDBGridTran",
     OtherWorkstation::KeepingReadersOut, true},
    // Its list read on a worker thread while the program's loop runs.
    {"InvoicesUnderTheClubHeldClickAndShortcut", "mnuInvoices", "frmRptInvoices", "TDBGridFamily",
     OtherWorkstation::KeepingReadersOut, true, true},
};

void PrintTo(const OpeningRow &row, std::ostream *os)
{
    *os << row.name;
}

} // namespace

class CatalogBusyInputOpening : public BusyInputTest, public ::testing::WithParamInterface<OpeningRow>
{ };

TEST_P(CatalogBusyInputOpening, KeysGivenWhileTheOpeningWaitsAreDroppedAndTold)
{
    const OpeningRow &row = GetParam();
    // Rows enough that every Down would move.
    for (int i = 0; i < 10; ++i) {
        other->execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                                      "facility_abbr) VALUES (?, ?, 'Robin', 'NP')"),
                       {2001 + i, QStringLiteral("Walker%1").arg(QChar(QLatin1Char(char('A' + i))))});
        other->execute(QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, "
                                      "debit_amount, credit_amount, trans_description, entered_date) SELECT "
                                      "family_no, 'D', '2024-09-01 00:00:00', 4000, 0, 'Dues', '2024-09-01 00:00:00' "
                                      "FROM Family WHERE acct_no = ?"),
                       {2001 + i});
    }
    // Long enough that the wait ends when the other workstation lets go,
    // never at the time-out, however slow the machine.
    gDataDB->setBusyTimeout(5000);
    RealBoxes boxes;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    bool ran = false;
    openAndLook(catalogEntry(QStringLiteral("frmFamily")), [&](QWidget &w) {
        auto &browser = static_cast<frmFamily &>(w);
        listsRead(w);
        browser.familyGrid().frozenView()->setFocus();
        settle();
        const int browserRow = browser.familyGrid().frozenView()->currentIndex().row();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(ui::detail::droppedInputLine(), QString());
        // The opened window as it shows: where its list stands and what the
        // line says once the queued keys have been taken; then left.
        int listRow = -2, listRows = 0;
        QString line;
        QString shown;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *top = QApplication::activeModalWidget();
            if (!top || !top->isVisible() || !shown.isEmpty())
                return;
            shown = top->objectName();
            settle();
            if (auto *list = top->findChild<QAbstractItemView *>(QLatin1String(row.list))) {
                listRow = list->currentIndex().row();
                listRows = list->model()->rowCount(list->rootIndex());
            }
            line = ui::detail::droppedInputLine();
            if (auto *dialog = qobject_cast<QDialog *>(top))
                dialog->reject();
            else
                top->close();
        });
        watch.start();
        std::optional<QPointF> clickAt;
        if (row.click) {
            QWidget *letter = w.findChild<QWidget *>(QStringLiteral("cmdLetter_22"));
            ASSERT_NE(letter, nullptr);
            clickAt = QPointF(letter->mapTo(window.get(), letter->rect().center()));
        }
        {
            OtherWorkstation holder(gDataDB->path(), row.holding, std::chrono::seconds(30));
            const qint64 waitsBefore = gDataDB->lockPauses();
            std::optional<InputDuringOpening> input;
            input.emplace(*window, clickAt, row.shortcut, [&holder] { holder.letGo(); });
            w.findChild<QAction *>(QLatin1String(row.menu))->trigger();
            input.reset();
            EXPECT_GT(gDataDB->lockPauses(), waitsBefore) << "the opening did not wait";
        }
        settle();
        watch.stop();
        EXPECT_EQ(shown, QLatin1String(row.window));
        EXPECT_GT(listRows, 8);
        EXPECT_LE(listRow, 0) << "the keys moved the opened window's list";
        EXPECT_EQ(line, QStringLiteral("Keys and clicks given while waiting for another workstation were not taken."));
        EXPECT_EQ(browser.familyGrid().frozenView()->currentIndex().row(), browserRow) << "the keys moved the browser";
        EXPECT_TRUE(browser.isVisible()) << "the shortcut closed the browser";
        ran = true;
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Openings, CatalogBusyInputOpening, ::testing::ValuesIn(kOpeningRows),
                         [](const ::testing::TestParamInfo<OpeningRow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
