/*
 * Reads the node's angle at the start and sets each later angle from it, so rounding errors don't
 * build up between updates. From 90 degrees with a turn of -40, halfway gives 70.
 */
#include "engine/RotateBy.h"

#include "engine/Node.h"

namespace eng {

RotateBy* RotateBy::create(float duration, float degrees) { return createAutoreleased<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    turn_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + turn_ * t);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(getDuration(), turn_); }

RotateBy* RotateBy::reverse() const { return RotateBy::create(getDuration(), -turn_); }

}  // namespace eng
