#pragma once

#include "desktop/FrameDriver.h"
#include "desktop/Options.h"

#include <memory>
#include <string>
#include <vector>

// The frame drivers a run's options ask for (the autopilot, the input recorder, the replay and
// its check), made before the game starts and owned for the whole run.
class RunDrivers {
public:
    // Before the random sources are seeded and the game starts: a replay takes its seed and
    // launch from the recording here. false, with the reason in `error`, when a driver cannot
    // be made (a recording that cannot be read or written).
    bool prepare(Options& options, std::string& error);

    // the drivers in the order they act on a frame
    std::vector<FrameDriver*> list() const;

    // non-zero when a driver judged the run failed
    int exitCode() const;

private:
    std::vector<std::unique_ptr<FrameDriver>> drivers_;
};
