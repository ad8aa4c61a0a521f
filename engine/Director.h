#pragma once

#include "engine/ActionManager.h"
#include "engine/Scheduler.h"
#include "engine/Size.h"

namespace eng {

// The one director of the process: it owns the scheduler and the action manager, runs the
// scenes and steps frames. (Scene control, pausing and the frame loop are filled in here.)
class Director {
public:
    static Director& instance();

    // clocks
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actionManager_; }

    // display
    Size getVisibleSize() const { return {1242, 2208}; }

private:
    Scheduler scheduler_;          // timed callbacks of every node
    ActionManager actionManager_;  // running actions of every node
};

}  // namespace eng
