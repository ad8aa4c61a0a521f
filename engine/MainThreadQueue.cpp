/*
 * Collects callbacks under a mutex and runs them in batches on the thread that calls drain().
 */
#include "engine/MainThreadQueue.h"

namespace eng {

MainThreadQueue& MainThreadQueue::instance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

void MainThreadQueue::drain() {
    ++drains_;
    {
        // Only the swap is locked, so running work may itself call post(). running_ is empty here,
        // which leaves queue_ empty after the swap.
        std::lock_guard lock(mutex_);
        running_.swap(queue_);
    }
    // Work posted while this batch runs waits for the next frame.
    for (auto& work : running_) work();
    running_.clear();
}

// Called from running work, this drops later posts but not the rest of the current batch.
void MainThreadQueue::clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace eng
