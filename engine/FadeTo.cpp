/*
 * Moves a node's opacity linearly to a fixed end: init stores the end, startWithTarget samples the
 * start, and update blends the two.
 */
#include "engine/FadeTo.h"

#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(duration);
}

// The start is read here, not in init, so changes made before the action runs count.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

// From 200 to 100, t = 0.25 gives 175. The clamp matters when t leaves 0..1: from 0 to 255, t =
// 1.2 gives 306, which would wrap in a uint8_t.
void FadeTo::update(float t) {
    if (!target_) return;
    float value = static_cast<float>(start_) + (static_cast<float>(end_) - static_cast<float>(start_)) * t;
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

FadeTo* FadeTo::clone() const { return FadeTo::create(getDuration(), end_); }

FadeTo* FadeTo::reverse() const {
    ENG_LOG("FadeTo: has no reverse");
    return nullptr;
}

}  // namespace eng
