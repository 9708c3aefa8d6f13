#pragma once
// A key press, a mouse press and a queued command waiting in the event queue,
// as a click made while a long piece of work runs would be. Counts those that
// were delivered, so a test can show that the work let none of them run.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QObject>

namespace zt::test {

class QueuedInput : public QObject
{
public:
    QueuedInput()
    {
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(this,
                                    new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QMetaObject::invokeMethod(
            this, [this] { ++delivered; }, Qt::QueuedConnection);
    }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            ++delivered;
        return QObject::event(e);
    }

    int delivered = 0;
    static constexpr int kQueued = 3;
};

} // namespace zt::test
