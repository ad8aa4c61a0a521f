#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace test {

// Collects every engine log line while it lives, instead of printing them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;                // a copy: other threads may be logging
    bool contains(const std::string& fragment) const;     // any line holding the fragment
    std::size_t count(const std::string& fragment) const;  // lines holding the fragment
    void clear();

private:
    mutable std::mutex mutex_;        // the host's threads log too, while the test reads
    std::vector<std::string> lines_;  // in the order they were logged
};

}  // namespace test
