#include "engine/MoveBy.h"

#include "engine/Node.h"

namespace eng {

MoveBy* MoveBy::create(float duration, Vec2 delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, Vec2 delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(getDuration(), delta_); }

MoveBy* MoveBy::reverse() const { return MoveBy::create(getDuration(), -delta_); }

}  // namespace eng
