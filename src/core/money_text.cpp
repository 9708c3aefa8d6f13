#include "core/money_text.h"

#include "core/error_reporter.h"
#include "core/name_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zt {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The leading number of a text as Basic's Val reads it: blanks skipped, an
// optional sign, digits with at most one point. Only its sign matters to the
// callers here, so the value is kept as a Money (decimals beyond the fourth
// ignored); a text that starts with no number reads as 0. Read exactly
// rather than through Val's double, so that a ten-thousandth still counts.
Money leadingValue(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 raw = 0;
    bool point = false;
    int decimals = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (isDigit(c)) {
            if (point && decimals == 4)
                continue;
            if (raw > std::numeric_limits<qint64>::max() / 100)
                break; // far beyond any balance; the sign is what counts
            raw = raw * 10 + c.digitValue();
            if (point)
                ++decimals;
        } else {
            break;
        }
    }
    for (; decimals < 4; ++decimals)
        raw *= 10;
    return Money::fromRaw(negative ? -raw : raw);
}

// Cuts a number text after its second decimal.
QString cutAfterTwoDecimals(const QString &text)
{
    const qsizetype p = text.indexOf(QLatin1Char('.'));
    if (p >= 0 && text.size() > p + 3)
        return text.left(p + 3);
    return text;
}

NumberedError typeMismatch()
{
    return NumberedError(13, QStringLiteral("Type mismatch"));
}

NumberedError overflow()
{
    return NumberedError(6, QStringLiteral("Overflow"));
}

} // namespace

QString PlainAmountText(Money amount)
{
    const qint64 raw = amount.raw();
    // Work on the magnitude as unsigned so that the most negative value too
    // is written correctly.
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    QString text = QString::number(magnitude / quint64(Money::Scale));
    QString decimals = QStringLiteral("%1").arg(magnitude % quint64(Money::Scale), 4, 10, QLatin1Char('0'));
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    if (!decimals.isEmpty())
        text += QLatin1Char('.') + decimals;
    if (raw < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString DecimalPadding(const QString &text)
{
    const qsizetype p = text.indexOf(QLatin1Char('.'));
    if (p < 0)
        return QStringLiteral(".00");
    const qsizetype after = text.size() - p - 1;
    if (after == 0)
        return QStringLiteral("00");
    if (after == 1)
        return QStringLiteral("0");
    return {};
}

QString FormatMoney(Money amount)
{
    const QString s = PlainAmountText(amount);
    return cutAfterTwoDecimals(s + DecimalPadding(s));
}

QString AddThousandsCommas(const QString &text)
{
    QString s = text;
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);

    const qsizetype n = s.size();
    int width = 0;
    if (n >= 7 && n <= 9)
        width = 9;
    else if (n >= 10 && n <= 12)
        width = 12;
    else if (n >= 13 && n <= 15)
        width = 15;

    if (width > 0) {
        // Commas go by position in the right-aligned text: after every
        // third character up to the last six (the point and two decimals
        // and the three digits before them).
        const QString aligned = s.rightJustified(width, QLatin1Char(' '));
        QString out;
        for (int i = 0; i < width - 6; i += 3)
            out += aligned.mid(i, 3) + QLatin1Char(',');
        out += aligned.right(6);
        int lead = 0;
        while (lead < out.size() && out.at(lead) == QLatin1Char(' '))
            ++lead;
        s = out.mid(lead);
    }
    return negative ? QLatin1Char('-') + s : s;
}

QString FormatBalance(const QString &text, bool markCredits)
{
    const Money v = leadingValue(text);
    if (v.isZero())
        return QStringLiteral("0.00");
    // Two decimals first, then the commas: the commas are placed by position
    // from a point and two decimals at the end. A text with more decimals
    // (a stored balance may carry four) is cut like FormatMoney cuts.
    const QString trimmed = TrimBlanks(text);
    QString result = AddThousandsCommas(cutAfterTwoDecimals(trimmed + DecimalPadding(trimmed)));
    if (v.isNegative() && markCredits) {
        if (result.startsWith(QLatin1Char('-')))
            result.remove(0, 1);
        result += QStringLiteral(" CR");
    }
    return result;
}

QString FormatBalance(Money amount, bool markCredits)
{
    return FormatBalance(PlainAmountText(amount), markCredits);
}

Money AmountFromText(const QString &text)
{
    // Keep digits, every "-" and the last "." of the text, in order.
    const qsizetype lastPoint = text.lastIndexOf(QLatin1Char('.'));
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            kept += c;
        } else if (c == QLatin1Char('-') || (c == QLatin1Char('.') && i == lastPoint)) {
            kept += c;
        }
    }
    if (kept.isEmpty() || kept == QLatin1String("."))
        return Money();

    // A number: an optional leading "-", digits, at most one point, and at
    // least one digit.
    bool negative = false;
    qsizetype i = 0;
    if (kept.at(0) == QLatin1Char('-')) {
        negative = true;
        i = 1;
    }
    qint64 raw = 0;
    bool point = false;
    bool anyDigit = false;
    int decimals = 0;
    bool roundUp = false;
    int extraDecimals = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10 - 10;
    for (; i < kept.size(); ++i) {
        const QChar c = kept.at(i);
        if (c == QLatin1Char('.')) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            throw typeMismatch();
        anyDigit = true;
        if (point && decimals == 4) {
            // Only the fifth decimal decides the rounding (half away from
            // zero); the rest are dropped.
            if (extraDecimals++ == 0)
                roundUp = c.digitValue() >= 5;
            continue;
        }
        if (raw > limit)
            throw overflow();
        raw = raw * 10 + c.digitValue();
        if (point)
            ++decimals;
    }
    if (!anyDigit)
        throw typeMismatch();
    for (; decimals < 4; ++decimals) {
        if (raw > limit)
            throw overflow();
        raw *= 10;
    }
    if (roundUp)
        ++raw;

    return Money::fromRaw(negative ? -raw : raw);
}

Money SalesTaxIncluded(Money amount, Money ratePercent)
{
    // A rate that is not above 0 holds no tax (and -100 % would divide by zero).
    if (ratePercent <= Money())
        return Money();
    const double divisor = ratePercent.toDouble() / 100.0 + 1.0;
    // Rounded to four decimals with ties to the even digit (the default
    // rounding mode of nearbyint).
    const qint64 qRaw = qint64(std::nearbyint(amount.toDouble() / divisor * double(Money::Scale)));
    const qint64 eRaw = amount.raw() - qRaw + 90; // + 0.009
    // The largest whole number of cents not above e.
    qint64 cents = eRaw / 100;
    if (eRaw % 100 != 0 && eRaw < 0)
        --cents;
    return Money::fromCents(cents);
}

QString PadLeft(const QString &text, int width, QChar fill)
{
    const QString trimmed = TrimBlanks(text);
    if (trimmed.size() >= width)
        return trimmed;
    return QString(width - trimmed.size(), fill) + trimmed;
}

QString AmountColumnText(const QString &text, int width)
{
    return text.size() < width ? text.rightJustified(width, QLatin1Char(' ')) : QLatin1Char(' ') + text;
}

} // namespace zt
