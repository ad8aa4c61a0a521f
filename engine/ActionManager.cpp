#include "engine/ActionManager.h"

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>

namespace eng {

ActionManager::~ActionManager() {
    removeAllActions();
    for (Element* e : elements_) delete e;
    for (Element* e : joining_) delete e;
    for (Element* e : spare_) delete e;
}

// ---------------------------------------------------------------- running actions

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

ActionManager::Element* ActionManager::listElement(Node* target, bool paused, uint64_t place) {
    Element* e = nullptr;
    if (spare_.empty()) {
        e = new Element();
    } else {
        e = spare_.back();
        spare_.pop_back();
    }
    e->target = target;
    e->slots.clear();
    e->live = 0;
    e->paused = paused;
    e->holey = false;
    e->place = place;
    target->retain();
    byTarget_.emplace(target, e);
    if (elements_.empty() || elements_.back()->place < place) {
        elements_.push_back(e);
    } else if (updating_) {
        joining_.push_back(e);  // the walk goes by index: nothing moves under it
    } else {
        auto at = std::lower_bound(elements_.begin(), elements_.end(), place,
                                   [](const Element* x, uint64_t p) { return x->place < p; });
        elements_.insert(at, e);
    }
    return e;
}

void ActionManager::mergeJoining() {
    for (Element* e : joining_) {
        auto at = std::lower_bound(elements_.begin(), elements_.end(), e->place,
                                   [](const Element* x, uint64_t p) { return x->place < p; });
        elements_.insert(at, e);
    }
    joining_.clear();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    addAction(action, target, paused, nextPlace_);
}

void ActionManager::addAction(Action* action, Node* target, bool paused, uint64_t place) {
    if (!action || !target) {
        ENG_LOG("ActionManager: an action needs a target; ignored");
        return;
    }
    if (action->getTarget()) {
        ENG_LOG("ActionManager: the action is already running; ignored");
        return;
    }
    Element* e = find(target);
    if (!e) {
        if (place >= nextPlace_) place = nextPlace_++;
        e = listElement(target, paused, place);
    }
    action->retain();
    // Stamped with this frame's update (running or still to come): that update passes it by,
    // the next steps it.
    e->slots.push_back({action, updatePending_ ? updateCount_ + 1 : updateCount_});
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::detach(Element* e, std::size_t slot) {
    Action* action = e->slots[slot].action;
    e->slots[slot].action = nullptr;
    --e->live;
    e->holey = true;
    needsCompact_ = true;
    action->stop();
    // Its step may be on the stack (a callback stopping its own sequence): release it later.
    pendingRelease_.push_back(action);
}

void ActionManager::settle(Element* e) {
    if (updating_) return;
    if (e->holey) {
        std::erase_if(e->slots, [](const Slot& s) { return s.action == nullptr; });
        e->holey = false;
    }
    if (e->live == 0 && e->target) {
        // Leave a targetless element in the list for the next compaction, so that this stays
        // cheap when a whole scene is cleaned up node by node.
        byTarget_.erase(e->target);
        pendingRelease_.push_back(e->target);
        e->target = nullptr;
    }
    releasePending();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    for (std::size_t k = 0; k < e->slots.size(); ++k) {
        if (e->slots[k].action != action) continue;
        detach(e, k);
        settle(e);
        return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::kInvalidTag) return;
    Element* e = find(target);
    if (!e) return;
    for (std::size_t k = 0; k < e->slots.size(); ++k) {
        Action* a = e->slots[k].action;
        if (!a || a->getTag() != tag) continue;
        detach(e, k);
        settle(e);
        return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (std::size_t k = 0; k < e->slots.size(); ++k)
        if (e->slots[k].action) detach(e, k);
    settle(e);
}

void ActionManager::removeAllActions() {
    for (Element* e : elements_)
        for (std::size_t k = 0; k < e->slots.size(); ++k)
            if (e->slots[k].action) detach(e, k);
    for (Element* e : joining_)
        for (std::size_t k = 0; k < e->slots.size(); ++k)
            if (e->slots[k].action) detach(e, k);
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::kInvalidTag) return nullptr;
    Element* e = find(target);
    if (!e) return nullptr;
    for (const Slot& s : e->slots)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? e->live : 0;
}

// ---------------------------------------------------------------- pausing

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

// ---------------------------------------------------------------- frame

void ActionManager::update(int64_t frames) {
    if (updating_) return;  // an action that steps the clock itself would step everything twice
    updating_ = true;
    updatePending_ = false;
    const uint64_t current = ++updateCount_;
    // Elements listed during this update only hold actions stamped with it: no need to visit.
    const std::size_t count = elements_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Thousands of bullets each hold an element, its slots and an action, all apart in
        // memory: the walk waits on memory, not on work. Ask for what a few steps ahead will
        // read (a hint only: nothing is read through it).
        if (i + 8 < elements_.size()) __builtin_prefetch(elements_[i + 8]);
        if (i + 4 < elements_.size()) {
            const Element* ahead = elements_[i + 4];
            if (!ahead->slots.empty()) {
                __builtin_prefetch(ahead->slots.data());
                if (i + 2 < elements_.size()) {
                    const Element* near = elements_[i + 2];
                    if (!near->slots.empty() && near->slots.front().action)
                        __builtin_prefetch(near->slots.front().action);
                }
            }
        }
        Element* e = elements_[i];
        if (e->paused || e->live == 0) continue;
        // Slots are read by index: a step may add actions to this very element.
        for (std::size_t k = 0; k < e->slots.size(); ++k) {
            Action* a = e->slots[k].action;
            if (!a || e->slots[k].addedIn == current) continue;
            a->step(frames);
            // The step may have stopped this action, or every action of the node.
            if (e->slots[k].action == a && a->isDone()) detach(e, k);
            if (e->paused) break;  // the node left the scene in the middle of its actions
        }
    }
    updating_ = false;
    if (!joining_.empty()) mergeJoining();
    if (needsCompact_) compact();
}

void ActionManager::compact() {
    needsCompact_ = false;
    std::size_t kept = 0;
    for (Element* e : elements_) {
        if (e->holey) {
            std::erase_if(e->slots, [](const Slot& s) { return s.action == nullptr; });
            e->holey = false;
        }
        if (e->live == 0) {
            if (e->target) {
                byTarget_.erase(e->target);
                pendingRelease_.push_back(e->target);
                e->target = nullptr;
            }
            spare_.push_back(e);
            continue;
        }
        elements_[kept++] = e;
    }
    elements_.resize(kept);
    releasePending();
}

void ActionManager::releasePending() {
    // A release may free a node or a callback that stops or runs more actions; those land in
    // the list again and are taken by the next round.
    if (releasingNow_) return;
    releasingNow_ = true;
    while (!pendingRelease_.empty()) {
        releasing_.swap(pendingRelease_);
        for (Ref* r : releasing_) r->release();
        releasing_.clear();
    }
    releasingNow_ = false;
}

}  // namespace eng
