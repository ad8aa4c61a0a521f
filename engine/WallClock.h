#pragma once

#include <cstdint>
#include <optional>

namespace eng {

// The only reading of the calendar clock (the interstitial spacing counts whole seconds by it).
// Game time runs on frames; this is for the few rules about real time, and tests and replays
// pin it.
class WallClock {
public:
    static int64_t nowSeconds();                           // whole seconds since 1970-01-01 UTC
    static void setOverride(std::optional<int64_t> now);   // nullopt: the real clock again

private:
    WallClock() = delete;
};

}  // namespace eng
