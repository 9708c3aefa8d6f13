#pragma once
// Money: an exact fixed-point amount, a count of 1/10,000 of the currency
// unit, as the club databases store Currency. No floating point touches a
// balance, fee or tax; conversions from text or double are explicit and
// round half away from zero. Arithmetic that would leave the range of a
// stored amount raises the overflow error (6) instead of wrapping round.
#include "platform/db/db_error.h"

#include <compare>
#include <cstdint>
#include <QMetaType>
#include <QtGlobal>

namespace zt {

class Money
{
public:
    static constexpr qint64 Scale = 10000; // units of 1/10,000

    constexpr Money() = default;
    // From the raw stored count of 1/10,000.
    static constexpr Money fromRaw(qint64 raw) { return Money(raw); }
    // From whole cents (1/100).
    static constexpr Money fromCents(qint64 cents) { return Money(checkedMul(cents, 100)); }
    // From whole currency units.
    static constexpr Money fromUnits(qint64 units) { return Money(checkedMul(units, Scale)); }
    // From a double, rounded half away from zero to 1/10,000. Throws the
    // overflow error for a value beyond the range (or not a number).
    static Money fromDouble(double value)
    {
        const double scaled = value * double(Scale);
        const double rounded = scaled < 0 ? scaled - 0.5 : scaled + 0.5;
        // 2^63 is exact as a double; every double below it in size fits.
        constexpr double limit = 9223372036854775808.0;
        if (!(rounded > -limit && rounded < limit))
            throwOverflow();
        return Money(qint64(rounded));
    }

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }

    // Rounded to whole cents, half away from zero.
    constexpr Money roundedToCents() const
    {
        const qint64 r = m_raw % 100;
        qint64 base = m_raw - r;
        if (r >= 50)
            base += 100; // at most the range's end less 7: no overflow
        else if (r <= -50)
            base -= 100;
        return Money(base);
    }
    // Whole cents after rounding.
    constexpr qint64 cents() const { return roundedToCents().m_raw / 100; }

    // Each throws DbError 6 (overflow) when the result leaves the range.
    constexpr Money operator-() const { return Money(checkedSub(0, m_raw)); }
    constexpr Money operator+(Money o) const { return Money(checkedAdd(m_raw, o.m_raw)); }
    constexpr Money operator-(Money o) const { return Money(checkedSub(m_raw, o.m_raw)); }
    constexpr Money &operator+=(Money o)
    {
        m_raw = checkedAdd(m_raw, o.m_raw);
        return *this;
    }
    constexpr Money &operator-=(Money o)
    {
        m_raw = checkedSub(m_raw, o.m_raw);
        return *this;
    }
    constexpr Money operator*(qint64 n) const { return Money(checkedMul(m_raw, n)); }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 raw) : m_raw(raw) { }

    [[noreturn]] static void throwOverflow() { throw DbError(dberr::Overflow, QStringLiteral("Overflow")); }
    static constexpr qint64 checkedAdd(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_add_overflow(a, b, &r))
            throwOverflow();
        return r;
    }
    static constexpr qint64 checkedSub(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            throwOverflow();
        return r;
    }
    static constexpr qint64 checkedMul(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            throwOverflow();
        return r;
    }

    qint64 m_raw = 0;
};

} // namespace zt

// Money travels in QVariant (bound parameters, grid cells).
Q_DECLARE_METATYPE(zt::Money)
