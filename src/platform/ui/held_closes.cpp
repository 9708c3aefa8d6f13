#include "platform/ui/held_closes.h"

#include "platform/ui/window_nesting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace zt::ui {

namespace {

// How often a held close whose window a modal window blocks is tried again.
constexpr int kBlockedRetryMs = 100;

bool onOwnThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return qobject_cast<const QApplication *>(app) && QThread::currentThread() == app->thread();
}

// Whether a modal window keeps input from `w` (it is neither that window
// nor lies in it), as it keeps the window system's close from it.
bool blockedByModal(const QWidget &w)
{
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && !LiesIn(w, *modal);
}

class ClosesHeld final : public QObject
{
public:
    ClosesHeld()
    {
        m_retry.setSingleShot(true);
        m_retry.setInterval(kBlockedRetryMs);
        connect(&m_retry, &QTimer::timeout, this, &ClosesHeld::deliver);
    }

    void begin(const QWidget *passing)
    {
        if (m_depth++ == 0) {
            m_onScreen.clear();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    m_onScreen.append(w);
            qApp->installEventFilter(this);
        }
        m_passing.append(passing);
    }

    void end()
    {
        m_passing.removeLast();
        if (--m_depth > 0)
            return;
        qApp->removeEventFilter(this);
        m_onScreen.clear();
        scheduleDelivery();
    }

    bool heldOver(const QWidget &window)
    {
        for (const QPointer<QWidget> &w : std::as_const(m_held))
            if (w && LiesIn(window, *w))
                return true;
        return false;
    }

    void after(QObject *context, std::function<void()> then)
    {
        m_after.append({context, std::move(then)});
        scheduleDelivery();
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // The widget's own close event: spontaneous only when the window
        // system sent it (the program's close() sends one that is not).
        if (event->type() != QEvent::Close || !event->spontaneous() || !receiver->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(receiver);
        if (!w->isWindow() || m_passing.contains(w) || !m_onScreen.contains(w))
            return false;
        if (!m_held.contains(w))
            m_held.append(w);
        // Not accepted: the window stays as it is until the close is carried out.
        event->ignore();
        return true;
    }

private:
    void scheduleDelivery()
    {
        if (!std::exchange(m_scheduled, true))
            QMetaObject::invokeMethod(this, &ClosesHeld::deliver, Qt::QueuedConnection);
    }

    void deliver()
    {
        m_scheduled = false;
        // A wait begun since delivers when it ends; a close being carried
        // out (its question on screen) finishes first.
        if (m_depth > 0 || m_delivering)
            return;
        m_delivering = true;
        while (!m_held.isEmpty() && m_depth == 0) {
            const auto next = std::find_if(m_held.begin(), m_held.end(),
                                           [](const QPointer<QWidget> &w) { return !w || !blockedByModal(*w); });
            if (next == m_held.end())
                break;
            const QPointer<QWidget> w = *next;
            m_held.erase(next);
            // Carried out as the program closes a window: its close event
            // is not held again.
            if (w && w->isVisible())
                w->close();
        }
        m_delivering = false;
        if (m_depth > 0)
            return;
        if (!m_held.isEmpty()) {
            m_retry.start();
            return;
        }
        for (const auto &[context, then] : std::exchange(m_after, {}))
            if (context)
                then();
    }

    struct After
    {
        QPointer<QObject> context;
        std::function<void()> then;
    };

    int m_depth = 0;
    bool m_scheduled = false;
    bool m_delivering = false;
    QList<QPointer<QWidget>> m_onScreen;
    QList<const QWidget *> m_passing;
    QList<QPointer<QWidget>> m_held;
    QList<After> m_after;
    QTimer m_retry;
};

ClosesHeld &closesHeld()
{
    // Made on first use, on the program's thread; it lives as long as the
    // program (the application object outlives every wait).
    static auto *held = new ClosesHeld;
    return *held;
}

} // namespace

WaitHoldsCloses::WaitHoldsCloses(const QWidget *passing)
{
    if (!onOwnThread())
        return;
    closesHeld().begin(passing);
    m_holding = true;
}

WaitHoldsCloses::~WaitHoldsCloses()
{
    if (m_holding)
        closesHeld().end();
}

void HoldClosesWhileWaiting(bool waiting)
{
    static std::vector<std::unique_ptr<WaitHoldsCloses>> waits;
    if (waiting)
        waits.push_back(std::make_unique<WaitHoldsCloses>());
    else if (!waits.empty())
        waits.pop_back();
}

bool CloseHeldOver(const QWidget &window)
{
    return onOwnThread() && closesHeld().heldOver(window);
}

void AfterHeldCloses(QObject *context, std::function<void()> then)
{
    if (!onOwnThread()) {
        then();
        return;
    }
    closesHeld().after(context, std::move(then));
}

} // namespace zt::ui
