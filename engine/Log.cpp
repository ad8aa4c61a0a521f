/*
 * Formats a message into a string and hands it to the installed sink, or to standard error when
 * there is none.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {

namespace {
std::mutex sinkMutex;
Log::Sink& sink() {
    static Log::Sink s;
    return s;
}
}  // namespace

void Log::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf uses up its argument list, so the measuring pass gets a copy and the writing pass
    // the original.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        line.resize(static_cast<std::size_t>(length));
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);

    // Held while the sink runs, so lines from several threads come out one at a time; a sink must
    // not log or call setSink() itself.
    std::lock_guard lock(sinkMutex);
    if (sink()) sink()(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

void Log::setSink(Sink s) {
    std::lock_guard lock(sinkMutex);
    sink() = std::move(s);
}

}  // namespace eng
