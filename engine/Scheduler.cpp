#include "engine/Scheduler.h"

#include "engine/FrameTime.h"
#include "engine/Log.h"
#include "engine/Ref.h"

#include <algorithm>
#include <cmath>

namespace eng {

struct Scheduler::Timer {
    Callback callback;       // what runs when the timer is due
    Ref* target;             // whose clock it is (not retained; the target unschedules as it dies)
    std::string key;         // the target's name for it
    int64_t period;          // frames between runs, at least 1
    int64_t wait;            // frames the current wait lasts: the delay first, then the period
    int64_t waited;          // frames counted towards the current wait
    unsigned runsLeft;       // runs still to come after the next one (kRepeatForever: endless)
    float dt;                // the period in seconds, handed to the callback
    bool inDelay;            // still waiting out the initial delay
    bool paused;             // the target's clocks are stopped
    bool retired;            // unscheduled or finished: never runs again
    int64_t bornIn;          // the update of the frame that scheduled it, which passes it by
};

namespace {

int64_t checkedFrames(float seconds, const char* what) {
    if (seconds < 0.0f || std::isnan(seconds))
        ENG_LOG("Scheduler: %s %f is not a time; counted as 0", what, static_cast<double>(seconds));
    return framesFromSeconds(seconds);
}

}  // namespace

Scheduler::~Scheduler() {
    for (Timer* t : timers_) delete t;
}

// ---------------------------------------------------------------- scheduling

void Scheduler::schedule(Callback callback, Ref* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !callback) {
        ENG_LOG("Scheduler: callback \"%s\" needs a target and a function; ignored", key.c_str());
        return;
    }
    int64_t period = std::max<int64_t>(checkedFrames(interval, "interval"), 1);
    if (Timer* existing = findTimer(target, key)) {
        // Only the interval changes: the timer keeps its place in the frame order, and the
        // frames already waited count towards the new interval.
        existing->period = period;
        existing->dt = secondsFromFrames(period);
        if (!existing->inDelay) existing->wait = period;
        return;
    }
    int64_t delayFrames = checkedFrames(delay, "delay");
    auto [entry, isNew] = targets_.try_emplace(target);
    if (isNew) entry->second.paused = paused;
    Timer* t = new Timer{std::move(callback), target, key, period,
                         delayFrames > 0 ? delayFrames : period, 0, repeat, secondsFromFrames(period),
                         delayFrames > 0, entry->second.paused, false,
                         updatePending_ ? stamp_ + 1 : stamp_};
    entry->second.timers.push_back(t);
    // Appended behind every timer of this frame: if the frame is running, it is not reached
    // before the next one.
    timers_.push_back(t);
}

void Scheduler::scheduleOnce(Callback callback, Ref* target, const std::string& key, float delay, bool paused) {
    // At least one frame later, never in the frame that asked for it.
    float atLeastOneFrame = std::max(delay, kFrameSeconds);
    if (std::isnan(delay)) atLeastOneFrame = delay;
    schedule(std::move(callback), target, key, 0.0f, 0, atLeastOneFrame, paused);
}

Scheduler::Timer* Scheduler::findTimer(const Ref* target, const std::string& key) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (Timer* t : it->second.timers)
        if (t->key == key) return t;
    return nullptr;
}

void Scheduler::retire(Timer* timer) {
    timer->retired = true;
    hasRetired_ = true;
    auto it = targets_.find(timer->target);
    if (it != targets_.end()) {
        auto& list = it->second.timers;
        list.erase(std::find(list.begin(), list.end(), timer));
        if (list.empty()) targets_.erase(it);
    }
    // Outside a frame nobody can be inside this callback: let its captures go now (last, as
    // that may call back into the scheduler).
    if (!updating_) {
        Callback released;
        released.swap(timer->callback);
    }
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Timer* t = findTimer(target, key)) retire(t);
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Timer*> doomed;
    doomed.swap(it->second.timers);
    targets_.erase(it);
    std::vector<Callback> released;
    for (Timer* t : doomed) {
        t->retired = true;
        if (!updating_) released.emplace_back().swap(t->callback);
    }
    hasRetired_ = true;
}

void Scheduler::unscheduleAll() {
    targets_.clear();
    for (Timer* t : timers_) t->retired = true;
    hasRetired_ = true;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Ref* target, const std::string& key) const {
    return findTimer(target, key) != nullptr;
}

// ---------------------------------------------------------------- pausing

void Scheduler::pauseTarget(Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    it->second.paused = true;
    for (Timer* t : it->second.timers) t->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    it->second.paused = false;
    for (Timer* t : it->second.timers) t->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

// ---------------------------------------------------------------- frame

void Scheduler::update(float) {
    if (updating_) return;  // a callback that steps the clock itself would run timers twice
    updating_ = true;
    updatePending_ = false;
    ++frame_;
    ++stamp_;
    // Timers scheduled by callbacks of this frame land behind `count` and wait for the next.
    const std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer* t = timers_[i];
        if (t->retired || t->paused || t->bornIn == stamp_) continue;
        if (++t->waited < t->wait) continue;
        t->waited = 0;
        t->wait = t->period;
        t->inDelay = false;
        if (t->runsLeft == 0) retire(t);  // its last run: unscheduled before it starts
        else if (t->runsLeft != kRepeatForever) --t->runsLeft;
        // The target may let go of its last owner inside the callback; keep it until the end.
        Ref* target = t->target;
        target->retain();
        t->callback(t->dt);
        target->release();
    }
    updating_ = false;
    if (hasRetired_) compact();
}

void Scheduler::compact() {
    hasRetired_ = false;
    std::vector<Timer*> dead;
    auto keep = std::remove_if(timers_.begin(), timers_.end(), [&](Timer* t) {
        if (t->retired) dead.push_back(t);
        return t->retired;
    });
    timers_.erase(keep, timers_.end());
    // Freeing a callback may free what it captured, and that may unschedule or schedule more:
    // by now the list is consistent again.
    for (Timer* t : dead) delete t;
}

}  // namespace eng
