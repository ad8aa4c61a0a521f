/*
 * Builds waits from a duration alone, so a clone needs nothing more and a reversed wait is just
 * another clone.
 */
#include "engine/DelayTime.h"

namespace eng {

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }

bool DelayTime::init(float duration) {
    wait_ = true;
    return initWithDuration(duration);
}

DelayTime* DelayTime::clone() const { return DelayTime::create(getDuration()); }

DelayTime* DelayTime::reverse() const { return clone(); }

}  // namespace eng
