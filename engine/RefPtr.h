/*
 * Keeps a Ref alive by pairing a retain on taking a pointer with a release on letting it go.
 * Copies and raw pointers add a reference, while moves hand over the existing one and leave the
 * source null. Copy and raw assignment go through reset(), and null is a valid state throughout.
 */
#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <utility>

namespace eng {

// A strong reference held by containers, listeners and pending callbacks: it retains what it
// points at for as long as it holds it.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds its own reference: an object fresh from `new` goes from 1 to 2, so its creator still
    // has one to release.
    RefPtr(T* object) : ptr_(object) {
        if (ptr_) ptr_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.ptr_) {}
    RefPtr(RefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() {
        if (ptr_) ptr_->release();
    }

    RefPtr& operator=(const RefPtr& other) {
        reset(other.ptr_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(ptr_, std::exchange(other.ptr_, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        // Retaining first keeps an object alive when it is reset to itself with a count of 1. The
        // old one goes last, once ptr_ already holds the new value, because its destructor may run
        // other code.
        if (object) object->retain();
        T* old = std::exchange(ptr_, object);
        if (old) old->release();
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const RefPtr& other) const { return ptr_ == other.ptr_; }
    bool operator==(const T* other) const { return ptr_ == other; }

private:
    T* ptr_ = nullptr;
};

}  // namespace eng
