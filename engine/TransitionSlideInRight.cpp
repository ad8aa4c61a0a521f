/*
 * Starts the incoming scene one visible width to the right; the base class does the moving and the
 * handover.
 */
#include "engine/TransitionSlideInRight.h"

#include "engine/Director.h"

namespace eng {

TransitionSlideInRight* TransitionSlideInRight::create(float duration, Scene* incoming) {
    return createAutoreleased<TransitionSlideInRight>(duration, incoming);
}

Vec2 TransitionSlideInRight::entryOffset() const { return {Director::instance().getVisibleSize().width, 0.0f}; }

}  // namespace eng
