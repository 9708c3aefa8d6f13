/*
 * Fills the header dialog's fields from fixed columns of the first two lines, with `track`
 * switching the column ranges and the date reader together. Missing lines read as empty text, so
 * even an empty list gives a display. The meet field comes from a B1 second line and otherwise
 * carries a notice.
 */
#include "import/accounts/import_header.h"

#include "interchange/read/line_checks.h"
#include "platform/text/date_form.h"

namespace zt {

namespace {

QString columns(const QString &line, int first, int last)
{
    return line.mid(first - 1, last - first + 1);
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

QString dateText(const QDate &date)
{
    return FormatShortDate(date);
}

} // namespace

QDate TdxHeaderDate(QStringView field)
{
    // Only the digit pairs at offsets 0, 3 and 6 are checked before GetTdxDate sees the field; the
    // separators are not, so "03/15/24" and "03/15-24" both pass.
    if (field.size() < 8 || !allDigits(field.mid(0, 2)) || !allDigits(field.mid(3, 2)) || !allDigits(field.mid(6, 2)))
        return {};
    return GetTdxDate(field);
}

HeaderDisplay RosterHeaderDisplay(const QStringList &lines, bool track, const QString &chosenName)
{
    HeaderDisplay h;
    const QString a1 = lines.value(0);
    h.fileType = track ? QStringLiteral(".TDX") : QStringLiteral(".OB3");
    h.fileName = chosenName;
    auto date = [track](const QString &field) { return track ? TdxHeaderDate(field) : MmddyyyyDate(field); };
    h.createDate = date(track ? columns(a1, 63, 70) : columns(a1, 59, 66));
    const QString customer = (track ? columns(a1, 30, 54) : columns(a1, 76, 120)).trimmed();
    const QString tag = (track ? columns(a1, 55, 62) : columns(a1, 45, 58)).trimmed();
    h.maker = customer + QStringLiteral(" from ") + tag;
    h.purpose = columns(a1, 5, 29).trimmed();
    if (lines.size() == 1) {
        // A lone line leaves no second record to read, so the warning takes the meet's place. An
        // empty list goes to the last branch instead.
        h.meetName = QStringLiteral("File cannot be imported; carriage returns are missing");
    } else if (lines.value(1).startsWith(QLatin1String("B1"))) {
        const QString b1 = lines.at(1);
        const QString start = dateText(date(columns(b1, 93, 100)));
        const QString end = dateText(date(columns(b1, 101, 108)));
        h.meetName = columns(b1, 3, 47).trimmed() + QLatin1Char(' ') + start;
        // The formatted texts are compared, so a one-day meet shows its date once.
        if (end != start)
            h.meetName += QStringLiteral(" to ") + end;
    } else {
        h.meetName = QStringLiteral("(Not Applicable)");
    }
    return h;
}

} // namespace zt
