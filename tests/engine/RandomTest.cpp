#include "engine/Random.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <vector>

namespace {

using eng::Random;

struct Draws {
    std::vector<uint32_t> bits;
    std::vector<int32_t> fractions;
    std::vector<int> dice;
    bool operator==(const Draws&) const = default;
};

Draws drawFive() {
    Draws d;
    for (int i = 0; i < 5; ++i) d.bits.push_back(Random::random32());
    for (int i = 0; i < 5; ++i) d.fractions.push_back(Random::random31());
    for (int i = 0; i < 5; ++i) d.dice.push_back(Random::randomInt(1, 6));
    return d;
}

// --- seeding

TEST(Random, SameSeedGivesTheSameDrawsAndAnotherSeedOthers) {
    Random::seed(77);
    EXPECT_EQ(Random::currentSeed(), 77u);
    Draws first = drawFive();
    Random::seed(77);
    EXPECT_EQ(drawFive(), first);
    Random::seed(78);
    Draws other = drawFive();
    EXPECT_NE(other.bits, first.bits);
    EXPECT_NE(other.fractions, first.fractions);
}

// The generator is part of every replay: changing it must be a deliberate act that updates
// these numbers, which come from an independent implementation of the same algorithms.
TEST(Random, PinnedDrawsForOneSeed) {
    Random::seed(20261222);
    EXPECT_EQ(drawFive().bits, (std::vector<uint32_t>{0x2464f278, 0x510fb6a9, 0xaf3942ac, 0xeabc88f3, 0xa542dea4}));
    Random::seed(20261222);
    Draws d = drawFive();
    EXPECT_EQ(d.fractions, (std::vector<int32_t>{1090172552, 2098469491, 1521449931, 1079872660, 690612916}));
    EXPECT_EQ(d.dice, (std::vector<int>{2, 6, 3, 6, 1}));
    std::vector<int> offsets;
    for (int i = 0; i < 5; ++i) offsets.push_back(Random::randomInt(-400, 400));
    EXPECT_EQ(offsets, (std::vector<int>{15, -315, 361, -209, -121}));
}

TEST(Random, UnseededSourcesBehaveAsSeedZero) {
    Random::seed(0);
    EXPECT_EQ(Random::random32(), 0x99ec5f36u);
    EXPECT_EQ(Random::random31(), 851266590);
    EXPECT_EQ(Random::randomInt(1, 6), 5);
}

TEST(Random, SeedFromTheOsIsReportedAndReplays) {
    test::LogCapture log;
    uint64_t seed = Random::seedFromOs();
    EXPECT_EQ(Random::currentSeed(), seed);
    EXPECT_TRUE(log.contains(std::to_string(seed)));
    Draws played = drawFive();
    Random::seed(seed);
    EXPECT_EQ(drawFive(), played);
}

// --- independence

// Drawing from the other sources in between leaves each sequence exactly as it was.
TEST(Random, DrawsFromOneSourceDoNotDisturbTheOthers) {
    Random::seed(5);
    Draws alone = drawFive();

    Random::seed(5);
    Draws mixed;
    for (int i = 0; i < 5; ++i) {
        mixed.dice.push_back(Random::randomInt(1, 6));
        mixed.fractions.push_back(Random::random31());
        mixed.bits.push_back(Random::random32());
    }
    EXPECT_EQ(mixed, alone);
}

// A replay compares where the sources stand without drawing from them.
TEST(Random, TheStateDigestFollowsTheDrawsAndDrawsNothing) {
    Random::seed(5);
    Draws plain = drawFive();
    Random::seed(5);
    const uint64_t fresh = Random::stateDigest();
    EXPECT_EQ(Random::stateDigest(), fresh);
    EXPECT_EQ(drawFive(), plain);  // reading the digest drew nothing
    const uint64_t afterFive = Random::stateDigest();
    EXPECT_NE(afterFive, fresh);
    Random::seed(5);
    drawFive();
    EXPECT_EQ(Random::stateDigest(), afterFive);
    Random::seed(5);
    Random::randomInt(1, 6);  // one source a draw further along is another state
    const uint64_t oneDie = Random::stateDigest();
    Random::seed(5);
    Random::random31();
    EXPECT_NE(Random::stateDigest(), oneDie);
    EXPECT_NE(oneDie, fresh);
}

// --- ranges

TEST(Random, RandomIntStaysInItsRangeAndReachesBothEnds) {
    struct Case {
        int lo, hi;
        bool small;  // small enough that both ends must come up in the draws below
    };
    const Case cases[] = {
        {1, 6, true},        {0, 0, true},           {5, 5, true},     {-400, 400, true},
        {-3, -1, true},      {0, 1, true},           {100, 1142, true}, {INT_MIN, INT_MIN + 1, true},
        {INT_MAX - 1, INT_MAX, true}, {INT_MIN, INT_MAX, false}, {-7, INT_MAX, false},
    };
    Random::seed(99);
    for (const Case& c : cases) {
        int lowest = INT_MAX, highest = INT_MIN;
        for (int i = 0; i < 20000; ++i) {
            int v = Random::randomInt(c.lo, c.hi);
            ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
            ASSERT_LE(v, c.hi) << c.lo << ".." << c.hi;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        if (c.small) {
            EXPECT_EQ(lowest, c.lo) << c.lo << ".." << c.hi;
            EXPECT_EQ(highest, c.hi) << c.lo << ".." << c.hi;
        }
    }
}

TEST(Random, RandomIntTakesItsBoundsInEitherOrder) {
    Random::seed(3);
    std::vector<int> forward, backward;
    for (int i = 0; i < 50; ++i) forward.push_back(Random::randomInt(-2, 9));
    Random::seed(3);
    for (int i = 0; i < 50; ++i) backward.push_back(Random::randomInt(9, -2));
    EXPECT_EQ(backward, forward);
}

// Seeded, so these counts are fixed; the bounds are wide enough to survive a change of seed.
TEST(Random, RandomIntIsUniform) {
    Random::seed(11);
    std::map<int, int> faces;
    for (int i = 0; i < 60000; ++i) ++faces[Random::randomInt(1, 6)];
    ASSERT_EQ(faces.size(), 6u);
    for (const auto& [face, count] : faces) EXPECT_NEAR(count, 10000, 500) << face;

    // Over a range of three quarters of all 32-bit values, taking a 32-bit draw modulo the range
    // would make the lowest third twice as likely as the rest.
    const int lo = -1610612736;  // -1.5 * 2^30
    const int hi = 1610612735;   // lo + 3 * 2^30 - 1
    int lowestThird = 0;
    const int n = 30000;
    for (int i = 0; i < n; ++i)
        if (Random::randomInt(lo, hi) < lo + (1 << 30)) ++lowestThird;
    EXPECT_NEAR(static_cast<double>(lowestThird) / n, 1.0 / 3.0, 0.02);
}

TEST(Random, TheRawSourcesUseTheirWholeRange) {
    Random::seed(8);
    uint32_t bitsSeen = 0;
    bool highHalf = false, lowHalf = false;
    for (int i = 0; i < 1000; ++i) {
        bitsSeen |= Random::random32();
        int32_t f = Random::random31();
        ASSERT_GE(f, 0);
        (f >= (1 << 30) ? highHalf : lowHalf) = true;
    }
    EXPECT_EQ(bitsSeen, 0xFFFFFFFFu);
    EXPECT_TRUE(highHalf && lowHalf);
}

TEST(Random, GameNamesForwardToTheSources) {
    Random::seed(21);
    uint32_t bits = Random::random32();
    int32_t fraction = Random::random31();
    int die = Random::randomInt(1, 6);
    Random::seed(21);
    EXPECT_EQ(eng::arc4random(), bits);
    EXPECT_EQ(eng::lrand48(), fraction);
    EXPECT_EQ(eng::randomInt(1, 6), die);
}

}  // namespace
