/*
 * Diverts the engine's log into a list while the object lives and searches that list under a lock.
 */
#include "support/LogCapture.h"

#include "engine/Log.h"

namespace test {

LogCapture::LogCapture() {
    eng::Log::setSink([this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

// The sink holds a pointer to this object, so it must be replaced before the members go.
LogCapture::~LogCapture() { eng::Log::setSink({}); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

// Takes no lock here: count does, and a std::mutex cannot be locked twice by one thread.
bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

std::size_t LogCapture::count(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const std::string& line : lines_)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace test
