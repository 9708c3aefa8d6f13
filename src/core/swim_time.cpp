/*
 * Turns typed swim times into hundredths and hundredths back into shown text. A typed time is
 * stripped to digits and separators, padded, reduced to bare digits, then rebuilt by length as
 * mm:ss.hh; TimeToHundredths reads that form by fixed positions. Nothing is kept between calls,
 * and the two directions share only the scale of 6000 to the minute.
 */
#include "core/swim_time.h"

#include "platform/text/val.h"

#include <cstdlib>

namespace zt {

namespace {

bool isDigit(QChar c)
{
    // Compares with ASCII 0 to 9 because QChar::isDigit() would also accept the digits of other
    // scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString StripIt(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (isDigit(c) || c == QLatin1Char(':') || c == QLatin1Char('.'))
            result += c;
    }
    return result;
}

QString RemoveCharAt(const QString &text, int position)
{
    if (position < 1 || position > text.size())
        return text;
    return text.left(position - 1) + text.mid(position);
}

QString NormalizeTimeText(const QString &text)
{
    // Positions are counted from 1, as the rules for the typed forms are.
    QString t = StripIt(text);
    // Both positions are 0 when the separator is absent, which is why the tests below ask for more
    // than 0.
    const int d = int(t.indexOf(QLatin1Char('.'))) + 1;
    const int c = int(t.indexOf(QLatin1Char(':'))) + 1;
    int n = int(t.size());

    if (d > 0) {
        if (d == n) {
            t += QLatin1String("00");
            n += 2;
        } else if (d == n - 1) {
            t += QLatin1Char('0');
            n += 1;
        }
        t = RemoveCharAt(t, d);
    }
    if (c > 0) {
        // c and n are those from before the point was removed.
        if (c == n)
            t += QLatin1String("0000");
        t = RemoveCharAt(t, c);
    }

    qsizetype zeros = 0;
    while (zeros < t.size() && t.at(zeros) == QLatin1Char('0'))
        ++zeros;
    // Without leading zeros the length alone tells the form: "0:05.07" becomes "00507", then
    // "507", and case 3 gives "00:05.07".
    t.remove(0, zeros);
    if (t.size() > 6)
        t = t.right(6);

    switch (t.size()) {
    case 0: return {};
    case 1: return QLatin1String("00:00.0") + t;
    case 2: return QLatin1String("00:00.") + t;
    case 3: return QLatin1String("00:0") + t.at(0) + QLatin1Char('.') + t.mid(1);
    case 4: return QLatin1String("00:") + t.left(2) + QLatin1Char('.') + t.mid(2);
    case 5: return QLatin1Char('0') + t.left(1) + QLatin1Char(':') + t.mid(1, 2) + QLatin1Char('.') + t.mid(3);
    default: return t.left(2) + QLatin1Char(':') + t.mid(2, 2) + QLatin1Char('.') + t.mid(4);
    }
}

int TimeToHundredths(QString &timeText)
{
    timeText = NormalizeTimeText(timeText);
    if (timeText.isEmpty())
        return 0;
    // Seconds may exceed 59: "7500" is normalised to "00:75.00" and counts as 7500, which
    // HundredthsToTime shows as "1:15.00".
    const int minutes = int(Val(timeText.left(2)));
    const int seconds = int(Val(timeText.mid(3, 2)));
    const int hundredths = int(Val(timeText.right(2)));
    return minutes * 6000 + seconds * 100 + hundredths;
}

QString HundredthsToTime(int hundredths, bool rightJustify)
{
    if (hundredths < 0) {
        // Plain number, "####.00": no leading zero below 1.
        const qint64 magnitude = std::llabs(qint64(hundredths));
        const qint64 whole = magnitude / 100;
        // Shown as it is, never padded.
        return (whole > 0 ? QString::number(whole) : QString()) + QLatin1Char('.') + twoDigits(magnitude % 100);
    }
    const int minutes = hundredths / 6000;
    const int seconds = (hundredths % 6000) / 100;
    QString text;
    if (minutes > 0)
        text = twoDigits(minutes) + QLatin1Char(':');
    text += twoDigits(seconds) + QLatin1Char('.') + twoDigits(hundredths % 100);
    // Drops the leading zero of a one-digit minute count; a time below one
    // minute is 5 characters and stays as it is.
    if (text.startsWith(QLatin1Char('0')))
        text = text.right(7);
    if (rightJustify && text.size() < 8)
        text = text.rightJustified(8, QLatin1Char(' '));
    return text;
}

} // namespace zt
