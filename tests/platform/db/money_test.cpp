// Money at the edges of its range: every operation that would wrap round
// raises the overflow error (6) instead, and the values just inside the
// range still come out exact.
#include "platform/db/db_error.h"
#include "platform/db/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace zt;

namespace {

// Runs a table of Money operations at the limits of its 64-bit raw count of 1/10,000 units. Each
// case is a callable, which run turns into either a raw value or an error number, so results and
// failures are compared in the same way. A wrapped result would show up as error 0 with a wrong
// raw value.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Its magnitude is one more than kMax, which is why negating it, or multiplying it by -1,
// overflows while -kMax fits.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// The raw result, or nothing with the error's number when it throws.
struct Outcome
{
    // Stays 0 when the operation throws, so failing cases expect {0, 6}.
    qint64 raw = 0;
    int error = 0;
};

Outcome run(const std::function<Money()> &f)
{
    try {
        return {f().raw(), 0};
    } catch (const DbError &e) {
        return {0, e.number()};
    }
}

TEST(MoneyRange, ArithmeticBeyondTheRangeRaisesOverflow)
{
    const Money top = Money::fromRaw(kMax);
    const Money bottom = Money::fromRaw(kMin);
    const Money one = Money::fromRaw(1);
    struct Case
    {
        const char *what;
        std::function<Money()> f;
        Outcome expected;
    };
    // Cents scale by 100 and units by 10,000, so kMax / 100 is the last cent count that fits. kMax
    // ends in 807 and kMin in 808, so rounding to a multiple of 100 moves them inward by 7 and 8.
    const Case cases[] = {
        {"max + 1", [&] { return top + one; }, {0, 6}},
        {"max + 0", [&] { return top + Money(); }, {kMax, 0}},
        {"min - 1", [&] { return bottom - one; }, {0, 6}},
        {"min + 1", [&] { return bottom + one; }, {kMin + 1, 0}},
        {"max - min", [&] { return top - bottom; }, {0, 6}},
        {"-min", [&] { return -bottom; }, {0, 6}},
        {"-max", [&] { return -top; }, {-kMax, 0}},
        {"max += 1",
         [&] {
             // Works on a copy, as top is const and shared by the other cases.
             Money m = top;
             m += one;
             return m;
         },
         {0, 6}},
        {"min -= 1",
         [&] {
             Money m = bottom;
             m -= one;
             return m;
         },
         {0, 6}},
        {"(max-1) += 1",
         [&] {
             // One below the limit, so adding one lands exactly on kMax and must not raise.
             Money m = Money::fromRaw(kMax - 1);
             m += one;
             return m;
         },
         {kMax, 0}},
        {"max * 2", [&] { return top * 2; }, {0, 6}},
        {"min * -1", [&] { return bottom * -1; }, {0, 6}},
        {"(max/3) * 3", [&] { return Money::fromRaw(kMax / 3) * 3; }, {kMax / 3 * 3, 0}},
        {"cents beyond", [] { return Money::fromCents(kMax / 100 + 1); }, {0, 6}},
        {"cents at the edge", [] { return Money::fromCents(kMax / 100); }, {kMax / 100 * 100, 0}},
        {"units beyond", [] { return Money::fromUnits(kMin / 10000 - 1); }, {0, 6}},
        {"double beyond", [] { return Money::fromDouble(1e16); }, {0, 6}},
        {"double not a number", [] { return Money::fromDouble(std::nan("")); }, {0, 6}},
        {"double inside", [] { return Money::fromDouble(-1234.5); }, {-12345000, 0}},
        // The ends of the range round to cents inward: no overflow there.
        {"max to cents", [&] { return top.roundedToCents(); }, {kMax - 7, 0}},
        {"min to cents", [&] { return bottom.roundedToCents(); }, {kMin + 8, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome got = run(c.f);
        EXPECT_EQ(got.error, c.expected.error);
        EXPECT_EQ(got.raw, c.expected.raw);
    }
}

} // namespace
