#include "engine/Ref.h"

#include "engine/AutoreleasePool.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_set>

namespace eng {

namespace {

// Objects are made on worker threads too (network answers), so the count is atomic; it is one
// uncontended increment per object, cheap beside the allocation that comes with it.
std::atomic<int64_t> live{0};
std::atomic<bool> listing{false};

struct Census {
    std::mutex lock;
    std::unordered_set<const Ref*> objects;
};

// Never destroyed: objects may still die while the process ends.
Census& census() {
    static Census* c = new Census();
    return *c;
}

std::string demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

Ref::Ref() {
    live.fetch_add(1, std::memory_order_relaxed);
    if (listing.load(std::memory_order_relaxed)) {
        Census& c = census();
        std::lock_guard<std::mutex> guard(c.lock);
        c.objects.insert(this);
    }
}

Ref::~Ref() {
    live.fetch_sub(1, std::memory_order_relaxed);
    // Objects made while the list was off are not in it; erasing them is harmless.
    if (listing.load(std::memory_order_relaxed)) {
        Census& c = census();
        std::lock_guard<std::mutex> guard(c.lock);
        c.objects.erase(this);
    }
}

void Ref::retain() {
    assert(refs_ > 0 && "retain of a released object");
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0 && "release of a released object");
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

// ---------------------------------------------------------------- census

int64_t Ref::liveObjects() { return live.load(std::memory_order_relaxed); }

void Ref::setCensus(bool on) {
    Census& c = census();
    std::lock_guard<std::mutex> guard(c.lock);
    listing.store(on, std::memory_order_relaxed);
    if (!on) c.objects.clear();
}

bool Ref::censusOn() { return listing.load(std::memory_order_relaxed); }

void Ref::visitListed(void (*visit)(const Ref&, void*), void* context) {
    Census& c = census();
    std::lock_guard<std::mutex> guard(c.lock);
    for (const Ref* object : c.objects) visit(*object, context);
}

std::map<std::string, int> Ref::liveKinds() {
    std::map<std::string, int> kinds;
    forEachListed([&kinds](const Ref& object) { ++kinds[demangled(typeid(object))]; });
    return kinds;
}

}  // namespace eng
