#pragma once

#include "app/GameEvents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a run of the program did, written as JSON for scripts, replays and benchmarks: how far
// it got, how crowded the battle became, and what a frame cost.
struct RunReport {
    struct Peaks {                 // the most seen at once in any frame of a battle
        std::size_t bullets = 0;   // enemy bullets
        std::size_t energies = 0;  // the player's weapon objects
        std::size_t items = 0;     // pickups, coins included
        std::size_t bosses = 0;
    };
    struct FrameTimes {            // simulation time per frame, microseconds of the machine's clock
        int64_t p50 = 0;
        int64_t p99 = 0;
        int64_t max = 0;
    };
    struct ShipPosition {          // design pixels
        float x = 0;
        float y = 0;
    };

    std::string mode;              // "headless" or "window"
    uint64_t seed = 0;             // every random source started from it
    int64_t frames = 0;            // frames stepped
    std::string scene;             // class of the running scene's first child at the end
    std::optional<int> stage;      // now_stage in the save at the end; absent without a save
    std::optional<int> coins;      // the save's coin balance at the end
    int deaths = 0;                // game overs
    Peaks peaks;
    FrameTimes frameMicros;
    long peakRssKb = 0;            // the process's peak resident memory
    std::optional<ShipPosition> ship;  // where the ship was at the end, when a battle runs
    std::vector<GameEvent> events;     // what happened, with frames
    std::vector<std::string> screenshots;  // pictures written
    struct Section {               // a part of the report a frame driver adds ("autopilot", "replay")
        std::string key;
        std::string json;          // one JSON value, written as it stands
    };
    std::vector<Section> sections;

    // The report as one JSON object, indented for reading.
    std::string toJson() const;
};
