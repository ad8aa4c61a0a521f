/*
 * Counts elapsed frames and passes the fraction done to update. Even a zero-length action needs
 * one step before it is done.
 */
#include "engine/ActionInterval.h"

#include "engine/FrameTime.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

bool ActionInterval::initWithDuration(float seconds) {
    if (seconds < 0.0f || std::isnan(seconds))
        ENG_LOG("Action: duration %f is not a time; the action takes no time", static_cast<double>(seconds));
    duration_ = framesFromSeconds(seconds);
    return true;
}

float ActionInterval::getDuration() const { return secondsFromFrames(duration_); }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void ActionInterval::step(int64_t frames) {
    // Negative steps count as none and the end is never passed: at 58 of 60, a step of 5 gives 60.
    elapsed_ = std::min(elapsed_ + std::max<int64_t>(frames, 0), duration_);
    stepped_ = true;
    advanceTo(static_cast<double>(elapsed_));
}

void ActionInterval::advanceTo(double frames) {
    // Zero length would divide by zero, so the end state is shown.
    update(duration_ > 0 ? static_cast<float>(frames / static_cast<double>(duration_)) : 1.0f);
}

ActionInterval* ActionInterval::reverse() const {
    ENG_LOG("Action: this action has no reverse");
    return nullptr;
}

}  // namespace eng
