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

    // A listener that hands each phase to member functions of one handler (virtual ones
    // dispatch as usual); `cancelled` may be null.
    template <class Handler>
    static EventListenerTouchOneByOne* createFor(Handler* handler, bool swallow, bool (Handler::*began)(Touch*),
                                                 void (Handler::*moved)(Touch*), void (Handler::*ended)(Touch*),
                                                 void (Handler::*cancelled)(Touch*) = nullptr) {
        EventListenerTouchOneByOne* listener = create();
        if (!listener) return nullptr;
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [handler, began](Touch* t) { return (handler->*began)(t); };
        listener->onTouchMoved = [handler, moved](Touch* t) { (handler->*moved)(t); };
        listener->onTouchEnded = [handler, ended](Touch* t) { (handler->*ended)(t); };
        if (cancelled) listener->onTouchCancelled = [handler, cancelled](Touch* t) { (handler->*cancelled)(t); };
        return listener;
    }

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
