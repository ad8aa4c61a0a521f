/*
 * Creates keyboard listeners through the autoreleasing factory, with key swallowing off.
 */
#include "engine/EventListenerKeyboard.h"

namespace eng {

EventListenerKeyboard* EventListenerKeyboard::create() { return createAutoreleased<EventListenerKeyboard>(); }

}  // namespace eng
