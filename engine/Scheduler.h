#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Ref;

// Per-target timed callbacks. All intervals are counted in whole frames of 1/60 s. Callbacks
// that are due in the same frame run in the order in which they were first scheduled, across
// all targets; rescheduling a key that is already scheduled only changes its interval: it
// keeps its callback, its place in that order and its remaining runs, and the frames already
// waited count towards the new interval (at once due if they already reach it). Callbacks get
// the interval in seconds as dt (1/60 for every frame and for one-off runs).
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = ~0u;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // scheduling
    // interval 0 = every frame; repeat = extra runs after the first (kRepeatForever = forever);
    // delay = seconds before the first run (0: the first run comes after one interval).
    void schedule(Callback callback, Ref* target, const std::string& key, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f, bool paused = false);
    void scheduleOnce(Callback callback, Ref* target, const std::string& key, float delay,
                      bool paused = false);
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    bool isScheduled(const Ref* target, const std::string& key) const;

    // pausing a target stops its clocks without losing them
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // frame
    // A timer scheduled during a frame, before or during its update, starts counting with the
    // next frame, so a 1 s timer first runs on the 60th frame after the one that scheduled it.
    void beginFrame() { updatePending_ = true; }
    void update(float dt);  // one frame: every due callback runs once, in scheduling order
    // A frame that ran no update (the director was paused) still ends: what it scheduled counts
    // from the first update after it.
    void endFrame() {
        if (updatePending_) ++stamp_;
        updatePending_ = false;
    }
    int64_t frameIndex() const { return frame_; }

private:
    struct Timer;
    struct TargetTimers {
        bool paused = false;          // the target's clocks are stopped
        std::vector<Timer*> timers;   // its live timers (not retained: owned by timers_)
    };

    Timer* findTimer(const Ref* target, const std::string& key) const;
    void retire(Timer* timer);        // no longer runs; freed after the frame (or at once)
    void compact();                   // frees retired timers, keeping the order of the rest

    std::vector<Timer*> timers_;      // in scheduling order; retired ones are compacted after a frame
    std::unordered_map<const Ref*, TargetTimers> targets_;  // live timers by target
    int64_t frame_ = 0;               // frames run so far
    bool updating_ = false;           // inside update: retired timers stay until it returns
    bool updatePending_ = false;      // a frame has begun and its update has not run yet
    int64_t stamp_ = 0;               // updates run so far, and frames that ran none
    bool hasRetired_ = false;         // timers_ holds retired timers to compact
};

}  // namespace eng
