/*
 * Turns progress from 0 to 1 into visibility, restoring the state noted at the start at both ends
 * and on stop.
 */
#include "engine/Blink.h"

#include "engine/Log.h"
#include "engine/Node.h"

#include <cmath>

namespace eng {

Blink* Blink::create(float duration, int blinks) { return createAutoreleased<Blink>(duration, blinks); }

bool Blink::init(float duration, int blinks) {
    if (blinks < 1) {
        ENG_LOG("Blink: %d blinks; blinking once", blinks);
        blinks = 1;
    }
    blinks_ = blinks;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    wasVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f || t <= 0.0f) {
        target_->setVisible(wasVisible_);
        return;
    }
    // With two blinks a slice is 0.5: t = 0.6 lies 0.1 into it, hidden; t = 0.8 lies 0.3 in, past
    // 0.25, shown.
    float slice = 1.0f / static_cast<float>(blinks_);
    float within = std::fmod(t, slice);
    target_->setVisible(within > slice * 0.5f);
}

// Stopped in a hidden half, the node would otherwise stay invisible.
void Blink::stop() {
    if (target_) target_->setVisible(wasVisible_);
    ActionInterval::stop();
}

Blink* Blink::clone() const { return Blink::create(getDuration(), blinks_); }

Blink* Blink::reverse() const { return clone(); }

}  // namespace eng
