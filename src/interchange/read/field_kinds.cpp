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

double FieldVal(QStringView text)
{
    return valOf(text);
}

QString FixedText(QStringView text, int n)
{
    if (text.size() >= n)
        return text.left(n).toString();
    QString out = text.toString();
    out.resize(n, QLatin1Char(' '));
    return out;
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
    qint64 digits;
    if (plainDigits(text, digits)) {
        if (digits > 32767)
            overflow();
        return qint16(digits);
    }
    const double value = RoundHalfEven(Val(text));
    if (!(value >= -32768 && value <= 32767))
        overflow();
    return qint16(value);
}

qint32 LongNumber(QStringView text)
{
    qint64 digits;
    if (plainDigits(text, digits)) {
        if (digits > 2147483647)
            overflow();
        return qint32(digits);
    }
    const double value = RoundHalfEven(Val(text));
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
    // The common field of eight digits reads at once; the result is the one
    // of the general rule below.
    if (text.size() == 8) {
        int v[8];
        bool digits = true;
        for (int i = 0; i < 8 && digits; ++i) {
            v[i] = text[i].unicode() - u'0';
            digits = v[i] >= 0 && v[i] <= 9;
        }
        if (digits) {
            const int year = v[4] * 1000 + v[5] * 100 + v[6] * 10 + v[7];
            const QDate date(year, v[0] * 10 + v[1], v[2] * 10 + v[3]);
            return date.isValid() && year >= 100 ? date : kInterchangeBaseDate;
        }
    }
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

namespace {

// A part of an age code that reads without Val: two digits, or the word of
// an open end ("UN" below, "OV" above). -1 for anything else.
int agePart(QStringView part, QLatin1StringView open, int openValue)
{
    if (part == open)
        return openValue;
    if (part.size() == 2 && part[0].isDigit() && part[1].isDigit() && part[0].unicode() < 0x80
        && part[1].unicode() < 0x80)
        return (part[0].unicode() - '0') * 10 + (part[1].unicode() - '0');
    return -1;
}

} // namespace

int CheckAgeCode(QStringView text)
{
    // The common codes ("1112", "UN08", "13OV", "UNOV") read at once; the
    // result is the one of the general rule below.
    if (text.size() == 4) {
        const int lower = agePart(text.first(2), QLatin1StringView("UN"), 0);
        const int upper = agePart(text.last(2), QLatin1StringView("OV"), 99);
        if (lower >= 0 && upper >= 0) {
            if ((lower == 0 && text[0] != QLatin1Char('U')) || (upper == 0))
                return 0;
            return lower * 100 + upper;
        }
    }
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

namespace {

// Two or one ASCII digits; -1 for anything else.
int smallNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return -1;
    int value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

qint32 TimeField(QStringView text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); }))
        return 0;
    const QStringView t = TrimBlanks(text);
    if (t.isEmpty())
        return 0;
    // The forms a file writes ("59.10", "1:02.34", "12:05.00") read at once;
    // every other text goes through the general rule of typed times.
    const auto at = [&t](QLatin1Char c) -> qsizetype {
        const auto found = std::find(t.begin(), t.end(), c);
        return found == t.end() ? -1 : found - t.begin();
    };
    const qsizetype point = at(QLatin1Char('.'));
    if (point > 0 && point == t.size() - 3) {
        const int hundredths = smallNumber(t.sliced(point + 1));
        const qsizetype colon = at(QLatin1Char(':'));
        if (colon < 0) {
            const int seconds = smallNumber(t.first(point));
            if (seconds >= 0 && hundredths >= 0)
                return seconds * 100 + hundredths;
        } else if (colon > 0 && point - colon == 3) {
            const int minutes = smallNumber(t.first(colon));
            const int seconds = smallNumber(t.sliced(colon + 1, 2));
            if (minutes >= 0 && seconds >= 0 && hundredths >= 0)
                return minutes * 6000 + seconds * 100 + hundredths;
        }
    }
    QString timeText = text.toString();
    return TimeToHundredths(timeText);
}

bool SdifNameSplits(QStringView name)
{
    // The first ", " (found by hand: this runs on every swimmer line).
    qsizetype comma = -1;
    for (qsizetype i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == QLatin1Char(',') && name[i + 1] == QLatin1Char(' ')) {
            comma = i;
            break;
        }
    }
    if (comma > 0 && !TrimBlanks(name.sliced(comma + 2)).isEmpty())
        return true;
    return name.contains(QLatin1String("NO SWIMMER NAME"), Qt::CaseInsensitive);
}

} // namespace zt
