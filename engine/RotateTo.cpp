/*
 * Works out the shortest turn when it starts, then interpolates along it from the starting angle.
 * Only the requested end angle is kept by clone(), so a copy measures its own turn.
 */
#include "engine/RotateTo.h"

#include "engine/Log.h"
#include "engine/Node.h"

#include <cmath>

namespace eng {

RotateTo* RotateTo::create(float duration, float degrees) { return createAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    end_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // fmod leaves a value between -360 and 360, so one correction is enough. From 350 to 10 the
    // difference of -340 becomes a turn of 20.
    float turn = std::fmod(end_ - start_, 360.0f);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    turn_ = turn;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // On arrival the angle reads as asked, not as an equivalent one a turn away.
    target_->setRotation(t == 1.0f ? end_ : start_ + turn_ * t);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(getDuration(), end_); }

RotateTo* RotateTo::reverse() const {
    ENG_LOG("RotateTo: has no reverse");
    return nullptr;
}

}  // namespace eng
