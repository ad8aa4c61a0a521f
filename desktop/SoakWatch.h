#pragma once

#include "desktop/FrameDriver.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

// Watches a long run for the faults that only show after many stages: engine objects a scene
// leaves behind when it is gone, objects that pile up outside the scene from one battle start to
// the next, and a game that stops moving. It only reads the game; on the first fault it ends
// the run, says what it found in the report's "soak" part and fails the run.
//
// A scene change is judged once it has settled: the incoming scene runs on its own (no slide,
// nothing pending) and a few frames have drained the autorelease pool since. Then
//  - nothing of another scene may be alive: no other scene, and no node, action or listener whose
//    owner chain (parent, target, associated node) ends in a scene that is not the running one;
//  - the objects that belong to no scene (caches of pictures and faces aside) are counted, per
//    kind of state (the first child's class, and for battles ordinary or boss); a count that
//    sets a new high at every one of several equivalent moments in a row is a leak.
// Progress is a new game event, a scene change, a tick of the stage clock or a blow to a boss;
// a run without any for the stall limit of game time has stopped advancing.
class SoakWatch : public FrameDriver {
public:
    static constexpr int64_t kSettleFrames = 3;        // drains between a scene change and its check
    static constexpr int64_t kStallFrames = 60 * 60;   // a minute of game time without progress
    static constexpr int kGrowthStreak = 4;            // new highs in a row that make a leak
    static constexpr int kFailedExit = 3;              // the program's exit code on a fault

    struct Check {              // one settled scene change
        int64_t frame = 0;
        std::string scene;      // class of the running scene's first child
        int stage = 0;          // the battle's stage; 0 outside battles
        bool boss = false;      // a boss stage
        int64_t live = 0;       // engine objects alive
        int64_t unowned = 0;    // listed objects of no scene, caches aside
    };

    // Turns the engine's census on: every object made from now on is listed. Make the watch
    // before the game starts, so that nothing of it escapes the list.
    explicit SoakWatch(int64_t stallFrames = kStallFrames);
    ~SoakWatch() override;  // the census goes off again

    // the frame loop
    void afterFrame(int64_t frame) override;
    bool finished() const override { return !failure_.empty(); }

    // the run's outcome
    void addToReport(RunReport& report) const override;
    int exitCode() const override { return failure_.empty() ? 0 : kFailedExit; }
    const std::string& failure() const { return failure_; }  // empty while all is well
    const std::vector<Check>& checks() const { return checks_; }
    int64_t peakLive() const { return peakLive_; }

private:
    struct Census {                          // the listed objects, sorted by owner
        int64_t ofOtherScenes = 0;           // belong to a scene that is not the running one
        int64_t unowned = 0;                 // belong to no scene (caches aside)
        std::map<std::string, int> lingering;     // kinds of ofOtherScenes
        std::map<std::string, int> unownedKinds;  // kinds of unowned
    };
    struct Progress {                        // what changes while the game advances
        const eng::Scene* running = nullptr;
        const eng::Scene* next = nullptr;
        std::size_t events = 0;
        int clock = 0;
        int64_t bossHealth = 0;
        bool operator==(const Progress&) const = default;
    };

    // checks
    static Census takeCensus(const eng::Scene* running);
    void checkSettled(int64_t frame);
    void checkGrowth(const std::string& key, const Check& check, const std::map<std::string, int>& kinds);
    void watchProgress(int64_t frame);
    void fail(int64_t frame, const std::string& why);
    static Progress progressNow();

    int64_t stallLimit_;
    const eng::Scene* lastRunning_ = nullptr;  // identity only; never followed
    int64_t settleAt_ = 0;                     // frame of the pending check; 0 when none
    int64_t sceneChanges_ = 0;
    std::vector<Check> checks_;
    struct Series {                            // the equivalent moments of one kind of state
        int64_t high = -1;                     // the most unowned objects seen at one of them
        int streak = 0;                        // new highs in a row
        std::map<std::string, int> kindsAtStreakStart;
    };
    std::map<std::string, Series> series_;     // by scene class (+ " boss" for boss battles)
    Progress progress_;
    int64_t stillFrames_ = 0;                  // frames since the last progress
    int64_t lastFrame_ = 0;
    int64_t peakLive_ = 0;
    int64_t failedAt_ = 0;
    std::string failure_;
};
