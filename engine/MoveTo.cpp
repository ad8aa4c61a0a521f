/*
 * Turns a destination into an offset when the action starts, measured from the node's place at
 * that moment, and leaves the stepping to MoveBy.
 */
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
    firstStart_ = start_;
    delta_ = end_ - start_;
}

Vec2 MoveTo::placeAt(float t) const {
    // Start plus offset can miss the point by a rounding error, so the last step uses end_ itself
    // plus any shift by others.
    if (t == 1.0f) return end_ + (start_ - firstStart_);
    return start_ + delta_ * t;
}

MoveTo* MoveTo::clone() const { return MoveTo::create(getDuration(), end_); }

MoveTo* MoveTo::reverse() const {
    ENG_LOG("MoveTo: has no reverse");
    return nullptr;
}

}  // namespace eng
