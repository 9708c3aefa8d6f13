#include "platform/ui/dialog_buttons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QPushButton>

namespace zt::ui {

QButtonGroup *oneChoice(QObject *owner, const QList<QAbstractButton *> &options)
{
    auto *group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (int i = 0; i < options.size(); ++i)
        group->addButton(options[i], i);
    return group;
}

namespace {

// The dialog whose Enter a push button would answer: the nearest dialog
// among its ancestors.
QDialog *owningDialog(QPushButton *button)
{
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            return dialog;
    }
    return nullptr;
}

// Applies the dialog's Enter button again each time the dialog shows: a
// button box makes its first accepting button the default as it shows, and
// buttons may be added after the dialog was built.
class EnterButton final : public QObject
{
public:
    EnterButton(QDialog &dialog, QPushButton *button) : QObject(&dialog), m_dialog(dialog), m_button(button)
    {
        dialog.installEventFilter(this);
        apply();
    }

    void setButton(QPushButton *button)
    {
        m_button = button;
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show)
            apply();
        return false;
    }

private:
    void apply()
    {
        for (QPushButton *b : m_dialog.findChildren<QPushButton *>()) {
            if (owningDialog(b) != &m_dialog)
                continue;
            b->setAutoDefault(false);
            b->setDefault(b == m_button);
        }
    }

    QDialog &m_dialog;
    QPointer<QPushButton> m_button;
};

} // namespace

void setEnterButton(QDialog &dialog, QPushButton *button)
{
    for (QObject *child : dialog.children()) {
        if (auto *existing = dynamic_cast<EnterButton *>(child)) {
            existing->setButton(button);
            return;
        }
    }
    new EnterButton(dialog, button);
}

} // namespace zt::ui
