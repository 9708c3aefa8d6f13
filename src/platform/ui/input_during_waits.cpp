#include "platform/ui/input_during_waits.h"

#include "platform/db/lock_pauses.h"

#include <QApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace zt::ui {

namespace {

// Times in ms, modulo 2^32: the window system's stamps wrap there (every 49
// days), and every comparison below is of differences.
using Ms = std::uint32_t;

Ms nowMs()
{
    return Ms(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
}

// Whether `a` comes before `b` (or is `b`), on the wrapping clock.
bool notAfter(Ms a, Ms b)
{
    return std::int32_t(b - a) >= 0;
}

// Waits less than this apart are one (a command's statements kept out one
// after another).
constexpr Ms kSameWaitGapMs = 50;
// Both clocks count whole ms, so an event's place against a wait is known
// to a ms or so either way: an event this close to a wait counts as given
// during it.
constexpr Ms kSlackMs = 2;
// The waits remembered: those whose input may still be queued.
constexpr std::size_t kWaitsKept = 32;

class InputDuringWaits final : public QObject
{
public:
    explicit InputDuringWaits(std::thread::id programThread) : m_programThread(programThread) { }
    ~InputDuringWaits() override;

    // The lock pause listener: on the program's thread only.
    void pause(bool sleeping, bool first)
    {
        if (std::this_thread::get_id() != m_programThread)
            return;
        const Ms now = nowMs();
        if (sleeping) {
            // A later pause of a wait extends it over what ran since its last
            // pause (a commit's strip repainting, however long that took); a
            // wait that begins just after another joins it.
            if (m_waits.empty() || (first && std::int32_t(now - m_waits.back().second) > std::int32_t(kSameWaitGapMs)))
                m_waits.emplace_back(now, now);
            if (m_waits.size() > kWaitsKept)
                m_waits.pop_front();
            return;
        }
        if (!m_waits.empty())
            m_waits.back().second = now;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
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
        if (input->timestamp() == 0)
            return false;
        const Ms stamp = Ms(input->timestamp());
        learnClock(stamp);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (!givenDuringWait(stamp))
                return false;
            // Taken as the focus window's own: no shortcut is looked for.
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (!givenDuringWait(stamp))
                return false;
            m_droppedKeys.insert(static_cast<QKeyEvent *>(event)->key());
            return true;
        case QEvent::KeyRelease: return m_droppedKeys.erase(static_cast<QKeyEvent *>(event)->key()) > 0;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!givenDuringWait(stamp))
                return false;
            m_droppedButtons.insert(static_cast<QMouseEvent *>(event)->button());
            return true;
        case QEvent::MouseButtonRelease: return m_droppedButtons.erase(static_cast<QMouseEvent *>(event)->button()) > 0;
        case QEvent::Wheel: return givenDuringWait(stamp);
        default: return false;
        }
    }

private:
    // The window system's clock against the program's: the smallest
    // difference seen between the time an event reached the program and its
    // stamp. An event taken at once gives the clocks' own difference; one
    // that waited in the queue gives more.
    void learnClock(Ms stamp)
    {
        const Ms difference = nowMs() - stamp;
        if (!m_offset || std::int32_t(difference - *m_offset) < 0)
            m_offset = difference;
    }

    // Whether the event stamped `stamp` was given while a wait lasted.
    bool givenDuringWait(Ms stamp) const
    {
        if (!m_offset)
            return false;
        const Ms at = stamp + *m_offset; // on the program's clock
        for (const auto &[begun, ended] : m_waits)
            if (notAfter(begun - kSlackMs, at) && notAfter(at, ended + kSlackMs))
                return true;
        return false;
    }

    std::thread::id m_programThread;
    std::deque<std::pair<Ms, Ms>> m_waits; // begun, ended (the last pause's end)
    std::optional<Ms> m_offset;            // program's clock minus the window system's
    std::set<int> m_droppedKeys;
    std::set<Qt::MouseButton> m_droppedButtons;
};

std::atomic<InputDuringWaits *> g_input{nullptr};

void onLockPause(bool sleeping, bool first)
{
    if (InputDuringWaits *input = g_input.load(std::memory_order_acquire))
        input->pause(sleeping, first);
}

InputDuringWaits::~InputDuringWaits()
{
    db::setLockPauseListener(nullptr);
    g_input.store(nullptr, std::memory_order_release);
}

} // namespace

void DropInputGivenDuringWaits()
{
    if (g_input.load() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Lives as long as the program: the application object owns it.
    auto *input = new InputDuringWaits(std::this_thread::get_id());
    input->setParent(qApp);
    qApp->installEventFilter(input);
    g_input.store(input, std::memory_order_release);
    db::setLockPauseListener(&onLockPause);
}

} // namespace zt::ui
