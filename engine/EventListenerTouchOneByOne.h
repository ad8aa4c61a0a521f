#pragma once

#include "engine/EventListener.h"

#include <functional>

namespace eng {

class Touch;

// Receives one touch at a time. A listener that returns true from onTouchBegan claims that
// touch: it alone gets its moved, ended and cancelled events, and when it swallows, listeners
// below it never see the touch at all.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;  // a claimed touch is not offered to lower listeners
};

}  // namespace eng
