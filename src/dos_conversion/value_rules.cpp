/*
 * Turns raw DOS field values into the text, numbers, money, dates and codes of the new club
 * database. The basic readers accept null or invalid values and give a fixed fallback, so callers
 * need no test of their own. The other rules build on them or work on plain text, and none keeps
 * state between calls.
 */
#include "value_rules.h"

#include "platform/db/statement.h"
#include "platform/text/val.h"

#include <cmath>
#include <limits>

namespace zt::dos {

QString dosText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", and 12.0 gives
    // "12".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    return v.toString();
}

double dosNumber(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: return v.toDouble();
    default: return Val(v.toString());
    }
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// Values outside the range are held at its ends, so 3e9 gives 2147483647.
qint32 dosWholeNumber(const QVariant &v)
{
    const double n = std::nearbyint(dosNumber(v));
    // Only NaN differs from itself. It must be caught first, because it passes both range tests
    // and casting it to an integer is undefined.
    if (!(n == n))
        return 0;
    if (n >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (n <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(n);
}

Money dosMoney(const QVariant &v)
{
    const double n = dosNumber(v);
    return n == 0 ? Money() : Money::fromDouble(n);
}

// Zero and negative amounts both become an empty Money: -5 gives the same as 0.
Money dosPositiveMoney(const QVariant &v)
{
    const double n = dosNumber(v);
    return n > 0 ? Money::fromDouble(n) : Money();
}

QDate dosDate(const QVariant &v, const QDate &otherwise)
{
    if (v.isNull() || !v.isValid())
        return otherwise;
    // The staging tables hold dates as their stored text: read the digits
    // straight; what that read refuses takes the general parse below.
    if (v.typeId() == QMetaType::QString) {
        // The cast reads the QString in place, which is valid only because the type was checked
        // just above.
        const QDate stored = db::dateFromText(*static_cast<const QString *>(v.constData()));
        if (stored.isValid())
            return stored;
    }
    QDate d = v.toDate();
    // Ten characters hold an ISO date, so a time after it is cut off: "2001-05-07 00:00:00" is
    // read as "2001-05-07".
    if (!d.isValid())
        d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d : otherwise;
}

// The result is one character long even for null or empty input, which gives a space.
QString dosFirstChar(const QVariant &v)
{
    const QString s = dosText(v);
    return s.isEmpty() ? QStringLiteral(" ") : s.left(1);
}

// Only the first letter counts, after trimming and in either case: " yes" and "t" are true, while
// "1" and null are false.
bool dosFlag(const QVariant &v)
{
    const QString s = dosText(v).trimmed().toUpper();
    return s.startsWith(u'Y') || s.startsWith(u'T');
}

bool isBlankText(const QString &s)
{
    return s.trimmed().isEmpty();
}

namespace {

QString areaAndNumber(const QString &area, const QString &number)
{
    return isBlankText(area) ? number : area + QLatin1Char('-') + number;
}

// Puts " x" before an extension that starts with a digit and a plain space before others: "12"
// gives " x12", "ext 5" gives " ext 5". The blank test also guards at(0) against empty text.
QString extension(const QString &ext)
{
    if (isBlankText(ext))
        return {};
    const QChar first = ext.at(0);
    return (first >= u'0' && first <= u'9' ? QStringLiteral(" x") : QStringLiteral(" ")) + ext.trimmed();
}

} // namespace

ClubPhones ConvertPhones(const DosPhones &p, const QString &usaFlag)
{
    ClubPhones c;
    c.home = areaAndNumber(p.harea, p.hom_phon);
    c.office = areaAndNumber(p.barea, p.off_phon) + extension(p.off_ext);
    c.fax = areaAndNumber(p.area_2, p.off_phon2) + extension(p.off_ext2);
    // With flag "F" the f-fields take precedence, but each replaces its number only when not
    // blank, so the number built above remains as the fallback.
    if (usaFlag == QLatin1String("F")) {
        if (!isBlankText(p.fhom_phon))
            c.home = p.fhom_phon;
        const QString office = p.foff_phon + extension(p.off_ext);
        if (!isBlankText(office))
            c.office = office;
        const QString fax = p.f2off_phon + extension(p.off_ext2);
        if (!isBlankText(fax))
            c.fax = fax;
    }
    return c;
}

// The match is exact and in capitals: "S" gives "1" and "U". Empty or unknown text falls through
// to a space and "N".
RegistrationType RegistrationTypeFor(const QString &regType)
{
    // clang-format off
    if (regType == QLatin1String("U")) return {QStringLiteral("N"), QStringLiteral("U")};
    if (regType == QLatin1String("S")) return {QStringLiteral("1"), QStringLiteral("U")};
    if (regType == QLatin1String("T")) return {QStringLiteral("2"), QStringLiteral("U")};
    if (regType == QLatin1String("L")) return {QStringLiteral(" "), QStringLiteral("L")};
    if (regType == QLatin1String("M")) return {QStringLiteral(" "), QStringLiteral("M")};
    // clang-format on
    return {QStringLiteral(" "), QStringLiteral("N")};
}

// Turns up to two letters into a number by their place in the list: "QR" gives 2 and 3, so 23. A
// space, a missing letter or an unlisted one counts as 0, and the other digit then stands alone: "
// R" gives 3.
int EthnicChoiceFor(const QString &ethCity)
{
    static const QString codes = QStringLiteral("WQRSTUVW");
    auto digit = [&](int i) {
        if (i >= ethCity.size())
            return 0;
        const QChar c = ethCity.at(i).toUpper();
        if (c == u' ')
            return 0;
        return int(codes.indexOf(c) + 1);
    };
    const int first = digit(0), second = digit(1);
    if (second == 0)
        return first;
    if (first == 0)
        return second;
    return first * 10 + second;
}

// The letters are independent and may stand anywhere: "AC" sets blind and physical. Small letters
// are not matched.
Disabilities DisabilitiesFor(const QString &disAbil)
{
    Disabilities d;
    d.blind = disAbil.contains(u'A');
    d.deaf = disAbil.contains(u'B');
    d.physical = disAbil.contains(u'C');
    d.cognitive = disAbil.contains(u'D');
    return d;
}

QString CommentFor(const QVariant &comment1, const QVariant &comment2)
{
    // The space is added even if a part is blank, so two empty comments give a single space.
    return dosText(comment1).trimmed() + QLatin1Char(' ') + dosText(comment2).trimmed();
}

// Tries 26 letters, G first, before the last two digits of the number: 7 gives G07, then A07 if
// that is taken. Gives empty text when all are taken. The set is not changed, so the caller must
// add the new code before asking again.
QString NewGroupCode(int number, const QSet<QString> &taken)
{
    static const QString letters = QStringLiteral("GABCDEFHIJKLMNOPQRSTUVWXYZ");
    const QString digits = (QStringLiteral("00") + QString::number(number)).right(2);
    for (QChar letter : letters) {
        const QString code = letter + digits;
        if (!taken.contains(code))
            return code;
    }
    return {};
}

} // namespace zt::dos
