#include "interchange/read/line_checks.h"

#include "interchange/read/field_kinds.h"
#include "platform/text/cp1252.h"
#include "platform/text/val.h"

#include <array>

namespace zt {

namespace {

// The constants of every check value, in one place. They are frozen by the
// golden lines of the tests: changing one makes every file written before
// unreadable.
struct WeightedSum
{
    int oddWeight;  // weight of the columns 1, 3, 5, ...
    int evenWeight; // weight of the columns 2, 4, 6, ...
    int offset;     // added to the total before the division
    int divisor;
    int addend;      // added to the quotient
    bool sixteenBit; // the total is held in 16 bits (overflow is an error)
};

constexpr WeightedSum kOb3{1, 2, 0, 7, 11, true};
constexpr WeightedSum kOb3Older[3] = {
    {1, 1, 0, 3, 10, true},
    {2, 1, 0, 5, 13, true},
    {1, 3, 0, 11, 17, true},
};
constexpr WeightedSum kTdx{1, 1, 7, 3, 13, true};
constexpr WeightedSum kDx2{1, 2, 0, 9, 17, false};

constexpr char16_t kForeignSeed[] = u"~*~";

// The byte of a character in the file's code page.
int codeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    const QByteArray byte = encodeCp1252(QStringView(&c, 1));
    return byte.isEmpty() ? '?' : quint8(byte[0]);
}

// The two characters of the check value: the units digit of the reduced
// total, then its tens digit (every addend makes it at least 10).
std::array<QChar, 2> checkDigits(QStringView covered, const WeightedSum &k)
{
    // The columns' codes summed by their weights. The total only grows, so
    // it overflowed the 16-bit range on the way exactly when it ends beyond it.
    // A line of characters that are their own codes (nearly every line)
    // is summed in one plain pass; any other goes character by character.
    qint64 odd = 0, even = 0;
    const QChar *c = covered.data();
    const qsizetype n = covered.size();
    auto ownCode = [](char16_t u) { return (u <= 0xFF) & (char16_t(u - 0x80) >= 0x20); };
    bool own = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        own &= ownCode(u);
        if (i % 2 == 0)
            odd += u;
        else
            even += u;
    }
    if (!own) {
        odd = even = 0;
        for (qsizetype i = 0; i < n; ++i)
            (i % 2 == 0 ? odd : even) += codeOf(c[i]);
    }
    const qint64 total = k.offset + odd * k.oddWeight + even * k.evenWeight;
    if (k.sixteenBit && total > 32767)
        throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
    const qint64 reduced = total / k.divisor + k.addend;
    return {QChar(char16_t(u'0' + reduced % 10)), QChar(char16_t(u'0' + (reduced / 10) % 10))};
}

// The same over bytes that are the characters' codes.
std::array<char, 2> checkDigits(QByteArrayView covered, const WeightedSum &k)
{
    qint64 odd = 0, even = 0;
    const auto *c = reinterpret_cast<const unsigned char *>(covered.data());
    const qsizetype n = covered.size();
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        odd += c[i];
        even += c[i + 1];
    }
    if (n % 2 == 1)
        odd += c[n - 1];
    const qint64 total = k.offset + odd * k.oddWeight + even * k.evenWeight;
    if (k.sixteenBit && total > 32767)
        throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
    const qint64 reduced = total / k.divisor + k.addend;
    return {char('0' + reduced % 10), char('0' + (reduced / 10) % 10)};
}

QString checkValue(QStringView covered, const WeightedSum &k)
{
    const std::array<QChar, 2> d = checkDigits(covered, k);
    return QString(d.data(), 2);
}

bool hasCheckValue(QStringView stored, QStringView covered, const WeightedSum &k)
{
    const std::array<QChar, 2> d = checkDigits(covered, k);
    return stored.size() == 2 && stored[0] == d[0] && stored[1] == d[1];
}

QStringView ob3Covered(QStringView line)
{
    if (line.size() < 128)
        throw NumberedError(5, QStringLiteral("Invalid procedure call or argument"));
    return line.left(128);
}

int numberPart(QStringView text)
{
    if (TrimBlanks(text).isEmpty())
        throw NumberedError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    for (QChar c : TrimBlanks(text))
        if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-'))
            throw NumberedError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    return WholeNumber(text);
}

} // namespace

QString GetOb3CheckSum(QStringView line)
{
    return checkValue(ob3Covered(line), kOb3);
}

bool HasOb3CheckSum(QStringView line)
{
    return hasCheckValue(columns(line, 129, 2), ob3Covered(line), kOb3);
}

bool HasOb3CheckSumAlt(int which, QStringView line)
{
    if (which < 1 || which > 3)
        throw NumberedError(5, QStringLiteral("Invalid procedure call or argument"));
    return hasCheckValue(columns(line, 129, 2), ob3Covered(line), kOb3Older[which - 1]);
}

bool HasTdxCheckSum(QStringView line)
{
    return hasCheckValue(columns(line, 119, 2), line.left(116), kTdx);
}

bool HasDx2CheckSum(QStringView line)
{
    return hasCheckValue(columns(line, 159, 2), line.left(156), kDx2);
}

void PutOb3CheckSum(QString &line)
{
    const std::array<QChar, 2> d = checkDigits(ob3Covered(line), kOb3);
    line[128] = d[0];
    line[129] = d[1];
}

void PutTdxCheckSum(QString &line)
{
    const std::array<QChar, 2> d =
        line.size() >= 116 ? checkDigits(QStringView(line).left(116), kTdx) : checkDigits(FixedText(line, 116), kTdx);
    line[118] = d[0];
    line[119] = d[1];
}

void PutOb3CheckSum(QByteArray &line)
{
    if (line.size() < 130)
        throw NumberedError(5, QStringLiteral("Invalid procedure call or argument"));
    const std::array<char, 2> d = checkDigits(QByteArrayView(line.constData(), 128), kOb3);
    line[128] = d[0];
    line[129] = d[1];
}

void PutTdxCheckSum(QByteArray &line)
{
    if (line.size() < 120)
        line.append(120 - line.size(), ' ');
    const std::array<char, 2> d = checkDigits(QByteArrayView(line.constData(), 116), kTdx);
    line[118] = d[0];
    line[119] = d[1];
}

QString GetOb3CheckSumAlt(int which, QStringView line)
{
    if (which < 1 || which > 3)
        throw NumberedError(5, QStringLiteral("Invalid procedure call or argument"));
    return checkValue(ob3Covered(line), kOb3Older[which - 1]);
}

QString GetTdxLineCheckSum(QStringView line)
{
    return GetTdxCheckSum(FixedText(line, 116));
}

QString GetTdxCheckSum(QStringView text)
{
    return checkValue(text, kTdx);
}

QString GetDx2CheckSum(QStringView text)
{
    return checkValue(text, kDx2);
}

QStringView foreignSeedPattern()
{
    return QStringView(kForeignSeed);
}

QDate GetTdxDate(QStringView text)
{
    int year = 1900 + int(Val(columns(text, 7, 2)));
    if (columns(text, 6, 1) == QLatin1String("-"))
        year += 100;
    const int month = numberPart(columns(text, 1, 2));
    const int day = numberPart(columns(text, 4, 2));
    // A month or a day that the calendar does not have (13/45, 02/30) is no
    // date: carrying it into a neighbouring month would store another day
    // as the athlete's birth date.
    return QDate(year, month, day);
}

QString TdxDateText(const QDate &date)
{
    return QStringLiteral("%1/%2%3%4")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year() >= 2000 ? QLatin1Char('-') : QLatin1Char('/'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace zt
