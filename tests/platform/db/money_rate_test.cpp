// Money times and divided by a rate: exact until the one rounding, each
// rounding mode on ties, on both signs and off ties, and the errors at the
// edges of the range.
#include "platform/db/money_rate.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace zt;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

struct RateCase
{
    const char *what;
    qint64 raw; // the amount in 1/10,000
    Rate rate;
    qint64 even;  // half to even
    qint64 away;  // half away from zero
    qint64 trunc; // toward zero
};

// The raw result, or -(error number) - 1,000,000 when it throws.
qint64 outcome(const std::function<Money()> &f)
{
    try {
        return f().raw();
    } catch (const DbError &e) {
        return -1000000 - e.number();
    }
}

constexpr qint64 overflow = -1000006;

TEST(MoneyRate, MultipliedByRoundsOnceByTheNamedMode)
{
    const RateCase cases[] = {
        {"exact: 10.00 at 8.25 %", 100000, {825, 4}, 8250, 8250, 8250},
        {"a half below 1/10,000", 1, {5, 1}, 0, 1, 0},
        {"one and a half", 3, {5, 1}, 2, 2, 1},
        {"two and a half", 5, {5, 1}, 2, 3, 2},
        {"minus a half", -1, {5, 1}, 0, -1, 0},
        {"minus one and a half", -3, {5, 1}, -2, -2, -1},
        {"off a tie, below", 7, {3, 1}, 2, 2, 2},
        {"off a tie, above", 1, {6, 1}, 1, 1, 0},
        {"a negative rate", 3, {-5, 1}, -2, -2, -1},
        {"1.2345 at 7 % (0.086415)", 12345, {7, 2}, 864, 864, 864},
        {"19.99 at 6.875 % (1.3743125)", 199900, {6875, 5}, 13743, 13743, 13743},
        // The product is far beyond 64 bits before it is divided back.
        {"max times a half", kMax, {5, 1}, kMax / 2 + 1, kMax / 2 + 1, kMax / 2},
        {"max times 2", kMax, {2, 0}, overflow, overflow, overflow},
        {"19 decimals", 1, {1, 19}, overflow, overflow, overflow},
    };
    for (const RateCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome([&] { return multipliedBy(Money::fromRaw(c.raw), c.rate, Rounding::HalfToEven); }), c.even);
        EXPECT_EQ(outcome([&] { return multipliedBy(Money::fromRaw(c.raw), c.rate, Rounding::HalfAwayFromZero); }),
                  c.away);
        EXPECT_EQ(outcome([&] { return multipliedBy(Money::fromRaw(c.raw), c.rate, Rounding::Truncate); }), c.trunc);
    }
}

TEST(MoneyRate, DividedByRoundsOnceByTheNamedMode)
{
    const RateCase cases[] = {
        {"exact: 1.00 by a quarter", 10000, {25, 2}, 40000, 40000, 40000},
        {"a third, below a tie", 10, {3, 0}, 3, 3, 3},
        {"two thirds, above a tie", 20, {3, 0}, 7, 7, 6},
        {"two and a half", 5, {2, 0}, 2, 3, 2},
        {"three and a half", 7, {2, 0}, 4, 4, 3},
        {"minus three and a half", -7, {2, 0}, -4, -4, -3},
        {"by a negative rate", 7, {-2, 0}, -4, -4, -3},
        {"100.00 shared by 3", 1000000, {3, 0}, 333333, 333333, 333333},
        {"tax out of 108.25 at 8.25 % (100.00)", 1082500, {10825, 4}, 1000000, 1000000, 1000000},
        {"max by a half", kMax, {5, 1}, overflow, overflow, overflow},
        {"by zero", 5, {0, 3}, -1000011, -1000011, -1000011},
    };
    for (const RateCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome([&] { return dividedBy(Money::fromRaw(c.raw), c.rate, Rounding::HalfToEven); }), c.even);
        EXPECT_EQ(outcome([&] { return dividedBy(Money::fromRaw(c.raw), c.rate, Rounding::HalfAwayFromZero); }),
                  c.away);
        EXPECT_EQ(outcome([&] { return dividedBy(Money::fromRaw(c.raw), c.rate, Rounding::Truncate); }), c.trunc);
    }
}

} // namespace
