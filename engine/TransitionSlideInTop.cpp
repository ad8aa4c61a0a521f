/*
 * Starts the incoming scene one visible height up, y pointing upwards; the base class does the
 * rest.
 */
#include "engine/TransitionSlideInTop.h"

#include "engine/Director.h"

namespace eng {

TransitionSlideInTop* TransitionSlideInTop::create(float duration, Scene* incoming) {
    return createAutoreleased<TransitionSlideInTop>(duration, incoming);
}

Vec2 TransitionSlideInTop::entryOffset() const { return {0.0f, Director::instance().getVisibleSize().height}; }

}  // namespace eng
