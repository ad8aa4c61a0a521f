#include "desktop/RunDrivers.h"

bool RunDrivers::prepare(Options& /*options*/, std::string& /*error*/) { return true; }

std::vector<FrameDriver*> RunDrivers::list() const {
    std::vector<FrameDriver*> out;
    for (const auto& driver : drivers_) out.push_back(driver.get());
    return out;
}

int RunDrivers::exitCode() const {
    for (const auto& driver : drivers_)
        if (int code = driver->exitCode()) return code;
    return 0;
}
