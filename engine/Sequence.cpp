/*
 * Runs a list of interval actions one after another as a single action. init lays the parts on a
 * shared frame timeline, and advanceTo walks along it, starting each part when its turn comes and
 * stopping it at its end. update turns a fraction of the whole into frames and takes the same
 * path.
 */
#include "engine/Sequence.h"

#include "engine/Log.h"

namespace eng {

Sequence* Sequence::create(std::initializer_list<ActionInterval*> actions) {
    return create(std::vector<ActionInterval*>(actions));
}

Sequence* Sequence::create(const std::vector<ActionInterval*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<ActionInterval*>& actions) {
    if (actions.empty()) {
        ENG_LOG("Sequence: nothing to run");
        return false;
    }
    int64_t total = 0;
    for (ActionInterval* a : actions) {
        if (!a) {
            ENG_LOG("Sequence: a missing action in the list");
            return false;
        }
        actions_.emplace_back(a);
        // Each part starts where those before it end: lengths 10, 0 and 5 give starts 0, 10 and 10
        // and a total of 15.
        starts_.push_back(total);
        total += a->getDurationFrames();
    }
    setDurationFrames(total);
    return true;
}

// Only rewinds; no part is started before advanceTo reaches it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    currentIsWait_ = false;
}

void Sequence::stop() {
    // Parts already finished were stopped as they ended, and after the last one current_ is past
    // the list, so at most one part needs stopping.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    currentIsWait_ = false;
    ActionInterval::stop();
}

void Sequence::advanceTo(double frames) {
    // Most of a bullet's life is a long wait: a frame inside one touches nothing but this.
    if (currentIsWait_ && frames < currentEnd_) return;
    // One call may cross several parts. With lengths 10, 0 and 5, frame 12 finishes the first,
    // runs the empty second at 0 and brings the third to 2.
    while (current_ < actions_.size()) {
        ActionInterval* part = actions_[current_].get();
        double length = static_cast<double>(part->getDurationFrames());
        // Starting late lets a part begin from the target as the earlier parts left it.
        if (!currentStarted_) {
            part->startWithTarget(target_);
            currentStarted_ = true;
            currentIsWait_ = part->isWait();
            currentEnd_ = static_cast<double>(starts_[current_]) + length;
        }
        double local = frames - static_cast<double>(starts_[current_]);
        if (local < length) {
            part->advanceTo(local);
            return;
        }
        // The part gets exactly its full length, so it reaches its end state however far the frame
        // overshot.
        part->advanceTo(length);
        if (!target_) return;  // a call inside stopped this sequence
        part->stop();
        ++current_;
        currentStarted_ = false;
        currentIsWait_ = false;
    }
}

void Sequence::update(float t) { advanceTo(static_cast<double>(t) * static_cast<double>(duration_)); }

Sequence* Sequence::clone() const {
    std::vector<ActionInterval*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return Sequence::create(copies);
}

// Both the order and each part are reversed; one part without a reverse makes the whole sequence
// irreversible.
Sequence* Sequence::reverse() const {
    std::vector<ActionInterval*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        ActionInterval* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

}  // namespace eng
