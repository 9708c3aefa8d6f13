/*
 * Turns distance, stroke and age numbers into report captions, taking the words from the caller's
 * lookups so that the text follows the report language; a number with no caption gives empty text.
 */
#include "core/event_words.h"

namespace zt {

QString DistanceWord(int distance, const WordLookup &words)
{
    // Zero and negative distances come out as plain digits too, while an unlisted code such as
    // 9994 gives empty text.
    if (distance < 9000)
        return QString::number(distance);
    switch (distance) {
    case 9991: return QLatin1String("1 ") + words(QStringLiteral("l_meter"));
    case 9993: return QLatin1String("3 ") + words(QStringLiteral("l_meter"));
    case 9992: return words(QStringLiteral("l_platform"));
    default: return {};
    }
}

QString StrokeWord(int stroke, const QString &relayFlag, const WordLookup &words)
{
    switch (stroke) {
    case 1: return words(QStringLiteral("l_free"));
    case 2: return words(QStringLiteral("l_back"));
    case 3: return words(QStringLiteral("l_breast"));
    case 4: return words(QStringLiteral("l_fly"));
    case 5: return words(relayFlag == QLatin1String("R") ? QStringLiteral("l_medley") : QStringLiteral("l_IM"));
    case 6: return QLatin1String("6 ") + words(QStringLiteral("l_Dives"));
    case 7: return QLatin1String("11 ") + words(QStringLiteral("l_Dives"));
    default: return {};
    }
}

QString AgeGroupLabel(int lowAge, int highAge, const WordLookup &words, const WordLookup &phrases)
{
    const bool noUpperLimit = highAge == 99 || highAge == 109;
    // Tested before the open-ended cases, so 99 and 99 is a single age; 0 and 0 falls through to
    // l_andunder.
    if (lowAge == highAge && lowAge > 0)
        return QString::number(lowAge) + QLatin1Char(' ') + phrases(QStringLiteral("l_yearolds"));
    // High ages 100 to 108 are real limits here: 15 and 100 give "15-100".
    if (lowAge > 0 && highAge < 109 && highAge != 99)
        return QString::number(lowAge) + QLatin1Char('-') + QString::number(highAge);
    if (lowAge == 0) {
        if (noUpperLimit)
            return words(QStringLiteral("l_open"));
        return QString::number(highAge) + QLatin1Char(' ') + phrases(QStringLiteral("l_andunder"));
    }
    if (noUpperLimit)
        return QString::number(lowAge) + QLatin1Char(' ') + phrases(QStringLiteral("l_andover"));
    // Reached by 15 and 110, or by a negative low age with a bounded high age.
    return {};
}

} // namespace zt
