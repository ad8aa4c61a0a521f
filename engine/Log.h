#pragma once

#include <functional>
#include <string>

namespace eng {

// The engine's printf-style log. Lines go to standard error unless a sink is installed (tests
// capture them).
class Log {
public:
    using Sink = std::function<void(const std::string& line)>;

    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void setSink(Sink sink);  // empty sink: back to standard error
};

}  // namespace eng

// The game's log call, printf style.
#define ENG_LOG(...) ::eng::Log::print(__VA_ARGS__)
