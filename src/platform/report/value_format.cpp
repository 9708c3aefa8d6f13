/*
 * Turns the variants of report data into printed text, amounts, truth values and a sort order. The
 * functions that take a variant look at its stored type first and fall back to its text. Null and
 * invalid values are settled before that: they give no amount, empty text, false, and the first
 * place in sorting. Dates follow the default QLocale at the time of the call.
 */
#include "platform/report/value_format.h"

#include "platform/report/report_data.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace zt::report {

std::optional<Money> moneyOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short: return Money::fromUnits(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return Money::fromDouble(v.toDouble());
    default: break;
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Money::fromDouble(d);
}

QString formatMoney(Money m, MoneyStyle style)
{
    // Tested on the uncut amount, so a raw value of 50 still prints "0.00" and not a blank.
    if (style == MoneyStyle::BlankZero && m.isZero())
        return {};
    // The raw value counts ten-thousandths of a unit: 123456 gives 1234 cents and prints "12.34".
    const qint64 raw = m.raw();
    const qint64 mag = raw < 0 ? -raw : raw;
    const qint64 cents = mag / 100; // further decimals cut
    const QString digits = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    // An amount cut down to no cents carries no sign: raw -50 prints "0.00", not "-0.00".
    if (raw >= 0 || cents == 0)
        return digits;
    switch (style) {
    case MoneyStyle::CR: return digits + QStringLiteral(" CR");
    case MoneyStyle::Parens: return QStringLiteral("(") + digits + QStringLiteral(")");
    default: return QStringLiteral("-") + digits;
    }
}

namespace {

std::optional<QDate> dateOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    if (s.size() < 10)
        return std::nullopt;
    // Ten characters hold the whole date, so a time stored after it is ignored.
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The program's one date form, as every window shows dates: the locale's
// short date with every year field widened to four digits.
QString shortDateFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (f.contains(QLatin1String("yyyy")))
        return f;
    // A run of y is replaced as a whole, so "dd.MM.yy" becomes "dd.MM.yyyy".
    static const QRegularExpression anyYear(QStringLiteral("y+"));
    return f.replace(anyYear, QStringLiteral("yyyy"));
}

} // namespace

QString formatDate(const QVariant &v)
{
    const auto d = dateOf(v);
    return d ? QLocale().toString(*d, shortDateFormat()) : QString();
}

QString formatPlain(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // The id of Money is not a compile-time constant, so it cannot be a case of the switch below.
    if (v.metaType() == QMetaType::fromType<Money>())
        return formatMoney(v.value<Money>());
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
    case QMetaType::QDateTime: return formatDate(v);
    default: return v.toString();
    }
}

bool truthOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Short: return v.toDouble() != 0;
    default: break;
    }
    // An amount holds when it is not zero (an escrow to pay, a balance).
    if (v.metaType() == QMetaType::fromType<Money>())
        return !v.value<Money>().isZero();
    // Text holds only by these words and numbers: the text "2" is false although the integer 2 is
    // true.
    const QString s = v.toString().trimmed();
    return s.compare("true", Qt::CaseInsensitive) == 0 || s.compare("yes", Qt::CaseInsensitive) == 0
        || s.compare("y", Qt::CaseInsensitive) == 0 || s == "1" || s == "-1";
}

// Callers should use only the sign of the result, since the text comparison at the end may return
// numbers other than -1, 0 and 1.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool aMoney = a.metaType() == QMetaType::fromType<Money>();
    const bool bMoney = b.metaType() == QMetaType::fromType<Money>();
    // One Money is enough to compare both sides as amounts, so a Money of 5 equals the text
    // "5.00". If the other side holds no amount, the rules further down decide.
    if (aMoney || bMoney) {
        const auto ma = moneyOf(a), mb = moneyOf(b);
        if (ma && mb)
            return *ma < *mb ? -1 : (*mb < *ma ? 1 : 0);
    }
    const int at = a.metaType().id(), bt = b.metaType().id();
    auto numeric = [](int t) {
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Short
            || t == QMetaType::UInt || t == QMetaType::Bool;
    };
    // Booleans count as 0 and 1 here, so false sorts before true.
    if (numeric(at) && numeric(bt)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // The time of day takes part: a plain date stands for the start of its day and sorts before a
    // later time on that day.
    if (at == QMetaType::QDate || at == QMetaType::QDateTime || bt == QMetaType::QDate || bt == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

} // namespace zt::report
