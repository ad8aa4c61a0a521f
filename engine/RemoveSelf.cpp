/*
 * Asks the target's parent to drop it when executed, passing on the clean-up choice; without a
 * target, nothing happens.
 */
#include "engine/RemoveSelf.h"

#include "engine/Node.h"

namespace eng {

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }

bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}

void RemoveSelf::execute() {
    if (target_) target_->removeFromParent(cleanup_);
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }

// A removal can't be undone here, so reversing gives the same action.
RemoveSelf* RemoveSelf::reverse() const { return clone(); }

}  // namespace eng
