#include "platform/text/val.h"

#include <QString>

namespace zt {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

double Val(QStringView text)
{
    // The characters that count, blanks left out, in the C locale's form.
    QString number;
    number.reserve(text.size());
    auto digits = [&](qsizetype &i) {
        bool any = false;
        for (; i < text.size(); ++i) {
            if (isBlank(text[i]))
                continue;
            if (!isDigit(text[i]))
                break;
            number += text[i];
            any = true;
        }
        return any;
    };
    auto skipBlanks = [&](qsizetype &i) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };

    qsizetype i = 0;
    skipBlanks(i);
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number += text[i++];
    bool any = digits(i);
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        number += text[i++];
        // digits() must stand first: with any already true, the other order would skip it and read
        // "2.5" as 2.
        any = digits(i) || any;
    }
    if (!any)
        return 0;
    skipBlanks(i);
    if (i < text.size() && QStringLiteral("EeDd").contains(text[i])) {
        const qsizetype mantissaEnd = number.size();
        number += QLatin1Char('e');
        ++i;
        skipBlanks(i);
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            number += text[i++];
        // Cuts the sign too: "2E+" leaves "2".
        if (!digits(i))
            number.truncate(mantissaEnd); // "2E" is 2
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // An exponent too large, as in "1E999", clears ok and gives 0, not infinity.
    return ok ? value : 0;
}

} // namespace zt
