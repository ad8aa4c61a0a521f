/*
 * Calls execute() on the first update after each start and ignores later ones.
 */
#include "engine/ActionInstant.h"

namespace eng {

void ActionInstant::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    executed_ = false;
}

void ActionInstant::update(float) {
    if (executed_) return;
    executed_ = true;
    execute();
}

}  // namespace eng
