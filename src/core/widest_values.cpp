/*
 * Builds sample texts and bounding amounts against which columns can be measured. Since the digits
 * of a font may differ in width, amounts and account numbers are given once for each digit; dates
 * vary by month instead.
 */
#include "core/widest_values.h"

#include "core/date_text.h"
#include "core/money_text.h"

#include <limits>

namespace zt {

QStringList WidestDateTexts(const QLocale &locale)
{
    QStringList texts;
    for (int month = 1; month <= 12; ++month)
        texts << FormatShortDate(QDate(2000, month, 28), locale);
    return texts;
}

Money WidestShownAmount()
{
    return Money::fromCents(-9999999999LL);
}

QStringList WidestAmountTexts(Money largest, bool negative)
{
    const Money magnitude = largest.isNegative() ? AddMagnitude(Money(), largest) : largest;
    const QString shape = AddThousandsCommas(FormatMoney(magnitude));
    QStringList texts;
    for (char digit = '0'; digit <= '9'; ++digit) {
        // Only digits are swapped, so 1,234.50 yields "0,000.00", "1,111.11" and so on up to
        // "9,999.99".
        QString text = shape;
        for (QChar &c : text)
            if (c.isDigit())
                c = QLatin1Char(digit);
        texts << (negative ? QLatin1Char('-') + text : text);
    }
    return texts;
}

Money AddMagnitude(Money a, Money b)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // The magnitude of the most negative amount is one past the largest.
    const qint64 size = b.raw() == std::numeric_limits<qint64>::min() ? most : (b.raw() < 0 ? -b.raw() : b.raw());
    qint64 sum = 0;
    if (__builtin_add_overflow(a.raw(), size, &sum))
        sum = most;
    return Money::fromRaw(sum);
}

QStringList WidestAccountNumberTexts()
{
    QStringList texts;
    for (char digit = '0'; digit <= '9'; ++digit)
        texts << QString(7, QLatin1Char(digit));
    return texts;
}

} // namespace zt
