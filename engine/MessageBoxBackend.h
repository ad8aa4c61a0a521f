#pragma once

#include <string>

namespace eng {

// What shows a modal message box: a window of the platform, a log line, or a recorder in tests.
class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual void show(const std::string& message, const std::string& title) = 0;
};

}  // namespace eng
