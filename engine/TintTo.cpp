/*
 * Blends a node's colour channel by channel between the colour found at the start and the one
 * given. startWithTarget has to run before update, as it records the starting colour.
 */
#include "engine/TintTo.h"

#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
uint8_t mix(uint8_t from, uint8_t to, float t) {
    float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}
}  // namespace

TintTo* TintTo::create(float duration, Color3B color) { return createAutoreleased<TintTo>(duration, color); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }

bool TintTo::init(float duration, Color3B color) {
    end_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(mix(start_.r, end_.r, t), mix(start_.g, end_.g, t), mix(start_.b, end_.b, t)));
}

// The starting colour is not copied; the clone reads it from its own target when it starts.
TintTo* TintTo::clone() const { return TintTo::create(getDuration(), end_); }

// Callers must be ready for null.
TintTo* TintTo::reverse() const {
    ENG_LOG("TintTo: has no reverse");
    return nullptr;
}

}  // namespace eng
