#pragma once

#include "desktop/OutputFile.h"
#include "desktop/RunReport.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class GameScene;

namespace eng {
class Scene;
}

// Watches a run frame by frame for its report: how long each frame's simulation took and how
// many bullets, weapon objects, items and bosses the running battle held. Only measures: what
// it reads never goes back into the game.
class RunRecorder {
public:
    ~RunRecorder() { finishFrameLog(); }

    // after every stepped frame, with the machine time the step took
    void frameDone(std::chrono::nanoseconds simulation);
    // From now on every frame also writes a line "frame bullets micros" to this file (created
    // anew): its number, the live enemy bullets after it, and its simulation time in
    // microseconds to the nanosecond; false, logged, when the file cannot be opened.
    bool logFramesTo(const std::string& path);
    void finishFrameLog();  // the log takes its place; a failure is the run's to report

    // The report of the run so far; reads the save for the stage and the coins.
    RunReport report(const std::string& mode, uint64_t seed) const;

    // what runs now
    static GameScene* runningBattle();  // the battle layer of the running scene, or null
    static std::string sceneName();     // class of the running scene's first child ("" when none)

private:
    std::vector<uint32_t> micros_;  // per frame, saturated at about 71 minutes
    RunReport::Peaks peaks_;
    int64_t frames_ = 0;
    std::unique_ptr<OutputFile> frameLog_;  // null: no log
    std::string frameLines_;                // written to the log in large pieces
};
