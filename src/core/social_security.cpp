/*
 * Walks the number from its end, so the last four digits survive, separators keep their places,
 * and each earlier digit becomes an asterisk.
 */
#include "core/social_security.h"

namespace zt {

QString MaskedSocialSecurity(const QString &number)
{
    if (number.trimmed().isEmpty())
        return number;
    QString out = number;
    int shown = 4;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (!out[i].isDigit())
            continue;
        if (shown > 0)
            --shown;
        else
            out[i] = QLatin1Char('*');
    }
    return out;
}

} // namespace zt
