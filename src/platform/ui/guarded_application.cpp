#include "platform/ui/guarded_application.h"

#include "platform/prompt/scripted_prompter.h"

#include <QPointer>
#include <QWidget>

namespace zt::ui {

namespace {

QString nameOf(const QObject *object)
{
    const QString name = object->objectName();
    return name.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : name;
}

} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv, EscapeHandler onEscape)
    : QApplication(argc, argv), m_onEscape(std::move(onEscape))
{ }

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // The receiver may be gone once its handler has failed: watched, so
    // that neither the context nor a second delivery touches a dead object.
    const QPointer<QObject> alive(receiver);
    for (int delivery = 0;; ++delivery) {
        QString context;
        std::exception_ptr error;
        try {
            return QApplication::notify(receiver, event);
        } catch (const UnscriptedPrompt &) {
            throw; // a test's script ran out: the test fails where it stands
        } catch (...) {
            error = std::current_exception();
        }
        context = alive ? contextOf(receiver) : QStringLiteral("Event");
        const bool again = m_onEscape && m_onEscape(context, error, delivery > 0);
        if (!again || !alive || delivery >= kMaxDeliveries)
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
