#include "core/widest_values.h"

#include "core/date_text.h"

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

QStringList WidestAccountNumberTexts()
{
    QStringList texts;
    for (char digit = '0'; digit <= '9'; ++digit)
        texts << QString(7, QLatin1Char(digit));
    return texts;
}

} // namespace zt
