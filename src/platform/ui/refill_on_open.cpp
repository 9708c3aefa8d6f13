#include "platform/ui/refill_on_open.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>

namespace zt::ui {

namespace {

const char *const kHookName = "zt_refillOnOpen";

// Whether a key opens the list of `combo`, steps it to another row or is
// typed into it: a printable character searches the rows of a closed box
// that is not editable, and is completed from them in an editable one.
bool opensOrSteps(const QComboBox &combo, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const QString text = key.text();
    if (!text.isEmpty() && text.front().isPrint() && !(mods & (Qt::ControlModifier | Qt::MetaModifier)))
        return true;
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

// The text typed into an editable box, with its cursor and selection: a
// refill that puts other rows in place leaves them as the user had them.
class KeptEditText
{
public:
    explicit KeptEditText(QComboBox &combo) : m_edit(combo.lineEdit())
    {
        if (!m_edit)
            return;
        m_text = m_edit->text();
        m_cursor = m_edit->cursorPosition();
        m_selStart = m_edit->selectionStart();
        m_selLength = m_edit->selectionLength();
    }

    void restore() const
    {
        if (!m_edit)
            return;
        if (m_edit->text() != m_text)
            m_edit->setText(m_text);
        if (m_selLength > 0) {
            // The cursor stays at the end of the selection it was at.
            if (m_cursor == m_selStart)
                m_edit->setSelection(m_selStart + m_selLength, -m_selLength);
            else
                m_edit->setSelection(m_selStart, m_selLength);
        } else {
            m_edit->setCursorPosition(m_cursor);
        }
    }

private:
    QPointer<QLineEdit> m_edit;
    QString m_text;
    int m_cursor = 0;
    int m_selStart = -1;
    int m_selLength = 0;
};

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
            // it (an answer to an error) is not touched after. What was typed
            // into an editable box stays as typed, whatever rows it gets.
            const QPointer<RefillHook> self(this);
            // A refill that throws leaves the hook ready for the next key.
            const auto ready = qScopeGuard([&] {
                if (self)
                    m_running = false;
            });
            const KeptEditText typed(*combo);
            const std::function<void()> refill = m_refill;
            refill();
            if (!self)
                return false;
            typed.restore();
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
