/*
 * Creates touch listeners with empty callbacks and swallowing off; createFor builds on this.
 */
#include "engine/EventListenerTouchOneByOne.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

}  // namespace eng
