#include "support/LogCapture.h"

#include "engine/Log.h"

namespace test {

LogCapture::LogCapture() {
    eng::Log::setSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { eng::Log::setSink({}); }

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

std::size_t LogCapture::count(const std::string& fragment) const {
    std::size_t n = 0;
    for (const std::string& line : lines_)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace test
