#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref;

// Objects handed out by `create()` wait here until the end of the frame; whoever wants to keep
// one retains it before then.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();

    // pool
    void add(Ref* object);
    void drain();  // releases everything added so far, including what is added while draining
    bool contains(const Ref* object) const;
    std::size_t size() const { return pending_.size(); }

private:
    std::vector<Ref*> pending_;   // objects owing one release each
    std::vector<Ref*> draining_;  // the batch being released, reused to avoid allocations
};

}  // namespace eng
