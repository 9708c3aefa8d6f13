#include "platform/ui/progress_display.h"

#include "platform/prompt/prompter.h"
#include "platform/ui/held_closes.h"
#include "platform/ui/wait_strip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>

namespace zt::ui {

namespace {

// The displays of the work under way, oldest first.
std::vector<ProgressDisplay *> &activeDisplays()
{
    static std::vector<ProgressDisplay *> displays;
    return displays;
}

bool isActive(const ProgressDisplay *d)
{
    const auto &all = activeDisplays();
    return std::find(all.begin(), all.end(), d) != all.end();
}

// How often the windows get to repaint and take Cancel while work reports.
constexpr int kPumpMs = 40;

bool isUserInput(const QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod: return true;
    // A close from the window system is not dropped here: the display holds
    // it until the work ends (WaitHoldsCloses).
    default: return false;
    }
}

bool isEscape(const QEvent *e)
{
    if (e->type() == QEvent::Shortcut)
        return static_cast<const QShortcutEvent *>(e)->key() == QKeySequence(Qt::Key_Escape);
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride)
        return static_cast<const QKeyEvent *>(e)->key() == Qt::Key_Escape;
    return false;
}

bool isMouse(const QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: return true;
    default: return false;
    }
}

QWidget *widgetOf(QObject *o)
{
    if (auto *w = qobject_cast<QWidget *>(o))
        return w;
    // A shortcut belongs to the widget it is made on.
    if (auto *s = qobject_cast<QShortcut *>(o))
        return qobject_cast<QWidget *>(s->parent());
    return nullptr;
}

} // namespace

// Lets through, while the windows repaint, only the input meant for the
// display: its own window, or its window's Cancel button and Esc.
class ProgressDisplay::InputGate : public QObject
{
public:
    explicit InputGate(const ProgressDisplay &display) : m_display(display) { qApp->installEventFilter(this); }

protected:
    // A box or dialog opened from inside the pump (a handler that asks
    // before it stops the work) suspends the display: the box takes input
    // as every other window does until it closes.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        return m_display.m_suspended == 0 && isUserInput(e) && !accepts(o, e);
    }

private:
    bool accepts(QObject *o, const QEvent *e) const
    {
        if (m_display.m_ownWindow) {
            frmWait *own = m_display.m_window;
            if (!own || !own->isVisible())
                return false;
            if (auto *win = qobject_cast<QWindow *>(o))
                return win == own->windowHandle();
            QWidget *w = widgetOf(o);
            return w && w->window() == own;
        }
        QWidget *panel = m_display.m_panelWindow;
        if (!panel)
            return false;
        if (auto *win = qobject_cast<QWindow *>(o))
            return win == panel->window()->windowHandle(); // handed on to its widgets, sorted below
        QWidget *w = widgetOf(o);
        if (!w || w->window() != panel->window())
            return false;
        if (isEscape(e))
            return true;
        QAbstractButton *cancel = m_display.m_panel.cancel;
        if (!cancel || !cancel->isVisible() || !cancel->isEnabled())
            return false;
        if (isMouse(e))
            return w == cancel || cancel->isAncestorOf(w);
        // Space on a focused Cancel presses it.
        return w == cancel && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease);
    }

    const ProgressDisplay &m_display;
};

ProgressDisplay::ProgressDisplay(QWidget *parent, Options options)
    : m_closesHeld(std::make_unique<WaitHoldsCloses>()),
      m_progress([this](const Progress::State &s) { return onChange(s); }),
      m_options(std::move(options)),
      m_ownWindow(true),
      m_parent(parent ? parent->window() : QApplication::activeWindow())
{
    // The work's first stage is the window's caption until it tells another.
    m_closed = true;
    m_progress.stage(m_options.stage);
    m_closed = false;
    activeDisplays().push_back(this);
    m_sinceStart.start();
    if (m_options.delayMs <= 0)
        pump(true);
}

ProgressDisplay::Options ProgressDisplay::waitOnly(const QString &stage)
{
    Options o;
    o.title = QStringLiteral("Please Wait");
    o.stage = stage;
    o.cancel = false;
    o.delayMs = 0;
    return o;
}

ProgressDisplay::ProgressDisplay(QWidget *parent, const QString &title, const QString &stage)
    : ProgressDisplay(parent, [&] {
          Options o;
          o.title = title;
          o.stage = stage;
          return o;
      }())
{ }

ProgressDisplay::ProgressDisplay(const ProgressPanel &panel)
    : m_progress([this](const Progress::State &s) { return onChange(s); }), m_panel(panel)
{
    for (QWidget *w : std::initializer_list<QWidget *>{panel.cancel, panel.bar, panel.stage, panel.status, panel.detail,
                                                       panel.itemBar})
        if (w) {
            m_panelWindow = w->window();
            break;
        }
    m_closesHeld = std::make_unique<WaitHoldsCloses>(m_panelWindow.data());
    if (m_panel.cancel && m_panel.cancelStops)
        m_cancelConnection =
            QObject::connect(m_panel.cancel, &QAbstractButton::clicked, [this] { m_cancelled = true; });
    activeDisplays().push_back(this);
    m_sinceStart.start();
}

ProgressDisplay::~ProgressDisplay()
{
    m_progress.detach();
    close();
    QObject::disconnect(m_cancelConnection);
    auto &all = activeDisplays();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    delete m_window.data();
}

void ProgressDisplay::close()
{
    // A window's own controls keep what the work told last.
    if (!m_ownWindow && !m_closed)
        showState();
    m_closed = true;
    hideWindow();
}

frmWait *ProgressDisplay::window() const
{
    return m_window;
}

bool ProgressDisplay::onChange(const Progress::State &state)
{
    // A new stage is painted at once: the step after it may not report for a while.
    const bool newStage = state.stage != m_state.stage;
    m_state = state;
    if (!m_closed)
        pump(newStage);
    return !m_cancelled;
}

bool ProgressDisplay::mayShow() const
{
    if (m_closed || m_suspended > 0 || m_sinceStart.elapsed() < m_options.delayMs)
        return false;
    // Only the innermost work under way shows its window.
    const auto &all = activeDisplays();
    for (auto it = all.rbegin(); it != all.rend() && *it != this; ++it)
        if ((*it)->m_suspended == 0 && !(*it)->m_closed)
            return false;
    return true;
}

void ProgressDisplay::pump(bool force)
{
    if (m_pumping || m_suspended > 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!force && m_sincePump.isValid() && m_sincePump.elapsed() < kPumpMs)
        return;
    m_pumping = true;
    if (m_ownWindow) {
        if (mayShow()) {
            if (!m_window) {
                m_window = new frmWait(m_parent);
                m_window->setWindowTitle(m_options.title.isEmpty() ? programTitle() : m_options.title);
                m_window->setCancellable(m_options.cancel);
                // Nothing else takes input while the work runs; the window is
                // hidden whenever a box of the work is open. A window without
                // Cancel takes no input at all: it neither takes the focus nor
                // blocks the window under it, which so stays active and is not
                // repainted for losing and regaining the focus (the pump lets
                // no input through to it anyway).
                if (m_options.cancel) {
                    m_window->setWindowModality(Qt::ApplicationModal);
                } else {
                    m_window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
                    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
                }
                QObject::connect(m_window, &frmWait::cancelRequested, m_window, [this] { m_cancelled = true; });
            }
            if (!m_window->isVisible()) {
                showState();
                placeClearOfOthers();
                m_window->show();
                m_window->raise();
                if (m_options.cancel)
                    m_window->activateWindow();
            }
        } else if (m_window && m_window->isVisible() && !m_closed && m_suspended == 0) {
            // A display of work begun inside this one shows instead.
            hideWindow();
        }
    }
    showState();
    {
        InputGate gate(*this);
        QCoreApplication::processEvents(m_ownWindow && m_options.holdInput ? QEventLoop::ExcludeUserInputEvents
                                                                           : QEventLoop::AllEvents);
    }
    m_sincePump.start();
    m_pumping = false;
}

void ProgressDisplay::showState()
{
    const Progress::State &s = m_state;
    if (m_ownWindow) {
        if (!m_window)
            return;
        m_window->setCaption(s.stage);
        m_window->setDetail(s.detail);
        m_window->setProgress(s.done, s.total);
        return;
    }
    // A window's own status stays until the work tells a stage.
    m_stageTold = m_stageTold || !s.stage.isEmpty();
    if (m_panel.stage && m_stageTold)
        m_panel.stage->setText(s.stage);
    if (m_panel.status && m_stageTold && m_panel.status->currentMessage() != s.stage)
        m_panel.status->showMessage(s.stage);
    if (m_panel.detail)
        m_panel.detail->setText(s.detail);
    if (m_panel.bar) {
        // No total yet: the bar shows that work goes on.
        m_panel.bar->setRange(0, s.total > 0 || m_panel.barOnlyWithTotal ? 100 : 0);
        m_panel.bar->setValue(s.percent());
        if (m_panel.barOnlyWithTotal)
            m_panel.bar->setVisible(s.total > 0);
    }
    if (m_panel.itemBar && s.itemPercent >= 0) {
        m_panel.itemBar->setRange(0, 100);
        m_panel.itemBar->setValue(std::clamp(s.itemPercent, 0, 100));
    }
}

void ProgressDisplay::placeClearOfOthers()
{
    // The windows of other work on show: a wait for another workstation
    // inside a run that shows its own progress, whose display does not pump
    // while the wait lasts.
    QRect taken;
    for (const ProgressDisplay *d : activeDisplays())
        if (d != this && d->m_window && d->m_window->isVisible())
            taken |= d->m_window->frameGeometry();
    if (taken.isNull())
        return;
    m_window->adjustSize();
    const QSize size = m_window->frameGeometry().size().expandedTo(m_window->size());
    constexpr int kGap = 8;
    // Below the other window, or above it where the screen has no room
    // below; centred on it, and kept on the screen.
    QPoint at(taken.center().x() - size.width() / 2, taken.bottom() + 1 + kGap);
    const QScreen *screen = m_parent ? m_parent->screen() : m_window->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        if (at.y() + size.height() > room.bottom() + 1 && taken.top() - kGap - size.height() >= room.top())
            at.setY(taken.top() - kGap - size.height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    }
    m_window->move(at);
}

void ProgressDisplay::hideWindow()
{
    if (m_window && m_window->isVisible())
        m_window->hide();
}

void ProgressDisplay::suspend()
{
    // A window's own controls stay in sight under the box: they show what
    // the work has told last (its result box follows the last step, which
    // the pump may have passed over).
    if (!m_ownWindow && !m_closed && m_suspended == 0)
        showState();
    ++m_suspended;
    hideWindow();
}

void ProgressDisplay::resume()
{
    if (--m_suspended > 0)
        return;
    // Shown again only when the work goes on for a while after the box.
    m_sinceStart.restart();
    m_sincePump.invalidate();
}

ProgressDisplay::Suspend::Suspend() : m_held(activeDisplays())
{
    for (ProgressDisplay *d : m_held)
        d->suspend();
    // The box takes clicks: the hourglass of the work does not cover it.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_cursor = true;
    }
}

ProgressDisplay::Suspend::~Suspend()
{
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
    for (ProgressDisplay *d : m_held)
        if (isActive(d))
            d->resume();
}

} // namespace zt::ui
