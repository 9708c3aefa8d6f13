#pragma once
// The field kinds of the interchange records: how a column range of a line
// becomes a value. They copy the number rules of the runtime that wrote the
// peer programs (Val, then rounding half to even, 16- or 32-bit ranges), so
// a file reads the same on every computer, whatever its locale.
//
// A conversion that the runtime would refuse (a number outside the range of
// its type, a month that is not a number) throws NumberedError with the
// runtime's number: 6 overflow, 13 type mismatch. The record loaders hand
// these to their error policy.
#include "core/error_reporter.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <algorithm>

namespace zt {

inline constexpr int kErrOverflow = 6;
inline constexpr int kErrTypeMismatch = 13;

// 1 January 1900: stands for a date field that is present but unreadable.
inline const QDate kInterchangeBaseDate{1900, 1, 1};
// The blank-date value before the first certification pass (the zero date)
// and during and after it.
inline const QDate kZeroDate{1899, 12, 30};
inline const QDate kCertifiedEmptyDate{1800, 1, 1};

// Columns first..first+width-1 (counted from 1) of `line`; the part past the
// end of the line is simply missing, so a short line gives a short or empty
// text.
inline QStringView columns(QStringView line, int first, int width)
{
    const qsizetype start = first - 1;
    if (start < 0 || start >= line.size() || width <= 0)
        return {};
    return QStringView(line.data() + start, std::min<qsizetype>(width, line.size() - start));
}

// Val of a field: the common field of blanks and digits reads at once, any
// other text as Val reads it.
double FieldVal(QStringView text);

// `text` left-aligned in exactly n characters: blanks added or cut.
QString FixedText(QStringView text, int n);

// Trimmed of blanks at both ends (only blanks, as the runtime's Trim).
inline QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return QStringView(text.data() + begin, end - begin);
}

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// Val of the text, rounded half to even, as a 16-bit number; throws
// NumberedError(6) outside -32,768..32,767. "  9" gives 9, "12A" 12,
// "9E9" overflows.
qint16 WholeNumber(QStringView text);

// The same, as a 32-bit number.
qint32 LongNumber(QStringView text);

// Val of the text times 100, rounded half to even, 32-bit: a count of
// seconds held in hundredths.
qint32 SecondsTimes100(QStringView text);

// Val of the text unrounded, as plain decimal text with "." ("0" for a
// blank field), then FixedText(n).
QString NumberText(QStringView text, int n);

// A date field of 8 characters mmddyyyy: the date when valid; `emptyDate`
// when the field is blank; kInterchangeBaseDate for any other text. The
// parts are read as digits only, whatever the computer's date order.
QDate SdifDateValue(QStringView text, const QDate &emptyDate);

// The field mmddyyyy written as month/day/year in the given order (0 month
// first, 1 day first, 2 year first); empty for any other order.
QString SdifDateToLocal(QStringView text, int dateOrder);

// An age-range code "1112", "UN08", "13OV", "UNOV" as lower x 100 + upper
// (1112, 8, 1399, 99); 0 when the code holds a blank or a part reads as 0.
int CheckAgeCode(QStringView text);

// Splits a swimmer name "Last, First I". Returns false when the name has no
// ", " after its first character or no first name; a name containing
// "NO SWIMMER NAME" (any case) is accepted and leaves the outputs alone.
// `initial` keeps what the caller passed when the first name holds a blank
// that is not followed by a single letter at its end.
bool SplitSdifName(const QString &name, QString &first, QString &last, QString &initial);

// Whether SplitSdifName accepts the name, without taking it apart.
bool SdifNameSplits(QStringView name);

// A swim time text in hundredths ("1:02.50" 6250, "59.1" 5910); a text
// without digits ("NT", "DQ", blank) gives 0.
qint32 TimeField(QStringView text);

} // namespace zt
