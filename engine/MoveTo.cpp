#include "engine/MoveTo.h"

#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {

MoveTo* MoveTo::create(float duration, Vec2 position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, Vec2 position) {
    end_ = position;
    return MoveBy::init(duration, Vec2());
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1.0f ? end_ : start_ + delta_ * t);
}

MoveTo* MoveTo::clone() const { return MoveTo::create(getDuration(), end_); }

MoveTo* MoveTo::reverse() const {
    ENG_LOG("MoveTo: has no reverse");
    return nullptr;
}

}  // namespace eng
