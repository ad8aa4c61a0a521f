#pragma once

#include <climits>
#include <string_view>

// What the game can play and show of each value it keeps, in the save file and in the stored
// keys. A value read from outside this range (a hand-edited or damaged save) is brought into it
// with one log line, so that a stage number of two billion plays as the highest stage there is
// instead of asking for more bullets than memory holds; the file keeps its value until the game
// writes that field again. Sums of coins and counters stop at the largest value the save holds.
struct StoredRanges {
    static constexpr int kMaxStage = 100000;        // bullets per volley grow with the stage; ~400 MB of play here
    static constexpr int kMaxBoss = kMaxStage / 5;  // a boss every fifth stage
    static constexpr int kMaxPartLevel = 6;         // front, middle and back parts: the iron frame's, above the shop's
    static constexpr int kMaxItemLevel = 20;        // item upgrades
    static constexpr int kMaxAmount = INT_MAX;      // coins and counters: what a save column holds

    struct Range {
        int low, high;
    };

    // the range of a save column or a stored key; null names have none (the row key)
    static const Range* forColumn(std::string_view column);
    static const Range* forKey(std::string_view key);

    // `value` within `range`, logged under `name` when it was not
    static int held(std::string_view name, int value, const Range& range);
    static int column(std::string_view name, int value);  // unchanged when the column has no range
    static int key(std::string_view name, int value);

    // a sum and a product that stop at the ends of an int instead of wrapping
    static int sum(int a, int b);
    static int product(int a, int b);
};
