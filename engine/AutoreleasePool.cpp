#include "engine/AutoreleasePool.h"

#include "engine/Ref.h"

#include <algorithm>

namespace eng {

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { pending_.push_back(object); }

void AutoreleasePool::drain() {
    // A destructor may autorelease new objects; keep going until nothing is left.
    while (!pending_.empty()) {
        draining_.swap(pending_);
        for (Ref* object : draining_) object->release();
        draining_.clear();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(pending_.begin(), pending_.end(), object) != pending_.end();
}

}  // namespace eng
