#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the `zelbrin` program was asked to do on its command line.
struct Options {
    struct Screenshot {
        int64_t frame = 0;  // the picture of this frame (counted from 1)
        std::string path;   // PNG of the design area
    };

    static constexpr int64_t kDemoFrames = 30 * 60;  // a headless run without a length: 30 s
    static constexpr int64_t kDemoMaxFrames = 4 * 60 * 60;  // the demo stops by itself long before
    static constexpr int kMaxStage = 100000;          // far beyond the stage table; guards typos
    static constexpr int kMaxVideoFps = 60;           // a film cannot show more frames than the game steps

    bool headless = false;                // no window: frames back to back
    std::optional<int64_t> frames;        // how long the run lasts; absent: the window until closed,
                                          // headless 30 s or to the last screenshot
    std::optional<uint64_t> seed;         // every random source; absent = seeded from the OS
    std::optional<int> stage;             // enter this stage's battle directly
    std::vector<Screenshot> screenshots;  // pictures to take
    std::optional<std::string> report;    // JSON summary: a path, or "-" for standard output
    std::optional<std::string> frameLog;  // per frame "frame bullets micros": the plot of cost against load
    std::optional<std::string> dataDir;   // save database, key-value store, promotion files
    std::optional<std::string> assetsDir; // the asset pack; absent: the one the build made
    std::optional<std::string> demoDir;   // the headless demo: screenshots go here, report to stdout
    int renderWidth = 621;                // headless pictures: the off-screen size
    int renderHeight = 1104;
    bool sizeGiven = false;               // --size was given: a window opens at that size too
    bool drawAll = false;                 // headless: draw every frame, not only those pictured
    std::optional<std::string> video;     // a WebM (VP9) or MP4 (H.264) film of the run, by its extension
    int videoFps = 60;                    // the film's frames per second: 60, or fewer game frames kept
    std::optional<std::string> promoServer;  // the promotion server for this run (an http(s) origin)
    bool javaHost = false;                // links, sign-in, ads and device facts through a Java host in the game
    bool autopilot = false;               // the game plays itself through touches, as a finger would
    bool invincible = false;              // development: the ship cannot die; every other rule holds
    bool equipped = false;                // before the boot the save holds every part, skill and upgrade
    std::optional<std::string> record;    // write the seed and every input with its frame to this file
    std::optional<std::string> replay;    // play back a recorded file: its seed and inputs, nothing else
    bool verify = false;                  // with --replay: compare the battle's state with the recording
    int netLatency = 0;                   // frames every HTTP answer is held back: a slow network on purpose
    bool soakCheck = false;               // fail the run on objects a gone scene left behind or a stalled game
    bool help = false;

    // parsing: on failure returns nothing and fills `error` with what was wrong
    static std::optional<Options> parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();

    // The frames a headless run steps.
    int64_t headlessFrames() const;
};
