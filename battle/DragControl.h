#pragma once

#include "engine/Vec2.h"

// The drag control's state: the ship follows the finger relatively, 1.4 times as far as the
// finger moves, from where both stood when the drag was last anchored. The battle's touch
// handlers own it; the autopilot and the replays' fingers read it to steer as a player would.
struct DragControl {
    bool isTouching = false;  // a finger drags the ship
    eng::Vec2 shipAnchor;     // the ship's place when the drag was last anchored
    eng::Vec2 touchAnchor;    // the finger's place then
    eng::Vec2 touchPos;       // the finger's place now
    float dragRatio = 1.4f;   // ship travel per finger travel
};
