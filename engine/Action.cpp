/*
 * Keeps an action's target: stop clears it, marking the action idle, while the original target
 * stays.
 */
#include "engine/Action.h"

#include "engine/Log.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

Action* Action::reverse() const {
    ENG_LOG("Action: this action has no reverse");
    return nullptr;
}

}  // namespace eng
