/*
 * Draws the random pause before each new try. Each draw goes through next(), which also counts the
 * try, so one pause needs either next() or nextMs(), not both.
 */
#include "platform/db/lock_retry.h"

#include <algorithm>

namespace zt::db {

namespace {

std::uint32_t machineSeed()
{
    std::random_device device;
    return device();
}

} // namespace

LockRetry::LockRetry() : LockRetry(machineSeed())
{ }

LockRetry::LockRetry(std::uint32_t seed) : m_random(seed == 0 ? 1 : seed)
{ }

LockRetry::Wait LockRetry::next()
{
    const bool longHeld = m_tries >= kLongHeldTries;
    ++m_tries;
    const Wait least = longHeld ? kLongHeldLeast : kLeast;
    const Wait most = longHeld ? kCeiling : kMost;
    std::uniform_int_distribution<long long> spread(least.count(), most.count());
    return std::min(Wait(spread(m_random)), kCeiling);
}

int LockRetry::nextMs()
{
    const Wait wait = next();
    // Rounds to the nearest millisecond: 1499 microseconds give 1, 1500 give 2.
    return std::max(1, int((wait.count() + 500) / 1000));
}

} // namespace zt::db
