#pragma once
// The one spacing of the tries of whatever another connection's lock keeps
// out: the connection's busy wait, a transaction's wait for the write lock,
// and the program's own tries again later (the rest of a long list, the
// texts of cells drawn while the lock kept them out).
//
// Another workstation that commits one thing after another keeps readers
// out for the length of each commit (a few to some twenty milliseconds on
// an ordinary disk) and lets them in for a few milliseconds between two.
// Tries that come at a steady pace near the commits' own fall into step
// with them and miss every gap; tries that grow apart miss more and more
// of them. So the tries come a few milliseconds apart, each wait drawn at
// random within a small spread, for as long as a run of commits could keep
// a try out. Kept out far longer, the lock is held for long, not by commits
// that leave gaps: the tries then come somewhat further apart (a core is
// not kept busy trying), never further than one commit lasts.
//
// What a wait lasts at most in all (the busy time-out, the question after a
// long wait) is the caller's: this only spaces the tries.
#include <chrono>
#include <cstdint>
#include <random>

namespace zt::db {

class LockRetry
{
public:
    using Wait = std::chrono::microseconds;

    // The spread of the waits while commits may be leaving gaps.
    static constexpr Wait kLeast{1000};
    static constexpr Wait kMost{4000};
    // Kept out this many tries in a row (a second and more at the spread
    // above), the lock is held for long: the waits are drawn from here on.
    static constexpr int kLongHeldTries = 400;
    static constexpr Wait kLongHeldLeast{8000};
    // No wait is longer: shorter than one commit keeps readers out.
    static constexpr Wait kCeiling{12000};

    // Seeded from the machine's random source: two workstations (or two
    // lists of one) never keep in step with each other either.
    LockRetry();
    explicit LockRetry(std::uint32_t seed);

    // The wait before the next try, the last one having been kept out.
    Wait next();
    // The same in whole milliseconds (at least 1), for a timer.
    int nextMs();
    // A try got in: the next one kept out starts the spacing over.
    void reset() { m_tries = 0; }
    // How many tries have been kept out in a row.
    int tries() const { return m_tries; }

private:
    std::minstd_rand m_random;
    int m_tries = 0;
};

} // namespace zt::db
