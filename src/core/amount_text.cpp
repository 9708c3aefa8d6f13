/*
 * Reads typed text into Money and turns Money back into box text, gathering digits in integers so
 * that no double is involved. The readers differ in what they tolerate: LeadingAmount stops where
 * the number ends, CurrencyFromText needs the whole text to be a number, and filteredAmount drops
 * stray characters. All of them end in exactAmount, which alone converts and rounds. Box text
 * passes through groupThousands, whose commas AmountBoxAmount takes out again before reading.
 */
#include "core/amount_text.h"

#include "core/error_reporter.h"
#include "core/money_text.h"

namespace zt {

namespace {

// Largest count of whole units an amount holds (Currency's range).
constexpr qint64 kMaxUnits = 922337203685477LL;

// ASCII digits only: QChar::isDigit also accepts digits of other scripts, for which subtracting
// '0' would give a wrong value.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Exact amount of "digits[.digits]" (no sign), rounded half to even to four
// decimals; nullopt when it is no number or too large.
std::optional<Money> exactAmount(const QString &number, bool negative)
{
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? number : number.left(point);
    const QString fraction = point < 0 ? QString() : number.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    qint64 units = 0;
    for (QChar c : whole) {
        if (!isDigit(c))
            return std::nullopt;
        units = units * 10 + (c.unicode() - '0');
        // Checked after each digit, so units is at most 922337203685477 before the next
        // multiplication by ten, which a qint64 holds however long the text is.
        if (units > kMaxUnits)
            return std::nullopt;
    }
    qint64 frac = 0;
    for (int i = 0; i < 4; ++i) {
        // Missing decimals count as zeros, so frac is in ten-thousandths whatever was typed: "2.5"
        // gives 5000.
        const QChar c = i < fraction.size() ? fraction.at(i) : QLatin1Char('0');
        if (!isDigit(c))
            return std::nullopt;
        frac = frac * 10 + (c.unicode() - '0');
    }
    // Half to even on what lies beyond the fourth decimal.
    if (fraction.size() > 4) {
        const QString rest = fraction.mid(4);
        for (QChar c : rest)
            if (!isDigit(c))
                return std::nullopt;
        const int first = rest.at(0).unicode() - '0';
        bool beyondHalf = false;
        for (qsizetype i = 1; i < rest.size(); ++i)
            beyondHalf = beyondHalf || rest.at(i) != QLatin1Char('0');
        // A tie goes to the even neighbour: 0.00005 becomes 0 and 0.00015 becomes 0.0002, while
        // 0.000051 rounds up because something follows the 5. Rounding 0.99995 makes frac 10000,
        // which the sum below carries into the units.
        if (first > 5 || (first == 5 && (beyondHalf || frac % 2 == 1)))
            ++frac;
    }
    qint64 raw = units * Money::Scale + frac;
    return Money::fromRaw(negative ? -raw : raw);
}

// Only the characters "0123456789." of the text, in order.
QString digitsAndPoints(const QString &text, int &points)
{
    QString kept;
    points = 0;
    for (QChar c : text) {
        if (isDigit(c))
            kept += c;
        else if (c == QLatin1Char('.')) {
            kept += c;
            ++points;
        }
    }
    return kept;
}

// The sign comes from the first character alone, since digitsAndPoints drops every "-". The limit
// is compared before the sign is applied, so it bounds the size of negative amounts too.
std::optional<Money> filteredAmount(const QString &typed, Money limit)
{
    const QString text = typed.trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    int points = 0;
    const QString kept = digitsAndPoints(text, points);
    if (points > 1)
        return std::nullopt;
    if (kept.isEmpty() || kept == QLatin1String("."))
        return Money();
    const std::optional<Money> value = exactAmount(kept, false);
    if (!value || *value > limit)
        return std::nullopt;
    return negative ? -*value : *value;
}

} // namespace

Money LeadingAmount(const QString &text)
{
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            s += c;
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    QString number;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isDigit(c))
            number += c;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            number += c;
        } else
            break;
    }
    if (number.isEmpty() || number == QLatin1String("."))
        return Money();
    const std::optional<Money> value = exactAmount(number, negative);
    // The loop let through only digits and one point, and at least one digit is certain here, so
    // exactAmount can fail only on size.
    if (!value)
        throw NumberedError(6, QStringLiteral("Overflow"));
    return *value;
}

std::optional<Money> CurrencyFromText(const QString &text)
{
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s = s.mid(1).trimmed();
    }
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? s : s.left(point);
    const QString fraction = point < 0 ? QString() : s.mid(point);
    // Thousands separators belong to the whole part only, never first or last.
    if (whole.startsWith(QLatin1Char(',')) || whole.endsWith(QLatin1Char(',')) || whole.contains(QLatin1String(",,")))
        return std::nullopt;
    whole.remove(QLatin1Char(','));
    // The fraction still carries its point, so a size of 1 is a bare point: "5." and ".5" pass,
    // "." does not.
    if (whole.isEmpty() && fraction.size() <= 1)
        return std::nullopt;
    return exactAmount(whole + fraction, negative);
}

QString ReformatAmountText(const QString &text)
{
    return FormatMoney(LeadingAmount(text));
}

namespace {

// Commas between the thousands of a plain amount text's whole digits.
QString groupThousands(const QString &plain)
{
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString unsigned_ = negative ? plain.mid(1) : plain;
    const qsizetype point = unsigned_.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? unsigned_ : unsigned_.left(point);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: "1234567" gets one at i = 1 and i = 4, giving "1,234,567". The test on i keeps
        // "123" from starting with a comma.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + (point < 0 ? QString() : unsigned_.mid(point));
}

} // namespace

QString AmountBoxText(Money amount)
{
    return groupThousands(FormatMoney(amount));
}

QString ExactAmountBoxText(Money amount)
{
    const QString plain = PlainAmountText(amount);
    return groupThousands(plain + DecimalPadding(plain));
}

Money AmountBoxAmount(const QString &text)
{
    QString kept = text;
    // LeadingAmount stops at a comma, so "12,345" would otherwise read as 12.
    kept.remove(QLatin1Char(','));
    return LeadingAmount(kept);
}

std::optional<Money> SplitCellAmount(const QString &text)
{
    const std::optional<Money> value = filteredAmount(text, Money::fromUnits(1000000));
    if (!value || *value < Money::fromUnits(-1000000))
        return std::nullopt;
    return value;
}

std::optional<Money> SpeedAddCellAmount(const QString &text)
{
    return filteredAmount(text, Money::fromUnits(9999));
}

} // namespace zt
