/*
 * Runs its parts side by side on one clock counted in frames. update turns progress from 0 to 1
 * into frames and passes them to advanceTo, which moves each part along until its own length is
 * reached and then stops it. finished_ matches actions_ index by index and keeps a part from being
 * stopped twice.
 */
#include "engine/Spawn.h"

#include "engine/Log.h"

#include <algorithm>

namespace eng {

Spawn* Spawn::create(std::initializer_list<ActionInterval*> actions) {
    return create(std::vector<ActionInterval*>(actions));
}

Spawn* Spawn::create(const std::vector<ActionInterval*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<ActionInterval*>& actions) {
    if (actions.empty()) {
        ENG_LOG("Spawn: nothing to run");
        return false;
    }
    int64_t longest = 0;
    for (ActionInterval* a : actions) {
        if (!a) {
            ENG_LOG("Spawn: a missing action in the list");
            return false;
        }
        actions_.emplace_back(a);
        longest = std::max(longest, a->getDurationFrames());
    }
    finished_.assign(actions_.size(), 0);
    setDurationFrames(longest);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), 0);
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    // Parts that ended on their own were stopped then. Marking all finished afterwards leaves
    // advanceTo nothing to do until the next start.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    std::fill(finished_.begin(), finished_.end(), 1);
    ActionInterval::stop();
}

void Spawn::advanceTo(double frames) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        ActionInterval* part = actions_[i].get();
        double length = static_cast<double>(part->getDurationFrames());
        if (frames < length) {
            part->advanceTo(frames);
            if (!target_) return;
            continue;
        }
        // A part gets exactly its own length, never more, so it reaches its end state even when a
        // step jumps over it: with parts of 10 and 30 frames, 12 gives the first 10 and the second
        // 12.
        part->advanceTo(length);
        if (!target_) return;  // a call inside stopped this spawn
        part->stop();
        finished_[i] = 1;
    }
}

void Spawn::update(float t) { advanceTo(static_cast<double>(t) * static_cast<double>(duration_)); }

Spawn* Spawn::clone() const {
    std::vector<ActionInterval*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return Spawn::create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<ActionInterval*> reversed;
    for (const auto& a : actions_) {
        ActionInterval* r = a->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Spawn::create(reversed);
}

}  // namespace eng
