/*
 * Loops an inner action by counting frames in elapsed_ and restarting it whenever a full length
 * has passed. Frames beyond the end of a run carry over, so the loop doesn't drift. It never
 * reports itself done; stop() ends it.
 */
#include "engine/RepeatForever.h"

#include "engine/Log.h"

namespace eng {

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        ENG_LOG("RepeatForever: nothing to repeat");
        return false;
    }
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(int64_t frames) {
    const int64_t length = inner_->getDurationFrames();
    // Handled apart because subtracting a length of 0 would keep the loop below from ever ending.
    if (length == 0) {
        inner_->advanceTo(0.0);
        if (!target_) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        return;
    }
    elapsed_ += frames;
    // With a length of 30 and 25 frames elapsed, a step of 40 makes 65: two runs finish and the
    // new one advances to 5.
    while (elapsed_ >= length) {
        inner_->advanceTo(static_cast<double>(length));
        if (!target_) return;  // a call inside stopped the repetition
        inner_->stop();
        elapsed_ -= length;
        inner_->startWithTarget(target_);
    }
    // A step that ends exactly on a boundary leaves the new run started but not advanced.
    if (elapsed_ > 0) inner_->advanceTo(static_cast<double>(elapsed_));
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

}  // namespace eng
