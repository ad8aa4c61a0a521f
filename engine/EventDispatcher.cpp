/*
 * Queues touches and keys as they arrive and hands them to listeners once a frame, when
 * dispatchQueued() runs. A new touch is offered to the listeners in ranked order, and those that
 * accept it become its claimers; its later moves and its end go to these alone. Keys have no such
 * memory and are ranked afresh for each release. Callbacks may add or remove listeners or end
 * touches, so the loops work on lists of counted references and look things up again after a call.
 */
#include "engine/EventDispatcher.h"

#include "engine/EventListener.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>

namespace eng {

namespace {

// The chain of nodes from the root down to `node`.
void chainOf(const Node* node, std::vector<const Node*>& chain) {
    chain.clear();
    for (const Node* n = node; n; n = n->getParent()) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
}

// True when `a` is drawn after (so appears above) `b` in one scene graph: children with a
// negative z-order are drawn before their parent, the others after it; siblings by z-order,
// then by arrival.
bool drawnAbove(const std::vector<const Node*>& a, const std::vector<const Node*>& b) {
    // Skip the ancestors both paths share; what follows the split decides which is on top.
    std::size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
    if (common == a.size() && common == b.size()) return false;  // the same node
    // The child of a on the way to b decides: if its z-order is -1, that whole branch is drawn
    // before a, so a lies above b.
    if (common == a.size()) return b[common]->getLocalZOrder() < 0;  // a is an ancestor of b
    if (common == b.size()) return a[common]->getLocalZOrder() >= 0;  // b is an ancestor of a
    // Only the nodes where the paths part count. A node with z-order 100 under a branch of z-order
    // 1 still lies below everything in a sibling branch of z-order 2.
    const Node* sa = a[common];
    const Node* sb = b[common];
    if (sa->getLocalZOrder() != sb->getLocalZOrder()) return sa->getLocalZOrder() > sb->getLocalZOrder();
    return sa->getOrderOfArrival() > sb->getOrderOfArrival();
}

}  // namespace

// ---------------------------------------------------------------- listeners

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        ENG_LOG("EventDispatcher: a scene-graph listener needs a node; ignored");
        return;
    }
    // Priority 0 is what marks a listener as ranked by its node, which is why fixed priorities may
    // not use it.
    addListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (priority == 0) {
        ENG_LOG("EventDispatcher: fixed priority 0 belongs to node listeners; ignored");
        return;
    }
    addListener(listener, nullptr, priority);
}

void EventDispatcher::addListener(EventListener* listener, Node* node, int priority) {
    if (!listener) return;
    // A listener has room for just one node, priority and order, so it can be registered only once
    // at a time.
    if (listener->registered_) {
        ENG_LOG("EventDispatcher: listener is already registered; ignored");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = priority;
    // The rising number settles ties in the ranking: of two equals, the one added first is asked
    // first.
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    RefPtr<EventListener> keep = *it;  // the erase must not free it under a running callback
    listener->registered_ = false;
    listener->node_ = nullptr;
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    if (!node) return;
    // Claimers hold their own references, so erasing here never frees a listener mid-callback.
    std::vector<RefPtr<EventListener>> removed;
    auto it = std::remove_if(listeners_.begin(), listeners_.end(), [&](RefPtr<EventListener>& l) {
        if (l->node_ != node) return false;
        l->registered_ = false;
        l->node_ = nullptr;
        // The extra reference keeps the listener alive until the list has been closed up again; it
        // is let go when this method returns.
        removed.push_back(l);
        return true;
    });
    listeners_.erase(it, listeners_.end());
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> removed;
    // The member list is emptied before any listener is let go, so whatever a release sets off
    // finds no half-cleared list.
    removed.swap(listeners_);
    for (auto& l : removed) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
}

bool EventDispatcher::isEligible(const EventListener& listener) const {
    if (!listener.registered_ || !listener.enabled_) return false;
    // Fixed listeners hear input whatever scene runs; node listeners hear it only while their node
    // is running.
    if (listener.fixedPriority_ != 0) return true;
    return listener.node_ && listener.node_->isRunning();
}

std::vector<RefPtr<EventListener>> EventDispatcher::rankedListeners() const {
    struct Entry {
        EventListener* listener;
        std::vector<const Node*> chain;  // root to node, for node listeners
    };
    // Each path to the root is built once here, not in every comparison of the sort.
    std::vector<Entry> entries;
    for (const auto& l : listeners_) {
        if (!isEligible(*l)) continue;
        Entry e{l.get(), {}};
        if (l->fixedPriority_ == 0) chainOf(l->node_, e.chain);
        entries.push_back(std::move(e));
    }
    // Negative fixed priorities come first, then node listeners, then positive ones. Priorities 3
    // and -5 with one node listener rank as -5, the node, 3.
    auto band = [](const EventListener* l) { return l->fixedPriority_ < 0 ? 0 : l->fixedPriority_ == 0 ? 1 : 2; };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        int bx = band(x.listener), by = band(y.listener);
        if (bx != by) return bx < by;
        if (bx != 1) {
            if (x.listener->fixedPriority_ != y.listener->fixedPriority_)
                return x.listener->fixedPriority_ < y.listener->fixedPriority_;
            return x.listener->order_ < y.listener->order_;
        }
        // Node listeners go from the topmost down. Both directions are asked because two listeners
        // on the same node are above neither way, and then the order of adding decides.
        if (drawnAbove(x.chain, y.chain)) return true;
        if (drawnAbove(y.chain, x.chain)) return false;
        return x.listener->order_ < y.listener->order_;
    });
    std::vector<RefPtr<EventListener>> ranked;
    ranked.reserve(entries.size());
    // The result holds references, so a listener removed by a callback stays valid while the
    // caller still walks the list.
    for (auto& e : entries) ranked.emplace_back(e.listener);
    return ranked;
}

// ---------------------------------------------------------------- queued input

void EventDispatcher::queueTouchBegan(int id, Vec2 p) { queue_.push_back({Kind::Began, id, p}); }
void EventDispatcher::queueTouchMoved(int id, Vec2 p) { queue_.push_back({Kind::Moved, id, p}); }
void EventDispatcher::queueTouchEnded(int id, Vec2 p) { queue_.push_back({Kind::Ended, id, p}); }
void EventDispatcher::queueTouchCancelled(int id, Vec2 p) { queue_.push_back({Kind::Cancelled, id, p}); }
void EventDispatcher::queueKeyReleased(int keyCode) { queue_.push_back({Kind::KeyReleased, keyCode, {}}); }
void EventDispatcher::queueInput(const Input& input) { queue_.push_back(input); }

void EventDispatcher::dispatchQueued() {
    if (queue_.empty()) return;
    // Events queued by a callback wait for the next frame.
    dispatching_.swap(queue_);
    for (const Queued& e : dispatching_) {
        // The observer hears each event before the listeners do, and also while dispatching is
        // disabled, since that is checked further in.
        if (observer_) observer_(e);
        switch (e.kind) {
            case Kind::Began: dispatchTouchBegan(e.id, e.point); break;
            case Kind::Moved: dispatchTouchMoved(e.id, e.point); break;
            case Kind::Ended: dispatchTouchEnded(e.id, e.point); break;
            case Kind::Cancelled: dispatchTouchCancelled(e.id, e.point); break;
            // For keys, the id field carries the key code.
            case Kind::KeyReleased: dispatchKeyReleased(e.id); break;
        }
    }
    dispatching_.clear();
}

// Touches already under way keep their claimers; clearInput() forgets those as well, without
// calling their cancel callbacks.
void EventDispatcher::dropQueued() { queue_.clear(); }

void EventDispatcher::clearInput() {
    queue_.clear();
    active_.clear();
}

// ---------------------------------------------------------------- touches

std::size_t EventDispatcher::findTouch(int id) const {
    for (std::size_t i = 0; i < active_.size(); ++i)
        if (active_[i]->touch.getId() == id) return i;
    // The size of the list stands for "not found", and callers must test for it before indexing.
    return active_.size();
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 point) {
    if (!enabled_) return;
    // A finger that goes down again without having been lifted: the old touch is over.
    if (findTouch(id) != active_.size()) finishTouch(id, point, true);

    auto active = std::make_unique<ActiveTouch>();
    active->touch.begin(id, point);
    // Touches are held by pointer, so this address stays good when the list grows or closes up; an
    // index would not. The touch is listed before anyone is asked, so a callback can already end
    // it.
    ActiveTouch* current = active.get();
    active_.push_back(std::move(active));

    for (const RefPtr<EventListener>& l : rankedListeners()) {
        auto* touchListener = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
        if (!touchListener || !touchListener->onTouchBegan) continue;
        if (!isEligible(*touchListener)) continue;  // removed or switched off by an earlier callback
        // A listener that returns false has declined: it hears no more of this touch, and the next
        // one is asked.
        if (!touchListener->onTouchBegan(&current->touch)) continue;
        // The callback may have changed the list, so the index is looked up again, and the pointer
        // is compared because a new touch can carry the same id.
        std::size_t now = findTouch(id);
        if (now == active_.size() || active_[now].get() != current) return;  // ended by the callback
        current->claimers.emplace_back(touchListener);
        // Without swallowing, the touch goes on to lower listeners, so it can have several
        // claimers.
        if (touchListener->isSwallowTouches()) break;
    }
    // A touch nobody claimed is dropped, and its later moves and end then find no entry and do
    // nothing.
    std::size_t index = findTouch(id);
    if (index != active_.size() && active_[index].get() == current && current->claimers.empty())
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 point) {
    if (!enabled_) return;
    std::size_t index = findTouch(id);
    if (index == active_.size()) return;
    ActiveTouch* current = active_[index].get();
    current->touch.moveTo(point);
    // A snapshot: a callback may claim nothing new, but it may remove listeners.
    auto claimers = current->claimers;
    for (auto& l : claimers) {
        // Claimers are checked only for registration: one whose node has stopped running, or that
        // was disabled after claiming, still follows its touch.
        if (!l->isRegistered() || !l->onTouchMoved) continue;
        l->onTouchMoved(&current->touch);
        std::size_t now = findTouch(id);
        if (now == active_.size() || active_[now].get() != current) return;  // ended by the callback
    }
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 point) {
    if (!enabled_) return;
    finishTouch(id, point, false);
}

void EventDispatcher::dispatchTouchCancelled(int id, Vec2 point) {
    if (!enabled_) return;
    finishTouch(id, point, true);
}

void EventDispatcher::finishTouch(int id, Vec2 point, bool cancelled) {
    std::size_t index = findTouch(id);
    if (index == active_.size()) return;
    // Take the touch out first, so that callbacks see it finished and a new touch with the same
    // finger can begin from inside them.
    std::unique_ptr<ActiveTouch> finished = std::move(active_[index]);
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
    // The last position is set before the callbacks, so they read where the finger was lifted or
    // cancelled.
    finished->touch.moveTo(point);
    // No snapshot is needed here, as the claimers now belong to a local object that the dispatcher
    // no longer lists.
    for (auto& l : finished->claimers) {
        if (!l->isRegistered()) continue;
        auto& callback = cancelled ? l->onTouchCancelled : l->onTouchEnded;
        if (callback) callback(&finished->touch);
    }
}

// ---------------------------------------------------------------- keys

void EventDispatcher::dispatchKeyReleased(int keyCode) {
    if (!enabled_) return;
    for (const RefPtr<EventListener>& l : rankedListeners()) {
        auto* keyListener = dynamic_cast<EventListenerKeyboard*>(l.get());
        // A listener without a callback is passed over before its swallow setting is read, so it
        // cannot hold a key back from those below.
        if (!keyListener || !keyListener->onKeyReleased) continue;
        // The ranking was made before the first callback ran, so a listener may have been removed
        // or disabled since, or its node stopped.
        if (!isEligible(*keyListener)) continue;
        keyListener->onKeyReleased(keyCode);
        if (keyListener->isSwallowKeys()) break;
    }
}

}  // namespace eng
