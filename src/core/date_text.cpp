/*
 * Converts stored or bound values to QDate, writes a date in a fixed form, and computes ages. The
 * AgeOnDate overloads form a chain from values to dates to plain numbers, and only the last one
 * calculates; missing dates are caught before it.
 */
#include "core/date_text.h"

#include "platform/db/statement.h"

namespace zt {

// An invalid date gives "00/00/0000", because QDate reports 0 for its parts.
QString FormatSqlDate(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate DateFromValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    case QMetaType::QString: {
        // A date as stored ("YYYY-MM-DD", or with " HH:MM:SS") is read
        // straight from its digits; the general reading runs a pattern over
        // the text, and takes whatever the digits do not read.
        const QString &text = *static_cast<const QString *>(value.constData());
        const qsizetype n = text.size();
        if (n == 10
            || (n == 19 && (text[10] == QLatin1Char(' ') || text[10] == QLatin1Char('T'))
                && text[13] == QLatin1Char(':') && text[16] == QLatin1Char(':'))) {
            // Text of the right shape that is still no valid date falls through to the general
            // reading.
            if (const QDate date = db::dateFromText(text); date.isValid())
                return date;
        }
        return DateFromText(text);
    }
    default: return {};
    }
}

int AgeOnDate(const QVariant &birthDate, const QVariant &onDate)
{
    return AgeOnDate(DateFromValue(birthDate), DateFromValue(onDate));
}

int AgeOnDate(const QDate &b, const QDate &d)
{
    if (!b.isValid() || !d.isValid())
        return 0;
    int by = 0, bm = 0, bd = 0, y = 0, m = 0, day = 0;
    b.getDate(&by, &bm, &bd);
    d.getDate(&y, &m, &day);
    return AgeOnDate(by, bm, bd, y, m, day);
}

int AgeOnDate(int birthYear, int birthMonth, int birthDay, int onYear, int onMonth, int onDay)
{
    int age = onYear - birthYear;
    // Born 10 June 2010, the age on 9 June 2020 is 10 less 1, and on 10 June it is 10.
    if (onMonth < birthMonth || (onMonth == birthMonth && onDay < birthDay))
        --age;
    return age;
}

} // namespace zt
