#pragma once
// Answers the real dialogs and message boxes of a road as a user at the
// screen would, for tests that run the program's own boxes (the Qt prompter
// and exec(), no scripted prompter or ModalScript). Each queued step waits
// for its window to be the active modal window and stay so for longer than a
// progress window's delay, so that a progress window that would pop up over
// it has done so; only then, if the window is still on top and active, it
// clicks a button through the window system (a click on a window that
// another modal window blocks is lost, as the user's would be) or types a
// key. A window that no step expects, or that never becomes the active one,
// fails the test and is closed so that the road can end.
#include "platform/ui/progress_display.h"
#include "platform/ui/qt_prompter.h"
#include "support/window_system_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace zt::test {

class RealDialogs
{
public:
    using Act = std::function<void(QWidget &)>;

    // How long a window must have been on top before a step acts on it.
    static constexpr int kSettleMs = 2 * ui::ProgressDisplay::kShowDelayMs;
    // How long a window may stay on top, unexpected or not active, before the test fails.
    static constexpr int kGiveUpMs = 6000;

    RealDialogs()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    ~RealDialogs()
    {
        m_timer.stop();
        for (const Step &s : m_steps)
            ADD_FAILURE() << "a window the test waited for never opened: " << s.what.toStdString();
    }
    RealDialogs(const RealDialogs &) = delete;
    RealDialogs &operator=(const RealDialogs &) = delete;

    // The next window is a message box whose text holds `text`; the button
    // captioned `button` ("OK", "Yes") is clicked, or Enter typed when empty.
    // `look`, when given, first sees the box on top (and what stands behind it).
    RealDialogs &message(const QString &text, const QString &button = {}, Act look = {})
    {
        Step s;
        s.what = QStringLiteral("message \"%1\"").arg(text);
        s.matches = [text](QWidget &w) {
            auto *box = qobject_cast<QMessageBox *>(&w);
            return box && box->text().contains(text);
        };
        s.act = [button, look](QWidget &w) {
            if (look)
                look(w);
            if (button.isEmpty())
                typeKey(w, Qt::Key_Return);
            else
                click(w, button);
        };
        m_steps.push_back(std::move(s));
        return *this;
    }

    // The next window is an input box whose prompt holds `prompt`; `typed`
    // is typed into it (replacing its text) and Enter pressed.
    RealDialogs &input(const QString &prompt, const QString &typed)
    {
        Step s;
        s.what = QStringLiteral("input box \"%1\"").arg(prompt);
        s.matches = [prompt](QWidget &w) {
            auto *box = qobject_cast<QInputDialog *>(&w);
            return box && box->labelText().contains(prompt);
        };
        s.act = [typed](QWidget &w) {
            typeKey(w, Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : typed)
                QTest::keyClick(w.window()->windowHandle(), c.toLatin1());
            typeKey(w, Qt::Key_Return);
        };
        m_steps.push_back(std::move(s));
        return *this;
    }

    // The next window is the dialog named `objectName`; `act` does what the
    // user does in it (click() and typeKey() below).
    RealDialogs &dialog(const QString &objectName, Act act)
    {
        Step s;
        s.what = QStringLiteral("dialog %1").arg(objectName);
        s.matches = [objectName](QWidget &w) { return w.objectName() == objectName; };
        s.act = std::move(act);
        m_steps.push_back(std::move(s));
        return *this;
    }

    // Clicks, with the mouse through the window system, the button of `w`
    // named or captioned `button` (access-key ampersands ignored).
    static void click(QWidget &w, const QString &button)
    {
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || (b->objectName() != button && b->text().remove(QLatin1Char('&')) != button))
                continue;
            QWindow *win = w.window()->windowHandle();
            const QPointF at = win->mapFromGlobal(b->mapToGlobal(b->rect().center()));
            // Stamped by the window system's clock, as a user's click is.
            windowSystemClick(win, at);
            return;
        }
        ADD_FAILURE() << "no button " << button.toStdString() << " in " << describe(w).toStdString();
    }
    // Types `key` into `w`'s window through the window system.
    static void typeKey(QWidget &w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w.window()->windowHandle(), key, modifiers);
    }

    // Runs `road` from the program's event loop, as a click or a menu
    // command runs (what the road leaves for "when control returns to the
    // event loop" then waits as long as it does for the user).
    static void runFromEventLoop(const std::function<void()> &road)
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            road();
            loop.quit();
        });
        loop.exec();
    }

    // With ZT_DIALOG_SHOTS naming a folder (a run on a real display), a
    // picture of the whole screen as the user sees it, taken with the
    // desktop's own tool just before a step acts.
    static void shoot(const QString &what)
    {
        const QString dir = qEnvironmentVariable("ZT_DIALOG_SHOTS");
        if (dir.isEmpty())
            return;
        static int shot = 0;
        QString name = what;
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        QProcess::execute(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"),
             QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(++shot, 3, 10, QLatin1Char('0')).arg(name.left(60)))});
    }

    // What the steps met, in order ("message ...", "dialog ...").
    const QStringList &answered() const { return m_answered; }
    qsizetype pending() const { return qsizetype(m_steps.size()); }

    // The visible top-level windows other than `except` (what stays on the screen).
    static QStringList visibleWindows(const QWidget *except = nullptr)
    {
        QStringList names;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != except && !w->inherits("QMenu"))
                names << describe(*w);
        return names;
    }

    static QString describe(const QWidget &w)
    {
        if (auto *box = qobject_cast<const QMessageBox *>(&w))
            return QStringLiteral("message box \"%1\"").arg(box->text());
        return QStringLiteral("%1 \"%2\" (%3)")
            .arg(QString::fromLatin1(w.metaObject()->className()), w.windowTitle(), w.objectName());
    }

private:
    struct Step
    {
        QString what;
        std::function<bool(QWidget &)> matches;
        Act act;
    };

    void poll()
    {
        QWidget *top = QApplication::activeModalWidget();
        if (!top || !top->isVisible()) {
            m_top = nullptr;
            return;
        }
        if (top != m_top) {
            m_top = top;
            m_since.start();
        }
        const qint64 shown = m_since.elapsed();
        if (m_steps.empty()) {
            if (shown > kGiveUpMs)
                giveUp(*top, QStringLiteral("a window opened that the test did not expect: ") + describe(*top));
            return;
        }
        Step &step = m_steps.front();
        if (!step.matches(*top)) {
            if (shown > kGiveUpMs)
                giveUp(*top,
                       QStringLiteral("waited for the %1, but %2 is the window on top").arg(step.what, describe(*top)));
            return;
        }
        if (shown < kSettleMs)
            return;
        if (!top->isActiveWindow()) {
            if (shown > kGiveUpMs)
                giveUp(*top,
                       QStringLiteral("the %1 is on top but not the active window (%2 is)")
                           .arg(step.what,
                                QApplication::activeWindow() ? describe(*QApplication::activeWindow())
                                                             : QStringLiteral("none")));
            return;
        }
        Step taken = std::move(step);
        m_steps.pop_front();
        m_answered << taken.what;
        m_top = nullptr;
        shoot(taken.what);
        // Acted on from the event loop, not inside this timer's call, so
        // that a dialog the action opens is answered by this timer as well.
        QPointer<QWidget> target(top);
        QMetaObject::invokeMethod(
            &m_timer,
            [target, act = std::move(taken.act)] {
                if (target)
                    act(*target);
            },
            Qt::QueuedConnection);
    }

    void giveUp(QWidget &top, const QString &why)
    {
        ADD_FAILURE() << why.toStdString();
        m_top = nullptr;
        // Closed as Esc would close it (a window that stays, hidden), so that
        // the road goes on to its end.
        QPointer<QWidget> target(&top);
        QMetaObject::invokeMethod(
            &m_timer,
            [target] {
                if (target)
                    QMetaObject::invokeMethod(target, "reject");
                if (target && target->isVisible())
                    target->hide();
            },
            Qt::QueuedConnection);
    }

    std::deque<Step> m_steps;
    QStringList m_answered;
    QPointer<QWidget> m_top;
    QElapsedTimer m_since;
    QTimer m_timer;
};

// The program's real message and input boxes, with the file and folder
// pickers answered from a list (the pickers are not what these tests look at).
class RealBoxes final : public ui::Prompter
{
public:
    RealBoxes &choose(const QString &path)
    {
        m_paths.push_back(path);
        return *this;
    }
    ui::Button message(const ui::MessageRequest &r) override { return m_real.message(r); }
    std::optional<QString> input(const ui::InputRequest &r) override { return m_real.input(r); }
    std::optional<QString> file(const ui::FileRequest &r) override { return next(r.title); }
    std::optional<QString> folder(const ui::FolderRequest &r) override { return next(r.title); }
    qsizetype pending() const { return qsizetype(m_paths.size()); }

private:
    std::optional<QString> next(const QString &title)
    {
        if (m_paths.empty()) {
            ADD_FAILURE() << "a picker the test did not expect: " << title.toStdString();
            return std::nullopt;
        }
        QString path = m_paths.front();
        m_paths.pop_front();
        return path;
    }

    ui::QtPrompter m_real;
    std::deque<QString> m_paths;
    ui::ScopedPrompter m_installed{*this};
};

} // namespace zt::test
