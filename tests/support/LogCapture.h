#pragma once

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

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;     // any line holding the fragment
    std::size_t count(const std::string& fragment) const;  // lines holding the fragment
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;  // in the order they were logged
};

}  // namespace test
