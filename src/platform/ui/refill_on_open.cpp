#include "platform/ui/refill_on_open.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zt::ui {

namespace {

const char *const kHookName = "zt_refillOnOpen";

// Whether a key opens the list of `combo` or steps it to another row.
bool opensOrSteps(const QComboBox &combo, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_F4: return mods == Qt::NoModifier;
    case Qt::Key_Space: return mods == Qt::NoModifier && !combo.isEditable();
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return mods == Qt::NoModifier || mods == Qt::AltModifier;
    case Qt::Key_Home:
    case Qt::Key_End: return mods == Qt::NoModifier && !combo.isEditable();
    default: return false;
    }
}

class RefillHook final : public QObject
{
public:
    RefillHook(QComboBox &combo, std::function<void()> refill) : QObject(&combo), m_refill(std::move(refill))
    {
        setObjectName(QLatin1String(kHookName));
        combo.installEventFilter(this);
    }

    void setRefill(std::function<void()> refill) { m_refill = std::move(refill); }
    bool hasRefill() const { return bool(m_refill); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || m_running || !m_refill || !combo->isEnabled())
            return false;
        bool due = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: due = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton; break;
        case QEvent::KeyPress: due = opensOrSteps(*combo, *static_cast<QKeyEvent *>(event)); break;
        case QEvent::Wheel: due = true; break;
        default: break;
        }
        if (due) {
            m_running = true;
            // The refill is the filler's; a box whose window goes away under
            // it (an answer to an error) is not touched after.
            const std::function<void()> refill = m_refill;
            refill();
            m_running = false;
        }
        return false;
    }

private:
    std::function<void()> m_refill;
    bool m_running = false;
};

RefillHook *hookOf(const QComboBox &combo)
{
    return dynamic_cast<RefillHook *>(combo.findChild<QObject *>(QLatin1String(kHookName), Qt::FindDirectChildrenOnly));
}

} // namespace

void RefillOnOpen(QComboBox &combo, std::function<void()> refill)
{
    if (RefillHook *hook = hookOf(combo)) {
        hook->setRefill(std::move(refill));
        return;
    }
    if (refill)
        new RefillHook(combo, std::move(refill));
}

bool HasRefillOnOpen(const QComboBox &combo)
{
    const RefillHook *hook = hookOf(combo);
    return hook && hook->hasRefill();
}

} // namespace zt::ui
