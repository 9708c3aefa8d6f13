#include "platform/ui/guarded_application.h"

#include "platform/prompt/scripted_prompter.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QWidget>

namespace zt::ui {

namespace {

QString nameOf(const QObject *object)
{
    const QString name = object->objectName();
    return name.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : name;
}

// A click or a key: what begins a step of the user's own inside a dialog.
bool isUsersInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Shortcut: return true;
    default: return false;
    }
}

// A release of the mouse or of a key: a button clicks on it, after the
// press has put it down.
bool isRelease(QEvent::Type type)
{
    return type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease;
}

// An event on which a button clicks: a release, or a tick of the button's
// own timer (the click that its mnemonic, Alt and the underlined letter,
// gives a moment after the key, and its auto-repeat). The timer has stopped
// by the time a failure of the click is reported, so the tick delivered
// again would do nothing.
bool clicksButton(QEvent::Type type)
{
    return isRelease(type) || type == QEvent::Timer;
}

} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv, EscapeHandler onEscape, StoredCount stored,
                                       EventBegins eventBegins)
    : QApplication(argc, argv),
      m_onEscape(std::move(onEscape)),
      m_stored(std::move(stored)),
      m_eventBegins(std::move(eventBegins))
{ }

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // The receiver may be gone once its handler has failed: watched, so
    // that neither the context nor a second delivery touches a dead object.
    const QPointer<QObject> alive(receiver);
    // What was stored before the event began: an event that stored part of
    // its work before it failed is not delivered again, which would store
    // that part twice. (Only the program's own thread stores through the
    // club; another thread's events keep to the rule of the lock alone.)
    const bool own = QThread::currentThread() == thread();
    const bool counted = m_stored && own;
    const qint64 storedBefore = counted ? m_stored() : 0;
    if (own && m_eventBegins && (m_depth == 0 || isUsersInput(event->type())))
        m_eventBegins();
    m_depth += own ? 1 : 0;
    const auto delivered = qScopeGuard([this, own] { m_depth -= own ? 1 : 0; });
    // A release or a timer's tick to a button clicks it: the button lets go
    // (released), then its clicked handlers run. Whether a failure came
    // after the button let go is watched, so that Retry gives the click again.
    const QPointer<QAbstractButton> button = own && clicksButton(event->type()) && receiver->isWidgetType()
        ? qobject_cast<QAbstractButton *>(receiver)
        : nullptr;
    bool clicking = false;
    QMetaObject::Connection watch;
    if (button)
        watch = connect(button, &QAbstractButton::released, button, [&clicking] { clicking = true; });
    const auto unwatch = qScopeGuard([&watch] { disconnect(watch); });
    for (int delivery = 0;; ++delivery) {
        QString context;
        std::exception_ptr error;
        try {
            if (delivery > 0 && button) {
                emit button->clicked(button->isChecked());
                return true;
            }
            return QApplication::notify(receiver, event);
        } catch (const UnscriptedPrompt &) {
            throw; // a test's script ran out: the test fails where it stands
        } catch (...) {
            error = std::current_exception();
        }
        context = alive ? contextOf(receiver) : QStringLiteral("Event");
        const bool stored = counted && m_stored() != storedBefore;
        const bool last = delivery >= kMaxDeliveries;
        // Any other release, or a button's tick that failed before it
        // clicked, did its work before it failed, or does nothing when
        // delivered again: nothing can repeat it.
        const bool repeatable = button ? clicking : !isRelease(event->type());
        const bool again = m_onEscape && m_onEscape(context, error, delivery > 0, stored, last, repeatable);
        if (!again || stored || last || !alive || !repeatable || (button && !button->isEnabled()))
            return false;
    }
}

QString GuardedApplication::contextOf(const QObject *receiver)
{
    if (!receiver)
        return QStringLiteral("Event");
    const QWidget *window = receiver->isWidgetType() ? static_cast<const QWidget *>(receiver)->window() : nullptr;
    if (!window || window == receiver)
        return nameOf(receiver) + QStringLiteral(".Event");
    return nameOf(window) + QLatin1Char('.') + nameOf(receiver);
}

} // namespace zt::ui
