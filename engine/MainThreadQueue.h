#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// Work handed to the main thread by other threads (the Java host, the HTTP worker). The
// director drains it once per frame, after input and before actions; nothing else crosses
// threads.
class MainThreadQueue {
public:
    static MainThreadQueue& instance();

    // any thread
    void post(std::function<void()> work);

    // main thread
    void drain();  // runs what was posted before the call, in posting order
    void clear();  // drops everything pending (tests, shutdown)
    std::size_t pending() const;
    uint64_t drains() const { return drains_; }  // drains begun so far: one a frame


private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;    // posted, not yet run
    std::vector<std::function<void()>> running_;  // the batch being run
    uint64_t drains_ = 0;                         // main thread only
};

}  // namespace eng
