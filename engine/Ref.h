#pragma once

#include <cstdint>
#include <map>
#include <string>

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

    // census: how many engine objects exist right now, so that a long run can tell whether a
    // scene that is gone left anything behind
    static int64_t liveObjects();       // made and not yet destroyed, on any thread
    static void setCensus(bool on);     // also keep a list of the objects made from now on (slower)
    static bool censusOn();
    // The listed objects by class (demangled), for telling what lingers. `visit` sees each listed
    // object; it must neither make nor destroy engine objects.
    static std::map<std::string, int> liveKinds();
    template <class Visit>
    static void forEachListed(Visit&& visit);

protected:
    Ref();
    virtual ~Ref();

private:
    // the census list: `visit` runs with the list locked
    static void visitListed(void (*visit)(const Ref&, void*), void* context);

    uint32_t refs_ = 1;  // owners, the autorelease pool counting as one per pending release
};

template <class Visit>
void Ref::forEachListed(Visit&& visit) {
    visitListed([](const Ref& object, void* context) { (*static_cast<Visit*>(context))(object); }, &visit);
}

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
