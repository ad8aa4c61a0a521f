#pragma once

#include "desktop/FrameDriver.h"

#include <cstdint>

// The soak's stand-in for a player when no autopilot plays: the ship stays where it is (the
// run is meant to be invincible) and its weapons fight on their own, and once the top door is
// open a finger drags the ship up through it into the next stage. A drag that did not take the
// ship out (the turret held it, say) is tried again a moment later.
class SoakFinger : public FrameDriver {
public:
    static constexpr int kTouchId = 7;
    static constexpr int64_t kRetryFrames = 30;  // between a drag that failed and the next

    void beforeFrame(int64_t frame) override;

    int drags() const { return drags_; }

private:
    int step_ = 0;              // the drag's next move: 0 none, 1 across, 2 up, 3 lift
    int64_t nextTry_ = 0;       // no new drag before this frame
    float across_ = 0.0f;       // finger travel that puts the ship under the door
    int drags_ = 0;
};
