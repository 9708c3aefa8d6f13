/*
 * Composes the texts shown for an interchange file by cutting fixed columns, counted from 1, out
 * of its first two lines. One road fills a structure for DX2 and SDIF files, the other returns
 * finished sentences for OB3 files. Both read the meet from the second line only when it starts
 * with "B1", and both accept an empty line array, whose missing first line then reads as blank
 * fields.
 */
#include "interchange/read/header_display.h"

#include "interchange/read/field_kinds.h"
#include "platform/text/date_form.h"

namespace zt {

namespace {

QString trimmed(const QString &line, int first, int width)
{
    return TrimBlanks(columns(line, first, width)).toString();
}

QString dateText(const QDate &date)
{
    return FormatShortDate(date);
}

// "name start" or "name start to end" when the two dates differ.
QString meetText(const QString &name, const QDate &start, const QDate &end)
{
    // All invalid dates compare equal, so two unreadable dates give the single-date form without "
    // to ".
    QString text = name + QLatin1Char(' ') + dateText(start);
    if (end != start)
        text += QStringLiteral(" to ") + dateText(end);
    return text;
}

} // namespace

QDate MmddyyyyDate(QStringView field)
{
    // "07042024" gives year 2024 from offset 4, month 7 and day 4. A short or non-numeric field
    // fails one of the conversions, and a day the calendar lacks, such as 02302024, makes QDate
    // itself invalid.
    bool okYear = false, okMonth = false, okDay = false;
    const int year = field.mid(4, 4).toInt(&okYear);
    const int month = field.left(2).toInt(&okMonth);
    const int day = field.mid(2, 2).toInt(&okDay);
    return okYear && okMonth && okDay ? QDate(year, month, day) : QDate();
}

HeaderDisplay DxHeaderDisplay(const QStringList &lines, const QString &fileType, const QString &chosenName,
                              const QDate &today)
{
    HeaderDisplay h;
    h.fileType = fileType;
    h.fileName = chosenName;
    const QString a0 = lines.value(0);
    h.createDate = MmddyyyyDate(columns(a0, 106, 8));
    // The comparison is case-sensitive, and any type other than ".SD3" takes the DX2 columns.
    if (fileType == QLatin1String(".SD3")) {
        h.maker = trimmed(a0, 74, 20) + QLatin1Char(' ') + trimmed(a0, 44, 20) + QLatin1Char(' ') + trimmed(a0, 64, 10);
        h.purpose = QStringLiteral("Meet Entries");
    } else {
        h.maker = trimmed(a0, 74, 20) + QStringLiteral(" from ") + columns(a0, 150, 2).toString();
        h.purpose = trimmed(a0, 14, 30);
    }
    // Must come before the B1 test, which indexes the second line.
    if (lines.size() < 2) {
        h.meetName = QStringLiteral("File cannot be imported; carriage returns are missing");
    } else if (!lines[1].startsWith(QLatin1String("B1"))) {
        h.meetName = QStringLiteral("(Not Applicable)");
    } else {
        const QString &b1 = lines[1];
        // Only a blank field becomes `today`; a filled but unreadable one stays invalid. With both
        // fields blank, start and end are equal and one date is shown.
        auto dateOr = [&](int first) {
            const QStringView f = columns(b1, first, 8);
            return TrimBlanks(f).isEmpty() ? today : MmddyyyyDate(f);
        };
        h.meetName = meetText(trimmed(b1, 12, 30), dateOr(122), dateOr(130));
    }
    return h;
}

QStringList Ob3HeaderLines(const QStringList &lines, const QString &chosenName)
{
    Q_UNUSED(chosenName);
    const QString a1 = lines.value(0);
    QString meet = QStringLiteral("(Not Applicable)");
    if (lines.size() > 1 && lines[1].startsWith(QLatin1String("B1"))) {
        const QString &b1 = lines[1];
        meet = meetText(trimmed(b1, 3, 45), MmddyyyyDate(columns(b1, 93, 8)), MmddyyyyDate(columns(b1, 101, 8)));
    }
    return {QStringLiteral("File purpose : ") + trimmed(a1, 5, 25),
            QStringLiteral("by Ombrel customer : ") + trimmed(a1, 76, 45) + QStringLiteral(" from ")
                + trimmed(a1, 45, 14),
            QStringLiteral("File created on ") + dateText(MmddyyyyDate(columns(a1, 59, 8))),
            QStringLiteral("File meet name : ") + meet};
}

} // namespace zt
