#include "interchange/read/field_kinds.h"

#include "core/swim_time.h"
#include "platform/text/val.h"

#include <cmath>

namespace zt {

namespace {

[[noreturn]] void overflow()
{
    throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
}

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The common field of blanks and digits only, read without Val's general
// rules (the result is the same); false for anything else.
bool plainDigits(QStringView text, qint64 &value)
{
    value = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || ++digits > 15)
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

double valOf(QStringView text)
{
    qint64 value;
    return plainDigits(text, value) ? double(value) : Val(text);
}

} // namespace

QStringView columns(QStringView line, int first, int width)
{
    const qsizetype start = first - 1;
    if (start < 0 || start >= line.size() || width <= 0)
        return {};
    return line.mid(start, std::min<qsizetype>(width, line.size() - start));
}

QString FixedText(QStringView text, int n)
{
    if (text.size() >= n)
        return text.left(n).toString();
    QString out = text.toString();
    out.resize(n, QLatin1Char(' '));
    return out;
}

QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

double RoundHalfEven(double value)
{
    // nearbyint rounds in the current mode, which is to nearest-even unless
    // someone changed it; do it by hand to be independent of that.
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

qint16 WholeNumber(QStringView text)
{
    const double value = RoundHalfEven(valOf(text));
    if (!(value >= -32768 && value <= 32767))
        overflow();
    return qint16(value);
}

qint32 LongNumber(QStringView text)
{
    const double value = RoundHalfEven(valOf(text));
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        overflow();
    return qint32(value);
}

qint32 SecondsTimes100(QStringView text)
{
    const double value = RoundHalfEven(Val(text) * 100);
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        overflow();
    return qint32(value);
}

QString NumberText(QStringView text, int n)
{
    const double value = Val(text);
    // Shortest text that reads back as the same number, never with an
    // exponent for the magnitudes a field of a line can hold.
    QString out = QString::number(value, 'g', 15);
    if (out.contains(QLatin1Char('e')))
        out = QString::number(value, 'f', 0);
    if (out == QLatin1String("-0"))
        out = QStringLiteral("0");
    return FixedText(out, n);
}

QString SdifDateToLocal(QStringView text, int dateOrder)
{
    const QString month = text.left(2).toString();
    const QString day = text.mid(2, 2).toString();
    const QString year = text.size() > 4 ? text.mid(4).toString() : QString();
    const QChar slash = QLatin1Char('/');
    switch (dateOrder) {
    case 0: return month + slash + day + slash + year;
    case 1: return day + slash + month + slash + year;
    case 2: return year + slash + month + slash + day;
    default: return {};
    }
}

QDate SdifDateValue(QStringView text, const QDate &emptyDate)
{
    const QStringView month = TrimBlanks(text.left(2));
    const QStringView day = TrimBlanks(text.mid(std::min<qsizetype>(2, text.size()), 2));
    const QStringView year = TrimBlanks(text.size() > 4 ? text.mid(4) : QStringView());
    if (allDigits(month) && allDigits(day) && allDigits(year) && year.size() <= 4) {
        int y = year.toInt();
        if (year.size() <= 2) // a two-digit year as the runtime's date window reads it
            y += y < 30 ? 2000 : 1900;
        const QDate date(y, month.toInt(), day.toInt());
        if (date.isValid() && y >= 100)
            return date;
    }
    if (TrimBlanks(text).isEmpty())
        return emptyDate;
    return kInterchangeBaseDate;
}

int CheckAgeCode(QStringView text)
{
    if (text.contains(QLatin1Char(' ')))
        return 0;
    const QStringView lower = text.left(2);
    const QStringView upper = text.size() >= 2 ? text.right(2) : text;
    if (lower != QLatin1String("UN") && Val(lower) == 0)
        return 0;
    if (upper != QLatin1String("OV") && Val(upper) == 0)
        return 0;
    QString code = text.toString();
    const qsizetype un = code.indexOf(QLatin1String("UN"));
    if (un >= 0)
        code.replace(un, 2, QStringLiteral("00"));
    const qsizetype ov = code.indexOf(QLatin1String("OV"));
    if (ov >= 0)
        code.replace(ov, 2, QStringLiteral("99"));
    const double value = RoundHalfEven(Val(code));
    if (!(value >= -32768 && value <= 32767))
        overflow();
    return int(value);
}

bool SplitSdifName(const QString &name, QString &first, QString &last, QString &initial)
{
    if (name.toUpper().contains(QLatin1String("NO SWIMMER NAME")))
        return true;
    const qsizetype comma = name.indexOf(QLatin1String(", "));
    if (comma <= 0)
        return false;
    last = name.left(comma);
    first = TrimBlanks(QStringView(name).mid(comma + 2)).toString();
    if (first.isEmpty())
        return false;
    if (!first.contains(QLatin1Char(' '))) {
        initial.clear();
        return true;
    }
    if (first.size() >= 2 && first[first.size() - 2] == QLatin1Char(' ')) {
        initial = first.right(1);
        first.chop(2);
    }
    return true;
}

qint32 TimeField(QStringView text)
{
    if (TrimBlanks(text).isEmpty())
        return 0;
    QString timeText = text.toString();
    return TimeToHundredths(timeText);
}

} // namespace zt
