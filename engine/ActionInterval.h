#pragma once

#include "engine/Action.h"

#include <cstdint>

namespace eng {

// An action that lasts a fixed number of frames and then ends: moves, fades, waits and the
// compositions of them. Progress is counted in whole frames; the visible effect is a function of
// the fraction done, t, from 0 (start) to 1 (end). Easings may pass values a little outside.
class ActionInterval : public Action {
public:
    // duration
    float getDuration() const;                         // seconds
    int64_t getDurationFrames() const { return duration_; }
    int64_t getElapsedFrames() const { return elapsed_; }
    bool isWait() const { return wait_; }  // shows nothing until it ends: compositions may skip it

    // running
    void startWithTarget(Node* target) override;
    void step(int64_t frames) override;
    bool isDone() const override { return stepped_ && elapsed_ >= duration_; }
    // The state `frames` frames after the start. Compositions drive their parts through this,
    // frame exact; the default shows the fraction frames / duration.
    virtual void advanceTo(double frames);
    virtual void update(float t) = 0;  // show the state at fraction t of the way

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;

protected:
    bool initWithDuration(float seconds);  // false only for nonsense that cannot be repaired
    void setDurationFrames(int64_t frames) { duration_ = frames; }

    int64_t duration_ = 0;  // whole frames from start to end
    int64_t elapsed_ = 0;   // frames stepped since the start, at most duration_
    bool stepped_ = false;  // stepped at least once since the start (a zero-length action is done then)
    bool wait_ = false;     // a pure wait: its in-between frames change nothing
};

}  // namespace eng
