#pragma once
// The one way a window shows long work: a Progress (platform/progress) that
// the work reports through, shown either in the program's progress window
// (frmWait) once the work has lasted a moment, or in controls of a window
// that shows its work inside itself (a status line, a bar, its own Cancel).
//
// While the work runs, the display lets the window repaint and takes Cancel,
// Esc and nothing else: clicks and keys meant for other windows are dropped,
// so the work cannot be started again or the club closed under it; a close
// from the window system is held until the work ends (held_closes.h). Every
// dialog and message box goes through ui::runModal or the prompter, which
// hide every active display while they are open (see Suspend): a display
// never covers, and is never modal over, a box the work is waiting on. It
// shows again once the work has gone on for its delay after the box closed.
#include "platform/progress/progress.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

namespace zt {
class frmWait;
}

namespace zt::ui {

class WaitHoldsCloses;

// The controls of a window that shows its work's progress inside itself;
// every one may be left out.
struct ProgressPanel
{
    QLabel *stage = nullptr;           // the stage text
    QStatusBar *status = nullptr;      // the stage text, as the status line's message
    QLabel *detail = nullptr;          // the item being worked on
    QProgressBar *bar = nullptr;       // done of total, in percent
    QProgressBar *itemBar = nullptr;   // how far into the item, in percent
    QAbstractButton *cancel = nullptr; // takes clicks while the work runs; Esc in its window too
    // Whether a click on `cancel` stops the work at once; when not, the
    // window's own handler decides (it may ask first) and calls cancel().
    bool cancelStops = true;
    // Whether `bar` shows only while the work tells a total.
    bool barOnlyWithTotal = false;
};

class ProgressDisplay
{
public:
    // How long work runs before the progress window shows.
    static constexpr int kShowDelayMs = 500;

    struct Options
    {
        QString title;              // the window's title; the program's when empty
        QString stage;              // the first stage text
        bool cancel = true;         // whether Cancel is offered
        int delayMs = kShowDelayMs; // 0 shows the window at once
        // Input given while the window system's events are taken stays
        // queued for the program's loop after the work, instead of being
        // dropped: a wait for another workstation, whose input is sorted
        // once the wait is over (what was given before it runs, what was
        // given during it is dropped, see input_during_waits.h).
        bool holdInput = false;
    };

    // A window that shows at once, without Cancel, for short work that
    // cannot be stopped (opening or repairing a database).
    static Options waitOnly(const QString &stage);

    // The progress window over `parent`'s window (the active window when
    // null), shown once the work has lasted `options.delayMs`.
    ProgressDisplay(QWidget *parent, Options options);
    // The same with Cancel and the usual delay.
    ProgressDisplay(QWidget *parent, const QString &title, const QString &stage);
    // The controls of a window that shows its own progress.
    explicit ProgressDisplay(const ProgressPanel &panel);
    // Closes the window: it is gone before whatever the caller shows next.
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay &) = delete;
    ProgressDisplay &operator=(const ProgressDisplay &) = delete;

    // What the work reports through.
    const Progress &progress() const { return m_progress; }
    // Whether the user asked the work to stop.
    bool cancelled() const { return m_cancelled; }
    // Asks the work to stop (a window's own Esc or Cancel).
    void cancel() { m_cancelled = true; }
    // Closes the window now, before the display goes (the work has ended).
    void close();

    // The progress window, once made (tests, screenshots).
    frmWait *window() const;

    // While a Suspend lives, every display active when it was made is hidden
    // and takes no part; once the last one goes, each shows again when its
    // work has gone on for its delay. ui::runModal and the prompter hold one
    // around every dialog and box they show.
    class Suspend
    {
    public:
        Suspend();
        ~Suspend();
        Suspend(const Suspend &) = delete;
        Suspend &operator=(const Suspend &) = delete;

    private:
        std::vector<ProgressDisplay *> m_held;
        bool m_cursor = false;
    };

private:
    bool onChange(const Progress::State &state);
    void pump(bool force);
    void showState();
    void hideWindow();
    // Moves the window, before it shows, where it covers no window of other
    // work that is on show (the wait strip of a commit inside a run).
    void placeClearOfOthers();
    void suspend();
    void resume();
    bool mayShow() const;

    class InputGate;
    friend class InputGate;
    friend class Suspend;

    // A close from the window system waits for the work's end (the
    // window that shows its own work takes its close as Cancel).
    std::unique_ptr<WaitHoldsCloses> m_closesHeld;
    Progress m_progress;
    Progress::State m_state;
    Options m_options;
    ProgressPanel m_panel;
    bool m_ownWindow = false;
    QPointer<QWidget> m_parent;
    QPointer<frmWait> m_window;
    QPointer<QWidget> m_panelWindow;
    QMetaObject::Connection m_cancelConnection;
    QElapsedTimer m_sinceStart; // since the work began or a box closed
    QElapsedTimer m_sincePump;
    int m_suspended = 0;
    bool m_cancelled = false;
    bool m_closed = false;
    bool m_pumping = false;
    bool m_stageTold = false;
};

} // namespace zt::ui
