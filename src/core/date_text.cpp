#include "core/date_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace zt {

namespace {

// The format with its quoted literal parts blanked out, so that letters in
// them are not taken for fields.
QString fieldsOnly(const QString &format)
{
    QString out = format;
    bool quoted = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) == QLatin1Char('\'')) {
            quoted = !quoted;
            out[i] = QLatin1Char(' ');
        } else if (quoted) {
            out[i] = QLatin1Char(' ');
        }
    }
    return out;
}

QString twoDigitYearFormat(const QString &fourDigitFormat)
{
    QString format = fourDigitFormat;
    return format.replace(QLatin1String("yyyy"), QLatin1String("yy"));
}

} // namespace

int GetDateOrder(const QLocale &locale)
{
    const QString format = fieldsOnly(locale.dateFormat(QLocale::ShortFormat));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    if (y >= 0 && (m < 0 || y < m) && (d < 0 || y < d))
        return 2;
    if (d >= 0 && m >= 0 && d < m)
        return 1;
    return 0;
}

QString FormatSqlDate(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString ShortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1String("yyyy")))
        return format;
    static const QRegularExpression shortYear(QStringLiteral("y+"));
    return format.replace(shortYear, QStringLiteral("yyyy"));
}

QString FormatShortDate(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    return locale.toString(date, ShortDateFormat(locale));
}

int LongestDateTextLength(const QLocale &locale)
{
    qsizetype longest = 10;
    for (int month = 1; month <= 12; ++month)
        longest = std::max(longest, FormatShortDate(QDate(2000, month, 28), locale).size());
    return int(longest);
}

QDate DateFromText(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // ISO, as dates are stored: "YYYY-MM-DD", possibly with a time after it.
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]\\d{2}:\\d{2}(?::\\d{2})?)?$"));
    const QRegularExpressionMatch match = iso.match(trimmed);
    if (match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());

    const QString longFormat = ShortDateFormat(locale);
    const QDate full = locale.toDate(trimmed, longFormat);
    if (full.isValid())
        return full;
    QDate twoDigit = locale.toDate(trimmed, twoDigitYearFormat(longFormat));
    if (twoDigit.isValid() && twoDigit.year() < 1930)
        twoDigit = twoDigit.addYears(100);
    return twoDigit;
}

QDate DateFromValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    case QMetaType::QString: return DateFromText(value.toString());
    default: return {};
    }
}

int AgeOnDate(const QVariant &birthDate, const QVariant &onDate)
{
    const QDate b = DateFromValue(birthDate);
    const QDate d = DateFromValue(onDate);
    if (!b.isValid() || !d.isValid())
        return 0;
    int age = d.year() - b.year();
    if (d.month() < b.month() || (d.month() == b.month() && d.day() < b.day()))
        --age;
    return age;
}

} // namespace zt
