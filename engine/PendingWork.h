#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// Work under way off the main thread whose result will be handed to the main thread through
// its queue: an HTTP transfer, a picture being decoded, an ad the host is playing. Whoever
// starts such work takes a ticket and ends it once the result is on the queue (or once there
// will be none). A run that is not tied to the wall clock (headless) waits before each frame
// until no ticket is left, so that what was asked for in one frame is handed to the game in
// the next, however fast or loaded the machine is. The wait is bounded for every piece of
// work; one that overstays is given up, as a time-out would end it.
class PendingWork {
public:
    using Ticket = uint64_t;            // 0 is never a ticket
    using GiveUp = std::function<void()>;  // runs on the main thread when the wait stops for it
    static constexpr std::chrono::milliseconds kDefaultLimit{5000};

    static PendingWork& instance();

    // any thread
    Ticket begin(std::string what, GiveUp giveUp = {});
    void end(Ticket ticket);  // the result is queued, or there is none; an ended ticket is ignored
    // Hands `work` to the main thread and ends the ticket, in that order.
    void post(Ticket ticket, std::function<void()> work);
    std::size_t count() const;
    std::vector<std::string> under() const;  // what each open ticket is, oldest first

    // main thread
    // Returns once no ticket is open. A ticket open for `limit` since it began is given up:
    // it counts as ended and its GiveUp runs. Returns how many were given up.
    std::size_t waitUntilSettled(std::chrono::milliseconds limit = kDefaultLimit);
    void clear();  // forgets every ticket (tests)

private:
    using Clock = std::chrono::steady_clock;
    struct Open {
        std::string what;
        Clock::time_point since;
        GiveUp giveUp;
    };

    mutable std::mutex mutex_;
    std::condition_variable ended_;   // signalled when a ticket ends
    std::map<Ticket, Open> open_;     // by ticket, so the oldest comes first
    Ticket next_ = 1;
};

}  // namespace eng
