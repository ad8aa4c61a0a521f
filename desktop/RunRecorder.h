#pragma once

#include "desktop/OutputFile.h"
#include "desktop/RunReport.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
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
    // After a frame that was drawn: the draw calls it sent to SDL, how often their texture
    // changed, and in a window its time with presenting. The report then gains a "drawing"
    // section (medians and peaks per drawn frame; in a window the frames drawn per second).
    void frameDrawn(const std::string& renderer, int drawCalls, int textureSwitches,
                    std::optional<std::chrono::nanoseconds> withPresent = std::nullopt);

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
    std::string renderer_;                 // the SDL driver that drew
    std::vector<uint32_t> drawCalls_;      // per drawn frame
    std::vector<uint32_t> switches_;       // per drawn frame
    std::vector<uint32_t> presentMicros_;  // per drawn frame in a window: step and present
    std::chrono::steady_clock::time_point firstDrawn_, lastDrawn_;  // when drawn frames ended
};
