#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

// One thread for work too slow for a frame (unpacking a downloaded picture). Jobs run one after
// the other in the order given; a job hands its result to the main thread through the
// main-thread queue, and holds a ticket of the pending work until then so that a headless run
// waits for it as it waits for the network. A job never touches nodes.
class BackgroundWorker {
public:
    static BackgroundWorker& instance();

    // any thread
    void run(std::function<void()> job);
    // Returns once every job given before the call has run (tests, shutdown).
    void waitUntilIdle();

private:
    BackgroundWorker() = default;
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;    // a job was given
    std::condition_variable idle_;    // the queue ran dry
    std::deque<std::function<void()>> jobs_;  // given, not yet started
    bool busy_ = false;               // a job is running
    std::thread thread_;              // started with the first job; runs until the process ends
};

}  // namespace eng
