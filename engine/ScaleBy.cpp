/*
 * Turns a factor into an absolute end scale at the start and leaves the interpolation to ScaleTo.
 * clone() and reverse() work from the factors, since the end scale depends on the node.
 */
#include "engine/ScaleBy.h"

#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    factorX_ = factorX;
    factorY_ = factorY;
    return ScaleTo::init(duration, factorX, factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    // The base must run first: it reads the start scale used below. A scale of 2 with a factor of
    // 1.5 ends at 3.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(getDuration(), factorX_, factorY_); }

ScaleBy* ScaleBy::reverse() const {
    if (factorX_ == 0.0f || factorY_ == 0.0f) {
        ENG_LOG("ScaleBy: a factor of 0 has no reverse");
        return nullptr;
    }
    return ScaleBy::create(getDuration(), 1.0f / factorX_, 1.0f / factorY_);
}

}  // namespace eng
