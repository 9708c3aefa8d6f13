#include "platform/ui/money_edit.h"

#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace zt::ui {

namespace {

// Accepts a typed text only while every character is one of the allowed
// ones (any, when none are given) and it grows no longer than the limit; a
// longer text the program put there may still be shortened or changed.
class CharacterValidator : public QValidator
{
public:
    CharacterValidator(const QString &allowed, int maxTyped, const qsizetype *shownLength, QObject *parent)
        : QValidator(parent), m_allowed(allowed), m_maxTyped(maxTyped), m_shownLength(shownLength)
    { }
    State validate(QString &input, int &) const override
    {
        if (!m_allowed.isEmpty())
            for (QChar c : input)
                if (!m_allowed.contains(c))
                    return Invalid;
        if (m_maxTyped > 0 && input.size() > m_maxTyped && input.size() > *m_shownLength)
            return Invalid;
        return Acceptable;
    }

private:
    QString m_allowed;
    int m_maxTyped;
    const qsizetype *m_shownLength; // the length of the text before this change
};

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::returnPressed, this, &MoneyEdit::reformat);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { m_shownLength = text.size(); });
}

void MoneyEdit::setAllowedCharacters(const QString &characters)
{
    m_allowed = characters;
    updateValidator();
}

void MoneyEdit::setMaxTypedLength(int length)
{
    m_maxTyped = length;
    updateValidator();
}

void MoneyEdit::updateValidator()
{
    delete validator();
    setValidator(m_allowed.isEmpty() && m_maxTyped <= 0
                     ? nullptr
                     : new CharacterValidator(m_allowed, m_maxTyped, &m_shownLength, this));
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

QString MoneyEdit::widestText() const
{
    // A box without a typing limit holds amounts up to the widest amount
    // the program shows anywhere: seven places before the point.
    const QString sevenPlaces = QStringLiteral("9999999.99");
    QStringList typed{m_maxTyped > 0 ? QString(m_maxTyped, QLatin1Char('9')) : sevenPlaces};
    if (m_allowed.isEmpty() || m_allowed.contains(QLatin1Char('-')))
        typed << QLatin1Char('-') + (m_maxTyped > 0 ? QString(m_maxTyped - 1, QLatin1Char('9')) : sevenPlaces);
    QString widest;
    for (const QString &t : typed) {
        QString shown = t;
        if (m_reformat) {
            try {
                shown = m_reformat(t);
            } catch (...) {
            }
        }
        if (fontMetrics().horizontalAdvance(shown) > fontMetrics().horizontalAdvance(widest))
            widest = shown;
    }
    return widest;
}

void MoneyEdit::fitWidestText()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance(widestText()) + 2 * 2, fontMetrics().height());
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this).width());
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    reformat();
}

} // namespace zt::ui
