/*
 * Plays one inner action several times by mapping its own frame position onto the current run.
 * Each finished run is advanced to its full length, stopped and counted before the next starts, so
 * every run reads the node's state afresh. update() turns a fraction into frames and takes the
 * same path.
 */
#include "engine/Repeat.h"

#include "engine/Log.h"

namespace eng {

Repeat* Repeat::create(ActionInterval* action, unsigned times) { return createAutoreleased<Repeat>(action, times); }

bool Repeat::init(ActionInterval* action, unsigned times) {
    if (!action) {
        ENG_LOG("Repeat: nothing to repeat");
        return false;
    }
    inner_ = action;
    times_ = times;
    setDurationFrames(action->getDurationFrames() * static_cast<int64_t>(times));
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last run advanceTo() has already stopped the inner action, so it isn't stopped
    // twice.
    if (done_ < times_) inner_->stop();
    done_ = times_;
    ActionInterval::stop();
}

void Repeat::advanceTo(double frames) {
    const double length = static_cast<double>(inner_->getDurationFrames());
    while (done_ < times_) {
        // With a 30-frame action run 3 times, frame 70 finishes two runs and puts the third at 10.
        // A zero-length action finishes all its runs in one call.
        double local = frames - length * done_;
        if (local < length) {
            inner_->advanceTo(local);
            return;
        }
        inner_->advanceTo(length);
        if (!target_) return;  // a call inside stopped the repetition
        inner_->stop();
        ++done_;
        if (done_ < times_) inner_->startWithTarget(target_);
    }
}

void Repeat::update(float t) { advanceTo(static_cast<double>(t) * static_cast<double>(duration_)); }

Repeat* Repeat::clone() const { return Repeat::create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    ActionInterval* r = inner_->reverse();
    // An inner action without a reverse makes the whole repeat irreversible.
    return r ? Repeat::create(r, times_) : nullptr;
}

}  // namespace eng
