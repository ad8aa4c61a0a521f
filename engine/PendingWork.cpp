#include "engine/PendingWork.h"

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"

namespace eng {

PendingWork& PendingWork::instance() {
    // Never destroyed: a host thread (an ad still playing) may end its ticket while the
    // process exits. Made after the queue, so that the queue is there for every post.
    MainThreadQueue::instance();
    static auto* work = new PendingWork();
    return *work;
}

PendingWork::Ticket PendingWork::begin(std::string what, GiveUp giveUp) {
    std::lock_guard lock(mutex_);
    Ticket ticket = next_++;
    open_.emplace(ticket, Open{std::move(what), Clock::now(), std::move(giveUp)});
    return ticket;
}

void PendingWork::end(Ticket ticket) {
    {
        std::lock_guard lock(mutex_);
        if (open_.erase(ticket) == 0) return;
    }
    ended_.notify_all();
}

void PendingWork::post(Ticket ticket, std::function<void()> work) {
    MainThreadQueue::instance().post(std::move(work));
    end(ticket);
}

std::size_t PendingWork::count() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

std::vector<std::string> PendingWork::under() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [ticket, open] : open_) out.push_back(open.what);
    return out;
}

std::size_t PendingWork::waitUntilSettled(std::chrono::milliseconds limit) {
    std::size_t givenUp = 0;
    std::unique_lock lock(mutex_);
    while (!open_.empty()) {
        // Tickets are numbered in the order they began: the first is the one due first.
        auto oldest = open_.begin();
        Clock::time_point due = oldest->second.since + limit;
        if (Clock::now() < due) {
            ended_.wait_until(lock, due);
            continue;
        }
        Open overdue = std::move(oldest->second);
        open_.erase(oldest);
        ++givenUp;
        lock.unlock();
        ENG_LOG("PendingWork: %s did not finish within %lld ms; given up", overdue.what.c_str(),
                static_cast<long long>(limit.count()));
        if (overdue.giveUp) overdue.giveUp();
        lock.lock();
    }
    return givenUp;
}

void PendingWork::clear() {
    {
        std::lock_guard lock(mutex_);
        open_.clear();
    }
    ended_.notify_all();
}

}  // namespace eng
