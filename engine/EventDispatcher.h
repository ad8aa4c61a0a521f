#pragma once

#include "engine/EventListener.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/RefPtr.h"
#include "engine/Touch.h"
#include "engine/Vec2.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class Node;

// Hands touches and key releases to listeners. Input arrives queued from the platform and is
// delivered at the start of the next frame, so that nothing reacts to a finger in the middle of
// the game's own work; tests may deliver it at once instead.
//
// A new touch is offered from the top of the screen downwards: fixed negative priorities first,
// then node listeners from the topmost node (higher z-order, later sibling, child above its
// parent) down, then fixed positive priorities. A listener that answers true claims the touch
// and alone hears how it moves and ends; when it swallows, nobody below is even asked.
class EventDispatcher {
public:
    // one event as the platform queues it
    struct Input {
        enum class Kind { Began, Moved, Ended, Cancelled, KeyReleased };
        Kind kind = Kind::Began;
        int id = 0;      // finger or key code
        Vec2 point;      // design coordinates (touches only)
    };
    using InputObserver = std::function<void(const Input&)>;

    // listeners
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);  // not 0
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    std::size_t getListenerCount() const { return listeners_.size(); }

    // switched off while one scene slides over another; events meanwhile are dropped
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // platform side: queued until the next frame
    void queueTouchBegan(int id, Vec2 designPoint);
    void queueTouchMoved(int id, Vec2 designPoint);
    void queueTouchEnded(int id, Vec2 designPoint);
    void queueTouchCancelled(int id, Vec2 designPoint);
    void queueKeyReleased(int keyCode);
    void queueInput(const Input& input);
    void dispatchQueued();  // what was queued before the call, in arrival order
    void clearInput();      // drops queued events and forgets the fingers that are down
    std::size_t getQueuedCount() const { return queue_.size(); }
    void dropQueued();      // drops queued events only: fingers that are down stay down

    // Hears every queued event as its frame hands it out, just before the listeners do, even
    // when input is switched off; it only watches (a recorder of a run's inputs). Null: nobody.
    void setInputObserver(InputObserver observer) { observer_ = std::move(observer); }

    // immediate delivery
    void dispatchTouchBegan(int id, Vec2 designPoint);
    void dispatchTouchMoved(int id, Vec2 designPoint);
    void dispatchTouchEnded(int id, Vec2 designPoint);
    void dispatchTouchCancelled(int id, Vec2 designPoint);
    void dispatchKeyReleased(int keyCode);

private:
    using Kind = Input::Kind;
    using Queued = Input;
    struct ActiveTouch {
        Touch touch;                                              // what the listeners see
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;  // in the order they claimed it
    };

    void addListener(EventListener* listener, Node* node, int priority);
    std::vector<RefPtr<EventListener>> rankedListeners() const;  // eligible now, top first
    bool isEligible(const EventListener& listener) const;
    std::size_t findTouch(int id) const;  // index into active_, or active_.size()
    void finishTouch(int id, Vec2 point, bool cancelled);

    std::vector<RefPtr<EventListener>> listeners_;   // registered, in registration order
    std::vector<Queued> queue_;                      // waiting for the next frame
    std::vector<Queued> dispatching_;                // the batch being delivered
    std::vector<std::unique_ptr<ActiveTouch>> active_;  // fingers that are down
    unsigned long long nextOrder_ = 1;               // registration counter
    bool enabled_ = true;                            // input accepted at all
    InputObserver observer_;                         // watches what is handed out
};

}  // namespace eng
