/*
 * Answers with the pinned time while one is set and otherwise with the system clock; both methods
 * share the pin through one function-local static.
 */
#include "engine/WallClock.h"

#include <chrono>

namespace eng {

namespace {
std::optional<int64_t>& pinned() {
    static std::optional<int64_t> now;
    return now;
}
}  // namespace

int64_t WallClock::nowSeconds() {
    if (pinned()) return *pinned();
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
}

void WallClock::setOverride(std::optional<int64_t> now) { pinned() = now; }

}  // namespace eng
