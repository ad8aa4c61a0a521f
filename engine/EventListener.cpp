/*
 * Anchors the listener destructor, which leaves the unretained node alone.
 */
#include "engine/EventListener.h"

namespace eng {

EventListener::~EventListener() = default;

}  // namespace eng
