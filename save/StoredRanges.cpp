/*
 * Looks a save column or stored key up by name in a fixed table and clamps the integer read under
 * that name to the range found there. SaveDatabase::readInto goes through column() and StoredKeys
 * through key(), and both end in held(), which clamps and logs. A name without an entry gets its
 * value back unchanged. Nothing is kept between calls, so they need no order.
 */
#include "save/StoredRanges.h"

#include "engine/Log.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Named {
    std::string_view name;
    StoredRanges::Range range;
};

constexpr StoredRanges::Range kAmount{0, StoredRanges::kMaxAmount};
// Stages start at 1, not 0: a stored stage of 0 or below plays as stage 1.
constexpr StoredRanges::Range kStage{1, StoredRanges::kMaxStage};
constexpr StoredRanges::Range kPart{0, StoredRanges::kMaxPartLevel};
constexpr StoredRanges::Range kItem{0, StoredRanges::kMaxItemLevel};

// Settings and flags are absent: the game asks only whether they are 1, so any value plays.
constexpr Named kColumns[] = {
    {"top_stage", kStage},
    {"now_stage", kStage},
    {"coin", kAmount},
    {"get_coin", kAmount},
    {"boss", {0, StoredRanges::kMaxBoss}},
    {"front", kPart},
    {"middle", kPart},
    {"back", kPart},
};

constexpr Named kKeys[] = {
    {"game_count", kAmount},
    {"gameover", kAmount},
    {"less_cost", kAmount},
};

// The pointer leads into a constexpr table that lives as long as the program, so callers may keep
// it; null means the name has no range.
const StoredRanges::Range* find(const auto& table, std::string_view name) {
    for (const Named& n : table)
        if (n.name == name) return &n.range;
    return nullptr;
}

}  // namespace

// The size test asks for at least one character after the prefix: "item_1" gets kItem, a bare
// "item_" goes on to the table and finds nothing. What follows the prefix is not checked to be a
// number.
const StoredRanges::Range* StoredRanges::forColumn(std::string_view column) {
    // item_1 ... item_19: the upgrade levels of the item kinds
    if (column.size() > 5 && column.substr(0, 5) == "item_") return &kItem;
    return find(kColumns, column);
}

const StoredRanges::Range* StoredRanges::forKey(std::string_view key) { return find(kKeys, key); }

// A top_stage of 2000000000 comes back as 100000, a value already inside the range without a log
// line.
int StoredRanges::held(std::string_view name, int value, const Range& range) {
    const int kept = std::clamp(value, range.low, range.high);
    if (kept != value)
        ENG_LOG("stored %.*s = %d is out of range; played as %d", static_cast<int>(name.size()), name.data(), value,
                kept);
    return kept;
}

int StoredRanges::column(std::string_view name, int value) {
    const Range* range = forColumn(name);
    return range ? held(name, value, *range) : value;
}

int StoredRanges::key(std::string_view name, int value) {
    const Range* range = forKey(name);
    return range ? held(name, value, *range) : value;
}

// One factor is widened first, so the multiplication runs in 64 bits, where two ints cannot
// overflow: 100000 * 100000 is 10000000000 there and returns as INT_MAX.
int StoredRanges::product(int a, int b) {
    const int64_t total = static_cast<int64_t>(a) * b;
    return static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

int StoredRanges::sum(int a, int b) {
    const int64_t total = static_cast<int64_t>(a) + b;
    return static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}
