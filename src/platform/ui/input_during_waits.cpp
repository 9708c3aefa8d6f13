#include "platform/ui/input_during_waits.h"

#include "platform/db/lock_pauses.h"
#include "platform/ui/input_during_waits_clock.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qwindowsysteminterface_p.h>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zt::ui {

namespace {

// Times in ms on the display's clock, modulo 2^32: the window system's
// stamps wrap there (every 49 days), and every comparison below is of
// differences.
using Ms = std::uint32_t;

// How far `later` lies after `earlier` (negative: before), on the wrapping clock.
std::int32_t after(Ms later, Ms earlier)
{
    return std::int32_t(later - earlier);
}

// Waits less than this apart, with no event delivered between them, are one
// (a command's statements kept out one after another).
constexpr std::int32_t kSameWaitGapMs = 50;
// The most waits remembered at once. A wait is forgotten as soon as its
// input has all been judged; this bounds those whose input may still be
// queued when the program waits again and again without taking any.
constexpr std::size_t kWaitsKept = 32;
// How long the line saying that input was dropped stays up.
constexpr int kLineShownMs = 8000;

// The display's clock, or the one a test sets.
std::mutex g_clockMutex;
detail::DisplayClock g_displayClock;
std::atomic<detail::InputClock> g_testClock{nullptr};
// The waits that held the program begun so far.
std::atomic<long long> g_heldWaitsBegun{0};

std::optional<Ms> readClock()
{
    if (const detail::InputClock test = g_testClock.load(std::memory_order_acquire))
        return test();
    const std::lock_guard lock(g_clockMutex);
    if (!g_displayClock.now)
        return std::nullopt;
    return g_displayClock.now();
}

// The line over the window that input was given to: a strip of text that
// takes no focus and lets every key and click through to the window under it.
class DroppedInputLine
{
public:
    void showOver(QWindow *given)
    {
        if (!m_label) {
            // A window of the program's whole run, gone as the program ends
            // (before the window system goes).
            m_label = new QLabel(QStringLiteral("Keys and clicks given while waiting for another workstation were "
                                                "not taken."));
            m_label->setObjectName(QStringLiteral("droppedInputLine"));
            // Every flag the platform adds to a tip's window is given here:
            // under X a window whose flags the platform has to add to is made
            // again as it is shown, and the window made again is given no
            // empty input shape: it would take every click on it.
            m_label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                    | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
                                    | Qt::WindowTransparentForInput);
            m_label->setAttribute(Qt::WA_ShowWithoutActivating);
            m_label->setForegroundRole(QPalette::ToolTipText);
            m_label->setBackgroundRole(QPalette::ToolTipBase);
            m_label->setAutoFillBackground(true);
            m_label->setFrameStyle(QFrame::Box | QFrame::Plain);
            m_label->setMargin(6);
            m_timer = new QTimer(m_label);
            m_timer->setSingleShot(true);
            QObject::connect(m_timer, &QTimer::timeout, m_label, &QLabel::hide);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_label, [label = m_label] { delete label.data(); });
        }
        if (!m_label->isVisible()) {
            m_over = topOf(given);
            m_label->adjustSize();
            place();
            m_label->show();
        }
        m_timer->start(kLineShownMs);
    }

    // The window the line shows over has gone from the screen: so does the line.
    void windowHidden(const QObject *window)
    {
        if (m_label && window == static_cast<const QObject *>(m_over.data()))
            hide();
    }

    void hide()
    {
        if (!m_label)
            return;
        m_timer->stop();
        m_label->hide();
    }

    QString shown() const { return m_label && m_label->isVisible() ? m_label->text() : QString(); }

private:
    static QWindow *topOf(QWindow *given)
    {
        QWindow *top = given;
        while (top && top->parent())
            top = top->parent();
        return top;
    }

    // Along the bottom of the window, inside it, where neither the window's
    // title nor a box centred on it lies; kept on the screen.
    void place()
    {
        const QWindow *top = m_over;
        const QRect frame = top ? top->frameGeometry() : QRect();
        const QSize size = m_label->size();
        QPoint at = frame.isValid() ? QPoint(frame.center().x() - size.width() / 2, frame.bottom() - 12 - size.height())
                                    : QPoint(0, 0);
        const QScreen *screen = top ? top->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
            at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
        }
        m_label->move(at);
    }

    QPointer<QLabel> m_label;
    QTimer *m_timer = nullptr; // the label's
    QPointer<QWindow> m_over;  // the window it shows over
};

class InputDuringWaits final : public QObject
{
public:
    explicit InputDuringWaits(std::thread::id programThread) : m_programThread(programThread) { }
    ~InputDuringWaits() override;

    // The lock pause listener, on any thread. A pause of the program's own
    // thread holds it; one of another thread (a worker's read kept out by
    // another workstation) holds it only while the program's thread waits
    // for its worker meanwhile. Otherwise the program's loop runs, and takes
    // its input as it comes.
    void pause(bool sleeping, bool first)
    {
        const std::lock_guard lock(m_mutex);
        if (std::this_thread::get_id() == m_programThread) {
            if (sleeping)
                waitPaused(first);
            else
                pauseEnded();
            return;
        }
        if (sleeping) {
            const bool othersPausing = m_workersPausing > 0;
            ++m_workersPausing;
            if (m_workerWaits == 0)
                return;
            // Another worker's pause already holds the program: the wait
            // goes on.
            waitPaused(!othersPausing);
            return;
        }
        if (m_workersPausing > 0)
            --m_workersPausing;
        if (m_workerWaits > 0)
            pauseEnded();
    }

    // The worker wait listener: the program's thread waits for its own
    // worker (`waiting`), or no longer. The wait alone drops nothing: the
    // input given meanwhile is type-ahead, unless a worker's pause for
    // another workstation's lock holds the program then.
    void workerWait(bool waiting)
    {
        if (std::this_thread::get_id() != m_programThread)
            return;
        const std::lock_guard lock(m_mutex);
        if (waiting) {
            if (m_workerWaits++ == 0 && m_workersPausing > 0)
                waitPaused(true);
            return;
        }
        if (m_workerWaits > 0 && --m_workerWaits == 0 && m_workersPausing > 0)
            pauseEnded();
    }

    // Forgets every wait and press (the clock was changed).
    void forget()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_waits.clear();
            m_waitOpen = false;
            m_pausing = false;
            m_loopRanSinceWait = false;
            m_idleSeenUpTo = 0;
        }
        m_keys.clear();
        m_buttons.clear();
        m_line.hide();
    }

    QString lineShown() const { return m_line.shown(); }

    // Input from the window system on its way to the window it was given
    // to, before Qt looks at it. Qt drops the keys, clicks and wheel turns
    // given to a window that a modal window blocks without handing them to
    // any filter: those given during a wait (to the window under a box the
    // wait ended in, or under a window whose opening waited before it was
    // shown modal) are told as every other input given during a wait is.
    // Returns whether it was a press of a mouse button so told.
    bool beforeDelivery(QWindowSystemInterfacePrivate::WindowSystemEvent &event)
    {
        using Wsi = QWindowSystemInterfacePrivate;
        if (event.type != Wsi::Key && event.type != Wsi::Mouse && event.type != Wsi::Wheel)
            return false;
        auto &user = static_cast<Wsi::UserEvent &>(event);
        QWindow *given = user.window;
        if (!given || user.timestamp == 0)
            return false;
        QGuiApplicationPrivate *gui = QGuiApplicationPrivate::instance();
        if (!gui || !gui->isWindowBlocked(given) || gui->popupActive())
            return false;
        const bool during = judge(Ms(user.timestamp));
        if (event.type == Wsi::Key) {
            const auto &key = static_cast<const Wsi::KeyEvent &>(event);
            if (key.repeat)
                return false;
            if (key.keyType == QEvent::KeyPress) {
                m_keys[key.key] = during;
                if (during)
                    dropped(given);
            } else {
                m_keys.erase(key.key);
            }
            return false;
        }
        if (event.type == Wsi::Mouse) {
            const auto &mouse = static_cast<const Wsi::MouseEvent &>(event);
            if (mouse.buttonType == QEvent::MouseButtonPress) {
                m_buttons[mouse.button] = during;
                if (during)
                    dropped(given);
                return during;
            }
            if (mouse.buttonType == QEvent::MouseButtonRelease)
                m_buttons.erase(mouse.button);
            return false;
        }
        if (during)
            dropped(given);
        return false;
    }

    // The program's loop has nothing to do and goes to sleep. Every wait has
    // ended then (the program's thread runs the loop), but what was given
    // during one may still be on its way: read by the window system's
    // reader but not yet handed to the loop, which looks for it only after
    // it has said it goes to sleep. By the next time it does, it has taken
    // all of that: the waits that had ended at the first are forgotten.
    void loopIdle()
    {
        if (QWindowSystemInterfacePrivate::windowSystemEventsQueued() > 0)
            return;
        const std::lock_guard lock(m_mutex);
        if (m_workerWaits > 0)
            return;
        while (!m_waits.empty() && m_waits.front().id <= m_idleSeenUpTo)
            forgetFirstWait();
        m_idleSeenUpTo = m_waits.empty() ? m_lastWaitId : m_waits.back().id;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        m_loopRanSinceWait = true;
        if (event->type() == QEvent::Hide && receiver->isWindowType())
            m_line.windowHidden(receiver);
        // What the window system gives goes to a window first; events made
        // by the program (or sent to a widget directly) carry no stamp of
        // the window system's clock.
        if (!event->spontaneous() || !receiver->isWindowType())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel: break;
        default: return false;
        }
        auto *input = static_cast<QInputEvent *>(event);
        if (event->type() == QEvent::MouseMove || input->timestamp() == 0)
            return false;
        const bool during = judge(Ms(input->timestamp()));
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (!during)
                return false;
            // Taken as the focus window's own: no shortcut is looked for.
            event->accept();
            return true;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // A key held repeats its press; what the release follows is the
            // press that began the hold.
            if (!key->isAutoRepeat())
                m_keys[key->key()] = during;
            if (during && !key->isAutoRepeat())
                dropped(static_cast<QWindow *>(receiver));
            return during;
        }
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(event);
            // A repeat's release goes with the repeat.
            if (key->isAutoRepeat())
                return during;
            const auto held = m_keys.find(key->key());
            const bool pressDropped = held != m_keys.end() && held->second;
            if (held != m_keys.end())
                m_keys.erase(held);
            return pressDropped;
        }
        case QEvent::MouseButtonPress: {
            m_buttons[static_cast<QMouseEvent *>(event)->button()] = during;
            if (during) {
                // The application paired the press with the one before it
                // before handing it on, and keeps it to pair the next one
                // with: a press not taken starts no double click.
                QGuiApplicationPrivate::mousePressButton = Qt::NoButton;
                dropped(static_cast<QWindow *>(receiver));
            }
            return during;
        }
        case QEvent::MouseButtonDblClick: {
            // Made of the press just before it, and goes where it went.
            const auto pressed = m_buttons.find(static_cast<QMouseEvent *>(event)->button());
            return pressed != m_buttons.end() ? pressed->second : during;
        }
        case QEvent::MouseButtonRelease: {
            const auto pressed = m_buttons.find(static_cast<QMouseEvent *>(event)->button());
            const bool pressDropped = pressed != m_buttons.end() && pressed->second;
            if (pressed != m_buttons.end())
                m_buttons.erase(pressed);
            return pressDropped;
        }
        case QEvent::Wheel:
            if (during)
                dropped(static_cast<QWindow *>(receiver));
            return during;
        default: return false;
        }
    }

private:
    // A pause that holds the program begins (`first`: its wait begins with
    // it); under m_mutex.
    void waitPaused(bool first)
    {
        if (!first && !m_waitForgotten) {
            m_pausing = m_waitOpen;
            m_loopRanSinceWait = false;
            return;
        }
        // A later pause of a wait forgotten meanwhile (its input judged)
        // holds the program from its own beginning.
        m_waitForgotten = false;
        const std::optional<Ms> now = readClock();
        if (!now) {
            // A wait whose beginning is not known is not judged.
            m_waitOpen = false;
            return;
        }
        // A later pause of a wait extends it over what ran since its last
        // pause (a commit's strip repainting, however long that took); a
        // wait that begins just after another, with nothing delivered
        // between them (a command's statements kept out one after
        // another), joins it. Once the loop delivered anything between
        // them the program was taking input again: what was given then
        // is judged by its own stamp.
        if (!m_waitOpen || m_waits.empty() || m_loopRanSinceWait
            || after(*now, m_waits.back().ended) > kSameWaitGapMs) {
            m_waits.push_back({*now, *now, ++m_lastWaitId});
            g_heldWaitsBegun.fetch_add(1, std::memory_order_release);
        }
        m_waitOpen = true;
        m_pausing = true;
        m_loopRanSinceWait = false;
        if (m_waits.size() > kWaitsKept)
            forgetFirstWait();
    }

    // Forgets the oldest wait kept; under m_mutex. A later pause of the
    // wait, if it is the one under way, begins a wait of its own.
    void forgetFirstWait()
    {
        m_waits.pop_front();
        if (m_waits.empty() && m_waitOpen) {
            m_waitOpen = false;
            m_waitForgotten = true;
        }
    }

    // A pause that held the program has ended; under m_mutex.
    void pauseEnded()
    {
        m_pausing = false;
        if (!m_waitOpen || m_waits.empty())
            return;
        if (const std::optional<Ms> now = readClock())
            m_waits.back().ended = *now;
    }

    // Whether the event stamped `stamp` was given while a wait lasted: from
    // the ms its beginning was read in up to and with the ms its end was
    // read in. The end is read as the thread wakes from the wait's last
    // pause, and the try that follows is still part of the wait (the thread
    // goes on only once a try gets in): an event stamped in that ms was
    // given before the thread woke or during that try, while the screen was
    // frozen either way. With pauses a few ms long, the last one ends in
    // the very ms the input was given in often enough. The window system
    // hands its input over in the order it was given: once an event given
    // after a wait's end, or during a later wait, is judged, everything
    // given during that wait has been, and the wait is forgotten (its span,
    // on a clock that comes round, would otherwise hold input given weeks
    // later).
    //
    // While a worker's pause holds the program, its loop runs and judges
    // input as it comes, before the pause has ended: the wait under way
    // then lasts up to now, whatever its last end read.
    bool judge(Ms stamp)
    {
        const std::lock_guard lock(m_mutex);
        bool during = false;
        std::size_t judgedWaits = 0; // the oldest waits whose input has all come
        for (std::size_t i = 0; i < m_waits.size(); ++i) {
            const Wait &wait = m_waits[i];
            const bool underWay = m_pausing && m_waitOpen && i + 1 == m_waits.size();
            if (after(stamp, wait.begun) >= 0 && (underWay || after(wait.ended, stamp) >= 0)) {
                during = true;
                judgedWaits = i;
                break;
            }
            if (after(stamp, wait.ended) < 0)
                break;
            judgedWaits = i + 1;
        }
        for (std::size_t i = 0; i < judgedWaits; ++i)
            forgetFirstWait();
        return during;
    }

    void dropped(QWindow *given) { m_line.showOver(given); }

    std::thread::id m_programThread;
    // The waits, told on the program's thread and on its workers'.
    mutable std::mutex m_mutex;
    struct Wait
    {
        Ms begun;
        Ms ended; // the last pause's end
        std::uint64_t id;
    };
    std::deque<Wait> m_waits;     // oldest first
    bool m_waitOpen = false;      // the last wait's beginning was read
    bool m_waitForgotten = false; // the wait under way was forgotten (its input judged)
    bool m_pausing = false;       // a pause that holds the program is under way
    std::uint64_t m_lastWaitId = 0;
    std::uint64_t m_idleSeenUpTo = 0; // the waits that had ended when the loop last went to sleep
    // An event was delivered since the last pause began (set by the
    // program's thread without the lock).
    std::atomic<bool> m_loopRanSinceWait{false};
    int m_workerWaits = 0;                     // the program's thread waits for its worker (nested waits counted)
    int m_workersPausing = 0;                  // the workers' pauses for a lock under way
    std::map<int, bool> m_keys;                // the keys held, and whether the press that began each was dropped
    std::map<Qt::MouseButton, bool> m_buttons; // the same of the mouse's buttons
    DroppedInputLine m_line;
};

std::atomic<InputDuringWaits *> g_input{nullptr};

// Sees the window system's input before Qt hands it on (on the program's
// thread).
class BeforeDelivery final : public QWindowSystemEventHandler
{
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *event) override
    {
        InputDuringWaits *input = g_input.load(std::memory_order_acquire);
        const bool pressDropped = input && input->beforeDelivery(*event);
        const bool sent = QWindowSystemEventHandler::sendEvent(event);
        // Qt paired the press with the one before it as it handed it on, and
        // keeps it to pair the next one with: a press not taken starts no
        // double click.
        if (pressDropped)
            QGuiApplicationPrivate::mousePressButton = Qt::NoButton;
        return sent;
    }
};

void onLockPause(bool sleeping, bool first)
{
    if (InputDuringWaits *input = g_input.load(std::memory_order_acquire))
        input->pause(sleeping, first);
}

void onWorkerWait(bool waiting)
{
    if (InputDuringWaits *input = g_input.load(std::memory_order_acquire))
        input->workerWait(waiting);
}

InputDuringWaits::~InputDuringWaits()
{
    db::setLockPauseListener(nullptr);
    db::setWorkerWaitListener(nullptr);
    g_input.store(nullptr, std::memory_order_release);
}

} // namespace

void detail::setInputClock(InputClock clock)
{
    g_testClock.store(clock, std::memory_order_release);
    if (InputDuringWaits *input = g_input.load(std::memory_order_acquire))
        input->forget();
}

std::optional<std::uint32_t> detail::displayNow()
{
    return readClock();
}

QString detail::displayClockName()
{
    const std::lock_guard lock(g_clockMutex);
    return g_displayClock.name.isEmpty() ? QStringLiteral("none") : g_displayClock.name;
}

long long detail::heldWaitsBegun()
{
    return g_heldWaitsBegun.load(std::memory_order_acquire);
}

QString detail::droppedInputLine()
{
    const InputDuringWaits *input = g_input.load(std::memory_order_acquire);
    return input ? input->lineShown() : QString();
}

void DropInputGivenDuringWaits()
{
    if (g_input.load() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    {
        const std::lock_guard lock(g_clockMutex);
        g_displayClock = detail::displayClockOfPlatform();
    }
    // Lives as long as the program: the application object owns it.
    auto *input = new InputDuringWaits(std::this_thread::get_id());
    input->setParent(qApp);
    qApp->installEventFilter(input);
    if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance())
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, input, [input] { input->loopIdle(); });
    // For the program's whole run: the window system hands its events to it
    // up to the end.
    static BeforeDelivery beforeDelivery;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&beforeDelivery);
    g_input.store(input, std::memory_order_release);
    db::setLockPauseListener(&onLockPause);
    db::setWorkerWaitListener(&onWorkerWait);
}

} // namespace zt::ui
