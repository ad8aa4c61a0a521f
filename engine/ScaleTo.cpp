/*
 * Interpolates both scale axes from the values read at the start to the requested end. The end
 * values are read at every update, which lets a subclass replace them after startWithTarget().
 */
#include "engine/ScaleTo.h"

#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // The end scale is set directly on arrival, so rounding can't leave it slightly off. Before
    // that, going from 1 to 3 gives 1.5 at t = 0.25.
    if (t == 1.0f) target_->setScale(endX_, endY_);
    else target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(getDuration(), endX_, endY_); }

ScaleTo* ScaleTo::reverse() const {
    ENG_LOG("ScaleTo: has no reverse");
    return nullptr;
}

}  // namespace eng
