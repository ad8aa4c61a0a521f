/*
 * Each update first adds to the start whatever moved the node since the last one, then sets the
 * node to the place for t.
 */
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
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // If this action left the node at 5 and something else pushed it to 8, the start moves from 0
    // to 3.
    start_ += target_->getPosition() - previous_;
    previous_ = placeAt(t);
    target_->setPosition(previous_);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(getDuration(), delta_); }

MoveBy* MoveBy::reverse() const { return MoveBy::create(getDuration(), -delta_); }

}  // namespace eng
