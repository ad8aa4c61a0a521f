#pragma once

#include "engine/Vec2.h"

#include <cstdint>

// What a bullet's step and the collision pass read of it, kept apart from its node: the battle's
// list holds these side by side in its own order, so that the per-frame step and the pass walk
// one compact array instead of thousands of nodes scattered over the heap. Speeds are pixels
// per frame, turning rates turns per frame.
struct BulletState {
    eng::Vec2 position;         // where it is; the node is put there before it is drawn
    float angle = 0.0f;         // heading in turns (clockwise from +x: 0.25 is straight down)
    float angleSpeed = 0.0f;    // turns added to the heading after every step
    float speed = 0.0f;         // pixels of one step, before any slow-down
    float accel = 0.0f;         // pixels added to the speed after every step
    float outerRadius = 0.0f;   // half its smaller side: what the player's weapons must touch
    float hitRadius = 0.0f;     // a fifth of its smaller side: what kills the ship
    int32_t type = 0;           // kind 1 … 6 (Bullet::kStraight …)
    bool movingState = false;   // it flies; false while it swells into view or is held still
    bool dieState = false;      // its life has run out: the collision pass takes it off the field
    bool slowed = false;        // the smog caught it: it crawls for the rest of its life
    bool absorbing = false;     // it has begun to vanish into the black hole; set once
};
