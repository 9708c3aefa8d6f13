#pragma once
// Money times or divided by a rate (a tax rate, a percentage, a share): the
// product or quotient is computed exactly and rounded once, to 1/10,000, by
// a rounding mode the caller names.
#include "platform/db/db_error.h"
#include "platform/db/money.h"

#include <limits>

namespace zt {

// How a result between two representable amounts is brought to one of them.
enum class Rounding {
    HalfToEven,       // to the nearer; a tie to the even last digit
    HalfAwayFromZero, // to the nearer; a tie away from zero
    Truncate,         // toward zero
};

// An exact decimal rate: numerator / 10^decimals, so 8.25 % is {825, 4}
// (0.0825) and a half is {5, 1}.
struct Rate
{
    qint64 numerator = 0;
    int decimals = 0; // 0 to 18
};

namespace money_detail {

// 10^decimals; throws DbError 6 beyond 10^18.
inline __int128 pow10(int decimals)
{
    if (decimals < 0 || decimals > 18)
        throw DbError(dberr::Overflow, QStringLiteral("Overflow"));
    __int128 p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

// n / d rounded by `mode`. Both fit in 127 bits, so nothing is lost before
// the one rounding. Throws DbError 6 when the result is no amount.
inline qint64 roundedQuotient(__int128 n, __int128 d, Rounding mode)
{
    __int128 q = n / d; // toward zero
    const __int128 r = n % d;
    if (r != 0 && mode != Rounding::Truncate) {
        const __int128 twice = 2 * (r < 0 ? -r : r);
        const __int128 size = d < 0 ? -d : d;
        if (twice > size || (twice == size && (mode == Rounding::HalfAwayFromZero || q % 2 != 0)))
            q += (n < 0) != (d < 0) ? -1 : 1;
    }
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        throw DbError(dberr::Overflow, QStringLiteral("Overflow"));
    return qint64(q);
}

} // namespace money_detail

// `amount` times `rate`, rounded once to 1/10,000 by `mode`. Throws DbError
// 6 (overflow) when the result leaves the range of an amount.
inline Money multipliedBy(Money amount, Rate rate, Rounding mode)
{
    return Money::fromRaw(money_detail::roundedQuotient(__int128(amount.raw()) * rate.numerator,
                                                        money_detail::pow10(rate.decimals), mode));
}

// `amount` divided by `rate`, rounded once to 1/10,000 by `mode`. Throws
// DbError 11 (division by zero) for a zero rate and 6 (overflow) when the
// result leaves the range of an amount.
inline Money dividedBy(Money amount, Rate rate, Rounding mode)
{
    if (rate.numerator == 0)
        throw DbError(11, QStringLiteral("Division by zero"));
    return Money::fromRaw(money_detail::roundedQuotient(__int128(amount.raw()) * money_detail::pow10(rate.decimals),
                                                        rate.numerator, mode));
}

} // namespace zt
