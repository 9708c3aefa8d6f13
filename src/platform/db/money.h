#pragma once
// Money: an exact fixed-point amount, a count of 1/10,000 of the currency
// unit, as the club databases store Currency. No floating point touches a
// balance, fee or tax; conversions from text or double are explicit and
// round half away from zero.
#include <QMetaType>
#include <QtGlobal>
#include <compare>
#include <cstdint>

namespace zt {

class Money
{
public:
    static constexpr qint64 Scale = 10000; // units of 1/10,000

    constexpr Money() = default;
    // From the raw stored count of 1/10,000.
    static constexpr Money fromRaw(qint64 raw) { return Money(raw); }
    // From whole cents (1/100).
    static constexpr Money fromCents(qint64 cents) { return Money(cents * 100); }
    // From whole currency units.
    static constexpr Money fromUnits(qint64 units) { return Money(units * Scale); }
    // From a double, rounded half away from zero to 1/10,000.
    static Money fromDouble(double value)
    {
        const double scaled = value * double(Scale);
        return Money(qint64(scaled < 0 ? scaled - 0.5 : scaled + 0.5));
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
            base += 100;
        else if (r <= -50)
            base -= 100;
        return Money(base);
    }
    // Whole cents after rounding.
    constexpr qint64 cents() const { return roundedToCents().m_raw / 100; }

    constexpr Money operator-() const { return Money(-m_raw); }
    constexpr Money operator+(Money o) const { return Money(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return Money(m_raw - o.m_raw); }
    constexpr Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    constexpr Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr Money operator*(qint64 n) const { return Money(m_raw * n); }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 raw) : m_raw(raw) {}
    qint64 m_raw = 0;
};

} // namespace zt

// Money travels in QVariant (bound parameters, grid cells).
Q_DECLARE_METATYPE(zt::Money)
