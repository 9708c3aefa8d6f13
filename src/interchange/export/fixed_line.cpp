/*
 * Builds the fixed-width lines of the export formats, one Windows-1252 byte per column, and the
 * pieces of text that go into them. Fields are laid over a line by column numbers counted from 1,
 * and a character with no byte in the code page becomes a blank, so a strange character cannot
 * shift the columns after it. The other functions turn dates, times, amounts, names and flags into
 * texts ready for such a field.
 */
#include "interchange/export/fixed_line.h"

#include "core/ethnicity_codes.h"
#include "core/money_text.h"
#include "interchange/read/line_checks.h"
#include "platform/text/cp1252.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zt::exp {

QChar LineChar(QChar c)
{
    const char16_t u = c.unicode();
    // U+0080 to U+009F are control characters in Unicode although the code page uses most of those
    // bytes for others, so they become blanks as well.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
        return QLatin1Char(' ');
    if (u <= 0xFF)
        return c;
    // Above Latin-1 the code page holds only its 27 extra characters (the euro
    // sign, typographic quotes and dashes, ...); anything else, surrogate
    // halves included, has no byte there.
    if (c.isSurrogate() || encodeCp1252(QStringView(&c, 1)) == "?")
        return QLatin1Char(' ');
    return c;
}

namespace {

// The byte a line carries for `c`: LineChar's character in Windows-1252.
char lineByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
        return ' ';
    if (u <= 0xFF)
        return char(u);
    const QChar kept = LineChar(c);
    return kept == QLatin1Char(' ') ? ' ' : encodeCp1252(QStringView(&kept, 1)).at(0);
}

} // namespace

// Writes at most width bytes and stops at the line's end: on a line of 160, a field of 10 at
// column 155 gets 6. A shorter value leaves the rest of the field as it was. first has to be 1 or
// more.
void FixedLine::put(int first, int width, QStringView value)
{
    const int at = first - 1;
    const int room = std::min<int>(width, int(m_bytes.size()) - at);
    const int n = std::min<int>(room, int(value.size()));
    if (n <= 0)
        return;
    char *to = m_bytes.data() + at;
    for (int i = 0; i < n; ++i)
        to[i] = lineByte(value[i]);
}

void FixedLine::putRight(int first, int width, QStringView value)
{
    // A value too long loses its left end: 1234567 in 4 columns becomes 4567. A short one ends in
    // the last column: 42 in 6 columns from 10 starts at 14.
    if (value.size() >= width)
        put(first, width, value.right(width));
    else
        put(first + width - int(value.size()), int(value.size()), value);
}

void FixedLine::putOb3Check()
{
    PutOb3CheckSum(m_bytes);
}

void FixedLine::putTdxCheck()
{
    PutTdxCheckSum(m_bytes);
}

QString FixedLine::text() const
{
    return decodeCp1252(m_bytes);
}

void FixedLine::clear()
{
    m_bytes.fill(' ');
}

bool FixedLine::blankUpTo(int last) const
{
    // Compared with blanks as wide as the widest line, a block at a time.
    static const QByteArray blanks(256, ' ');
    // last counts from 1 and is included; beyond the line it is cut to the line's length, and 0
    // gives true.
    const qsizetype n = std::min<qsizetype>(last, m_bytes.size());
    const char *c = m_bytes.constData();
    for (qsizetype at = 0; at < n; at += blanks.size()) {
        const qsizetype block = std::min<qsizetype>(blanks.size(), n - at);
        if (std::memcmp(c + at, blanks.constData(), size_t(block)) != 0)
            return false;
    }
    return true;
}

QString LineBreaksToBlanks(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return out;
}

QString LineBreaksToBars(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("|"));
    return out;
}

QString JoinLines(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            out += QLatin1Char(' ');
            ++i; // the character after the CR goes with it
        } else {
            out += text[i];
        }
    }
    return out;
}

QString Piece(const QString &text, int from, int to)
{
    // from and to count from 1 and are both included, and a short text is filled up: ABCDE from 4
    // to 7 gives DE and two blanks.
    QString out = text.mid(from - 1, to - from + 1);
    return out.leftJustified(to - from + 1, QLatin1Char(' '));
}

QString Mmddyyyy(const QDate &date)
{
    if (!date.isValid())
        return QString();
    int year, month, day;
    date.getDate(&year, &month, &day);
    // The digits below hold just four places for the year. 7 March 2009 gives 03072009.
    if (year < 1 || year > 9999)
        return date.toString(QStringLiteral("MMddyyyy"));
    // By hand: a roster writes several dates a line.
    const int parts[] = {month / 10,  month % 10,      day / 10,       day % 10,
                         year / 1000, year / 100 % 10, year / 10 % 10, year % 10};
    QString text(8, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        text[i] = QLatin1Char(char('0' + parts[i]));
    return text;
}

QString EscrowText(Money amount)
{
    // Whole cents (nearly every amount) written at once: the roster writes
    // one for every athlete.
    const qint64 raw = amount.raw();
    if (raw % 100 == 0) {
        // raw counts ten-thousandths: 125000 is 12.50. The sign is set apart, as -0.50 has a whole
        // part of 0 that could not show it, and the negation is done unsigned so that the lowest
        // qint64 does not overflow.
        const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
        const quint64 cents = magnitude / 100;
        char digits[32];
        const int n =
            std::snprintf(digits, sizeof digits, "%s%llu.%02llu", raw < 0 ? "-" : "",
                          static_cast<unsigned long long>(cents / 100), static_cast<unsigned long long>(cents % 100));
        return QString::fromLatin1(digits, n);
    }
    const QString text = PlainAmountText(amount);
    return text + DecimalPadding(text);
}

namespace {

int hour12(int hour)
{
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

QString ampm(int hour)
{
    return hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
}

QString clock12(const QTime &time)
{
    return QString::number(hour12(time.hour())).rightJustified(2, QLatin1Char(' ')) + QLatin1Char(':')
        + QString::number(time.minute()).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString Ob3TimeText(const QTime &time)
{
    return QLatin1Char(' ') + clock12(time) + QLatin1Char(' ') + ampm(time.hour());
}

QString TdxTimeText(const QTime &time)
{
    return clock12(time) + QLatin1Char(' ') + ampm(time.hour());
}

QString FormatRegName(QStringView first, QStringView last, QStringView initial)
{
    // Built in one piece: the batch writes a name for every athlete.
    QString name;
    name.reserve(last.size() + 2 + first.size() + 1 + initial.size());
    name.append(last).append(u", ").append(first);
    // The result is at most 28 characters with an initial of one letter: without an initial the
    // name may take them all, with one it is cut to 26 to leave room for a blank and the letter.
    if (initial.isEmpty())
        return name.left(28);
    if (name.size() > 26)
        name.truncate(26);
    return name.append(QLatin1Char(' ')).append(initial);
}

QString PackRegistrationFlags(int ethnicChoice, bool blind, bool deaf, bool physical, bool cognitive)
{
    // Made in place: a copy of a literal would be copied again at the first change.
    QString flags(15, QLatin1Char('F'));
    flags[0] = QLatin1Char('X');
    flags[1] = QLatin1Char(' ');
    if (ethnicChoice != 0 && !ethnicity::BoxesOfChoice(ethnicChoice).empty()) {
        const QString letters = ethnicity::TextOfChoice(ethnicChoice);
        flags.replace(0, letters.size(), letters);
    }
    // The four marks take the last places, 11 to 14 counted from 0, and are set after the letters.
    // Blind alone, with no ethnic choice, gives X, a blank, nine F, T and three F.
    const bool marks[] = {blind, deaf, physical, cognitive};
    for (int i = 0; i < 4; ++i)
        flags[11 + i] = marks[i] ? QLatin1Char('T') : QLatin1Char('F');
    return flags;
}

} // namespace zt::exp
