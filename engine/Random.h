#pragma once

#include <cstdint>

namespace eng {

// The game's only source of randomness. Three independent generators, one for each way the
// game draws: a draw from one never changes what the others give, so a rule that uses one
// source cannot shift the sequence of another. All three come from one 64-bit seed; the same
// seed gives the same draws on every platform and standard library, which is what makes a run
// replayable. Until seeded, the sources behave as if seeded with 0. Main thread only.
class Random {
public:
    // seeding
    static void seed(uint64_t seed);
    static uint64_t seedFromOs();  // a fresh seed for play; returned (and logged) so a run can be replayed
    static uint64_t currentSeed();
    // A digest of where all three sources stand now, without drawing: two runs that drew alike
    // give the same digest (a replay checks it).
    static uint64_t stateDigest();

    // drawing
    static uint32_t random32();             // uniform over all 32-bit values
    static int32_t random31();              // uniform in [0, 2^31)
    static int randomInt(int lo, int hi);   // uniform in [lo, hi], both ends included; bounds in either order

private:
    Random() = delete;
};

// The names the game reads best with. Call them qualified (eng::lrand48()): unqualified, the
// C library's functions of the same names would be taken, and those are not seeded by us.
inline uint32_t arc4random() { return Random::random32(); }
inline long lrand48() { return Random::random31(); }
inline int randomInt(int lo, int hi) { return Random::randomInt(lo, hi); }

}  // namespace eng
