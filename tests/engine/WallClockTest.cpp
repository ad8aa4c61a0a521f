/*
 * Checks that the clock reports an overridden time until the override is cleared, and the system
 * time after that.
 */
#include "engine/WallClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(WallClock, OverrideIsWhatTheGameSeesUntilCleared) {
    eng::WallClock::setOverride(1'800'000'000);
    EXPECT_EQ(eng::WallClock::nowSeconds(), 1'800'000'000);
    // Zero is a time like another and does not clear the override; std::nullopt does.
    eng::WallClock::setOverride(0);
    EXPECT_EQ(eng::WallClock::nowSeconds(), 0);

    eng::WallClock::setOverride(std::nullopt);
    // Sampling before and after brackets the reading, as the second may tick over in between.
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    int64_t now = eng::WallClock::nowSeconds();
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

}  // namespace
