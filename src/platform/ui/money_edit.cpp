#include "platform/ui/money_edit.h"

#include <QFocusEvent>
#include <QValidator>

namespace zt::ui {

namespace {

// Accepts a text only while every character is one of the allowed ones.
class CharacterValidator : public QValidator
{
public:
    CharacterValidator(const QString &allowed, QObject *parent) : QValidator(parent), m_allowed(allowed) {}
    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (!m_allowed.contains(c))
                return Invalid;
        return Acceptable;
    }

private:
    QString m_allowed;
};

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::returnPressed, this, &MoneyEdit::reformat);
}

void MoneyEdit::setAllowedCharacters(const QString &characters)
{
    m_allowed = characters;
    delete validator();
    setValidator(characters.isEmpty() ? nullptr : new CharacterValidator(characters, this));
}

void MoneyEdit::reformat()
{
    if (!m_reformat)
        return;
    try {
        setText(m_reformat(text()));
    } catch (...) {
        if (m_onFailure)
            m_onFailure();
        return;
    }
    emit reformatted();
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    reformat();
}

} // namespace zt::ui
