#include "platform/ui/input_during_waits.h"

#include "platform/db/lock_pauses.h"

#include <QApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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

// How far `later` lies after `earlier` (negative: before), on the wrapping clock.
std::int32_t after(Ms later, Ms earlier)
{
    return std::int32_t(later - earlier);
}

Ms steadyMs()
{
    return Ms(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
}

std::atomic<detail::InputClock> g_clock{&steadyMs};

Ms nowMs()
{
    return g_clock.load(std::memory_order_acquire)();
}

// Whether `a` comes before `b` (or is `b`), on the wrapping clock.
bool notAfter(Ms a, Ms b)
{
    return after(b, a) >= 0;
}

// Waits less than this apart are one (a command's statements kept out one
// after another).
constexpr Ms kSameWaitGapMs = 50;
// Both clocks count whole ms, so an event's place against a wait is known
// to a ms or so either way. An event given this close before a wait began
// counts as given during it (the thread may have been on its way into the
// wait); one given this close before it ended does not (the thread that
// ended the wait may go on at once to take input it makes itself).
constexpr Ms kSlackMs = 2;
// The waits remembered: those whose input may still be queued.
constexpr std::size_t kWaitsKept = 32;

// A source's alignment is learned from the last minute of its events (up to
// its newest one, however long ago that was), the smallest difference of each
// few seconds kept: a clock that drifts against the program's moves the
// alignment with it, within what it drifts in a minute.
constexpr std::int32_t kBucketMs = 5000;
constexpr std::int32_t kWindowMs = 60000;
// The drift allowed between the window system's clock and the program's:
// 1 ms in 50 (2 %; clocks of machines without time sync drift 0.01 %).
constexpr std::int32_t kDriftDivisor = 50;
// Stamps of one source this much below another's smallest difference
// (beyond the drift since) come from another clock. Less is the queue: the
// other source's events of the last minute may all have waited in it while
// the program was busy.
constexpr std::int32_t kApartMs = 5000;
// A leap: an event whose stamp runs this much further ahead of the program's
// clock than any earlier one of its source (beyond the drift since). The
// queue explains one or two (type-ahead of a busy screen, stamps apart by
// the user's pace, reaching the program at once); a source that leaps this
// often within its minute does not read a clock.
constexpr std::int32_t kLeapMs = 250;
constexpr std::size_t kLeapsOfNoClock = 3;
// A fall: a press whose stamp falls this much further behind the program's
// clock than the press before it. The queue explains a few (each press
// queued longer than the one before); presses that fall behind one after
// another, this many times, come from a clock that runs slower than time.
constexpr int kFallsOfNoClock = 3;

// What a source's events tell of its clock against the program's.
class Alignment
{
public:
    struct Sample
    {
        Ms arrival = 0;    // on the program's clock
        Ms difference = 0; // arrival minus stamp
    };

    bool known() const { return !m_buckets.empty(); }
    // The arrival of the newest event.
    Ms newest() const { return m_newest; }
    // The smallest difference of the last minute: the event that waited
    // least in the queue (an event taken at once gives the clocks' own
    // difference, one that waited gives more).
    Sample lowest() const
    {
        Sample low = m_buckets.front();
        for (const Sample &b : m_buckets)
            if (after(b.difference, low.difference) < 0)
                low = b;
        return low;
    }
    // Whether the source's stamps keep leaping ahead of the program's clock
    // or falling behind it: they read no clock.
    bool readsNoClock() const { return m_noClock; }

    // Notes an event that reached the program at `arrival` (a press of a
    // key or button, or a wheel turn, when `press`).
    void note(Ms arrival, Ms difference, bool press)
    {
        if (known()) {
            const Sample low = lowest();
            if (after(low.difference, difference) > kLeapMs + std::abs(after(arrival, low.arrival)) / kDriftDivisor)
                m_leaps.push_back(arrival);
        }
        if (press) {
            if (m_lastPress
                && after(difference, m_lastPress->difference)
                    > kLeapMs + std::abs(after(arrival, m_lastPress->arrival)) / kDriftDivisor)
                ++m_falls;
            else
                m_falls = 0;
            m_lastPress = Sample{arrival, difference};
        }
        m_newest = arrival;
        if (m_buckets.empty() || after(arrival, m_bucketBegun) >= kBucketMs) {
            m_buckets.push_back({arrival, difference});
            m_bucketBegun = arrival;
        } else if (after(difference, m_buckets.back().difference) < 0) {
            m_buckets.back() = {arrival, difference};
        }
        while (after(arrival, m_buckets.front().arrival) > kWindowMs)
            m_buckets.pop_front();
        while (!m_leaps.empty() && after(arrival, m_leaps.front()) > kWindowMs)
            m_leaps.pop_front();
        // For good: a tool that makes its stamps up may fall behind the
        // program's clock later as well as run ahead of it.
        m_noClock = m_noClock || m_leaps.size() >= kLeapsOfNoClock || m_falls >= kFallsOfNoClock;
    }

private:
    std::deque<Sample> m_buckets; // each bucket's smallest difference, oldest first
    Ms m_bucketBegun = 0;         // the arrival that began the newest bucket
    Ms m_newest = 0;
    std::deque<Ms> m_leaps; // the arrivals of the leaps of the last minute
    std::optional<Sample> m_lastPress;
    int m_falls = 0; // of the presses just before
    bool m_noClock = false;
};

// The sources whose stamps are set against the program's clock each by
// their own: on one window system they read one clock, but a tool that
// drives the program may stamp them from clocks of its own.
enum Source : std::size_t {
    Keys,
    Pointer,
    Wheel,
    SourceCount
};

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
            // wait that begins just after another joins it, unless the
            // program's loop took input between them.
            if (m_waits.empty()
                || (first && (m_inputSinceWait || after(now, m_waits.back().second) > std::int32_t(kSameWaitGapMs))))
                m_waits.emplace_back(now, now);
            m_inputSinceWait = false;
            if (m_waits.size() > kWaitsKept)
                m_waits.pop_front();
            return;
        }
        if (!m_waits.empty())
            m_waits.back().second = now;
    }

    // Forgets every clock and wait (the program's clock was changed).
    void forget()
    {
        m_waits.clear();
        m_inputSinceWait = false;
        m_sources = {};
        m_apart = {};
        m_droppedKeys.clear();
        m_droppedButtons.clear();
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // What the window system gives goes to a window first; events made
        // by the program (or sent to a widget directly) carry no stamp of
        // the window system's clock.
        if (!event->spontaneous() || !receiver->isWindowType())
            return false;
        Source source = Keys;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: source = Keys; break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: source = Pointer; break;
        case QEvent::Wheel: source = Wheel; break;
        default: return false;
        }
        m_inputSinceWait = true;
        auto *input = static_cast<QInputEvent *>(event);
        if (input->timestamp() == 0)
            return false;
        const Ms stamp = Ms(input->timestamp());
        learnClock(source, stamp,
                   event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress
                       || event->type() == QEvent::Wheel);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (!givenDuringWait(source, stamp))
                return false;
            // Taken as the focus window's own: no shortcut is looked for.
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (!givenDuringWait(source, stamp))
                return false;
            m_droppedKeys.insert(static_cast<QKeyEvent *>(event)->key());
            return true;
        case QEvent::KeyRelease: return m_droppedKeys.erase(static_cast<QKeyEvent *>(event)->key()) > 0;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!givenDuringWait(source, stamp))
                return false;
            m_droppedButtons.insert(static_cast<QMouseEvent *>(event)->button());
            return true;
        case QEvent::MouseButtonRelease: return m_droppedButtons.erase(static_cast<QMouseEvent *>(event)->button()) > 0;
        case QEvent::Wheel: return givenDuringWait(source, stamp);
        default: return false;
        }
    }

private:
    void learnClock(Source source, Ms stamp, bool press)
    {
        const Ms now = nowMs();
        const Ms difference = now - stamp;
        // Stamps that would have reached the program before they were given,
        // against another source's, are of another clock than that source's.
        for (std::size_t other = 0; other < SourceCount; ++other) {
            const Alignment &o = m_sources[other];
            if (other == source || !o.known())
                continue;
            const Alignment::Sample low = o.lowest();
            if (after(low.difference, difference) > kApartMs + std::abs(after(now, low.arrival)) / kDriftDivisor)
                m_apart[source][other] = m_apart[other][source] = true;
        }
        m_sources[source].note(now, difference, press);
    }

    // The program's clock minus the source's: the smallest difference of
    // the source's last minute, and of the sources that read the same clock
    // as far as their stamps tell (the keyboard's stamps align the pointer's
    // first click). A source that reads no clock is not aligned.
    std::optional<Ms> offsetOf(Source source) const
    {
        if (m_sources[source].readsNoClock())
            return std::nullopt;
        auto aligns = [&](std::size_t other) {
            const Alignment &o = m_sources[other];
            return o.known() && !o.readsNoClock() && (other == source || !m_apart[source][other]);
        };
        std::optional<Ms> newest;
        for (std::size_t other = 0; other < SourceCount; ++other)
            if (aligns(other) && (!newest || after(m_sources[other].newest(), *newest) > 0))
                newest = m_sources[other].newest();
        // A source last heard of long before the others tells of a clock
        // that has drifted since.
        std::optional<Ms> offset;
        for (std::size_t other = 0; other < SourceCount; ++other) {
            if (!aligns(other) || after(*newest, m_sources[other].newest()) > kWindowMs)
                continue;
            const Ms low = m_sources[other].lowest().difference;
            if (!offset || after(low, *offset) < 0)
                offset = low;
        }
        return offset;
    }

    // Whether the event stamped `stamp` was given while a wait lasted.
    bool givenDuringWait(Source source, Ms stamp) const
    {
        const std::optional<Ms> offset = offsetOf(source);
        if (!offset)
            return false;
        const Ms at = stamp + *offset; // on the program's clock
        for (const auto &[begun, ended] : m_waits)
            if (notAfter(begun - kSlackMs, at) && notAfter(at, ended - kSlackMs))
                return true;
        return false;
    }

    std::thread::id m_programThread;
    std::deque<std::pair<Ms, Ms>> m_waits; // begun, ended (the last pause's end)
    bool m_inputSinceWait = false;         // the loop took input since the last pause began
    std::array<Alignment, SourceCount> m_sources;
    std::array<std::array<bool, SourceCount>, SourceCount> m_apart{}; // shown to read different clocks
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

void detail::setInputClock(InputClock clock)
{
    g_clock.store(clock ? clock : &steadyMs, std::memory_order_release);
    if (InputDuringWaits *input = g_input.load(std::memory_order_acquire))
        input->forget();
}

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
