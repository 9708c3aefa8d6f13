#include "platform/ui/money_edit.h"

#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace zt::ui {

namespace {

// How many digits stand before the point (or in the whole text without one).
int wholeDigits(const QString &text)
{
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            break;
        if (c.isDigit())
            ++digits;
    }
    return digits;
}

// Accepts a typed text only while every character is one of the allowed
// ones (any, when none are given), it grows no longer than the limit and no
// more digits stand before the point than allowed; a longer text the
// program put there may still be shortened or changed.
class CharacterValidator : public QValidator
{
public:
    struct Limits
    {
        QString allowed;
        int maxTyped = 0;
        int maxWhole = 0;
        const qsizetype *shownLength = nullptr; // the length of the text before this change
        const int *shownWhole = nullptr;        // its digits before the point
    };
    CharacterValidator(Limits limits, QObject *parent) : QValidator(parent), m_limits(std::move(limits)) { }
    State validate(QString &input, int &) const override
    {
        if (!m_limits.allowed.isEmpty())
            for (QChar c : input)
                if (!m_limits.allowed.contains(c))
                    return Invalid;
        if (m_limits.maxTyped > 0 && input.size() > m_limits.maxTyped && input.size() > *m_limits.shownLength)
            return Invalid;
        if (m_limits.maxWhole > 0) {
            const int whole = wholeDigits(input);
            if (whole > m_limits.maxWhole && whole > *m_limits.shownWhole)
                return Invalid;
        }
        return Acceptable;
    }

private:
    Limits m_limits;
};

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::returnPressed, this, &MoneyEdit::reformat);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_shownLength = text.size();
        m_shownWhole = wholeDigits(text);
    });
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

void MoneyEdit::setMaxWholeDigits(int digits)
{
    m_maxWhole = digits;
    updateValidator();
}

void MoneyEdit::updateValidator()
{
    delete validator();
    setValidator(
        m_allowed.isEmpty() && m_maxTyped <= 0 && m_maxWhole <= 0
            ? nullptr
            : new CharacterValidator({m_allowed, m_maxTyped, m_maxWhole, &m_shownLength, &m_shownWhole}, this));
}

void MoneyEdit::setAmountRules(std::function<QString(Money)> show, std::function<Money(const QString &)> read)
{
    m_show = std::move(show);
    m_read = std::move(read);
}

void MoneyEdit::setAmount(Money amount)
{
    m_stored = amount;
    m_storedText = m_show ? m_show(amount) : QString::number(amount.toDouble(), 'f', 2);
    m_hasStored = true;
    setText(m_storedText);
}

Money MoneyEdit::amount() const
{
    if (showsStoredAmount())
        return m_stored;
    return m_read ? m_read(text()) : Money();
}

void MoneyEdit::reformat()
{
    if (!m_reformat)
        return;
    // The stored amount's own text stays as it is: rewritten, an amount
    // shown cut would stand for the cut amount.
    if (showsStoredAmount()) {
        emit reformatted();
        return;
    }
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
    const QString nines = m_maxWhole > 0 ? QString(m_maxWhole, QLatin1Char('9')) + QStringLiteral(".99")
        : m_maxTyped > 0                 ? QString(m_maxTyped, QLatin1Char('9'))
                                         : sevenPlaces;
    QStringList typed{nines};
    if (m_allowed.isEmpty() || m_allowed.contains(QLatin1Char('-')))
        typed << QLatin1Char('-')
                + (m_maxWhole > 0       ? nines
                       : m_maxTyped > 0 ? QString(m_maxTyped - 1, QLatin1Char('9'))
                                        : sevenPlaces);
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
    m_fitted = true;
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The text, the line edit's margins on either side, its text margins and
    // the cursor that stands after the last character as typing leaves it.
    const QMargins margins = textMargins();
    const int cursor = style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this);
    const QSize text(fontMetrics().horizontalAdvance(widestText()) + 2 * 2 + margins.left() + margins.right() + cursor
                         + 2,
                     fontMetrics().height());
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this).width());
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    reformat();
}

void MoneyEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (m_fitted && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitWidestText();
}

} // namespace zt::ui
