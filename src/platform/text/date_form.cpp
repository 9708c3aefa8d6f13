/*
 * Works out the order of day, month and year from a locale's short date format, writes dates in
 * that format with a four-digit year, and reads them back from text. Reading goes from strict to
 * loose: DateFromTyping first asks DateFromText, which tries ISO and then the locale's form, and
 * splits the text into numbers only when that fails. Text that cannot be read gives an invalid
 * QDate.
 */
#include "platform/text/date_form.h"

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
    // Blanks replace the quotes and their contents one for one, so positions still match the
    // format: "d 'de' M" keeps its M at index 7.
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
    // A missing field has index -1 and needs its own test. "dd.MM.yy" gives d 0, M 3 and y 6, so
    // the result is 1; whatever is neither year first nor day before month counts as month first.
    if (y >= 0 && (m < 0 || y < m) && (d < 0 || y < d))
        return 2;
    if (d >= 0 && m >= 0 && d < m)
        return 1;
    return 0;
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
    // Ten characters, as in "05/14/2010", are the least returned. Day 28 exists in every month and
    // has two digits.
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
    // Text in ISO shape is settled here: "2023-02-30" gives an invalid date and is not tried in
    // the locale's form.
    if (match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());

    const QString longFormat = ShortDateFormat(locale);
    const QDate full = locale.toDate(trimmed, longFormat);
    if (full.isValid())
        return full;
    // Qt puts two-digit years in the 1900s: "10" is read as 1910 and moved to 2010, while "45"
    // stays 1945.
    QDate twoDigit = locale.toDate(trimmed, twoDigitYearFormat(longFormat));
    if (twoDigit.isValid() && twoDigit.year() < 1930)
        twoDigit = twoDigit.addYears(100);
    return twoDigit;
}

int TypedDateOrder(const QLocale &locale)
{
    // This also finds "MMMM"; quoted text is blanked first so that it cannot match.
    if (fieldsOnly(locale.dateFormat(QLocale::ShortFormat)).contains(QLatin1String("MMM")))
        return 0;
    return GetDateOrder(locale);
}

QDate DateFromTyping(const QString &text, const QLocale &locale)
{
    const QDate read = DateFromText(text, locale);
    if (read.isValid())
        return read;

    // Numbers only: with separators of any kind between them, or none.
    const QString trimmed = text.trimmed();
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,4})[^\\w]+(\\d{1,4})[^\\w]+(\\d{1,4})$"));
    static const QRegularExpression run(QStringLiteral("^\\d{6}$|^\\d{8}$"));
    QStringList parts;
    const int order = TypedDateOrder(locale);
    if (const QRegularExpressionMatch m = separated.match(trimmed); m.hasMatch()) {
        parts = {m.captured(1), m.captured(2), m.captured(3)};
    } else if (run.match(trimmed).hasMatch()) {
        // Day and month take two digits each and the year the rest: 8 digits leave 4, 6 leave 2.
        // With the month first, "051410" splits into 05, 14 and 10.
        const qsizetype yearLength = trimmed.size() - 4;
        if (order == 2)
            parts = {trimmed.left(yearLength), trimmed.mid(yearLength, 2), trimmed.right(2)};
        else
            parts = {trimmed.left(2), trimmed.mid(2, 2), trimmed.right(yearLength)};
    } else {
        return {};
    }

    QString year, month, day;
    if (parts[0].size() == 4 || order == 2) {
        year = parts[0];
        month = parts[1];
        day = parts[2];
    } else {
        // Order 0 reads "3/4/2010" as 4 March, order 1 as 3 April.
        year = parts[2];
        month = parts[order == 0 ? 0 : 1];
        day = parts[order == 0 ? 1 : 0];
    }
    // The pattern allows each number up to four digits, so lengths are checked here: "5/14/010" is
    // refused for its three-digit year.
    if (month.size() > 2 || day.size() > 2 || (year.size() != 4 && year.size() != 2))
        return {};
    int y = year.toInt();
    // The same split as in DateFromText: 29 becomes 2029, 30 becomes 1930.
    if (year.size() == 2)
        y += y < 30 ? 2000 : 1900;
    return QDate(y, month.toInt(), day.toInt());
}

} // namespace zt
