#pragma once

#include <cstdint>

namespace eng {

// Base of every engine object that is shared between the scene graph, containers and pending
// actions. An object starts with one reference owned by whoever created it; `create()`
// factories hand that reference to the autorelease pool, so a fresh object lives until the end
// of the frame unless somebody retains it.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // ownership
    void retain();
    void release();
    Ref* autorelease();
    uint32_t refCount() const { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    uint32_t refs_ = 1;  // owners, the autorelease pool counting as one per pending release
};

// Two-phase creation: allocate, run `init(args...)`, and return the object autoreleased, or
// nothing when initialisation fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (!object->init(static_cast<Args&&>(args)...)) {
        object->release();  // the only reference: this destroys it
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace eng
