#pragma once

#include "engine/KeyValueStore.h"
#include "save/StoredRanges.h"

// The few integers the game keeps beside the save file, in the engine's key-value store, and the
// one way the game writes them: every value reaches the disk at once, so a process killed right
// after a death or a purchase still remembers it.
struct StoredKeys {
    static constexpr const char* kFirstStart = "first_start";       // 1 from boot until the title scene has seen it
    static constexpr const char* kGameCount = "game_count";         // title-scene entries so far
    static constexpr const char* kGameOver = "gameover";            // deaths since the last cleared stage
    static constexpr const char* kLessCost = "less_cost";           // price of the cheapest item upgrade
    static constexpr const char* kEnableUpgrade = "enable_upgrade";  // 1 while an upgrade is affordable

    static constexpr int kDefaultLessCost = 5000;  // what the cheapest upgrade costs before any was priced

    // reading: within what the game plays (StoredRanges), logged when the store held more
    static int read(const char* key) {
        return StoredRanges::key(key, eng::KeyValueStore::instance().getIntegerForKey(key, 0));
    }
    static int lessCost() {
        return StoredRanges::key(kLessCost,
                                 eng::KeyValueStore::instance().getIntegerForKey(kLessCost, kDefaultLessCost));
    }

    // writing: stored and flushed together; false when the disk refused it (the value is still
    // held in memory and goes out with the next flush)
    static bool write(const char* key, int value) {
        eng::KeyValueStore& store = eng::KeyValueStore::instance();
        store.setIntegerForKey(key, value);
        return store.flush();
    }
};
