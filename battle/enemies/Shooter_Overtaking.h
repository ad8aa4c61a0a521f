#pragma once

#include "battle/enemies/Shooter.h"

// Waves of fans aimed at the ship, each wave a little faster and a little turned, so that the
// later waves catch up with the earlier ones on their way. A cycle of `interval` frames fires
// `waves` waves `waveInterval` frames apart, aimed once at its start, then pauses.
class Shooter_Overtaking : public Shooter {
public:
    float spread = 0.0f;     // turns from the first bullet of a fan to the last
    float speed = 0.0f;      // pixels per frame of the first wave
    float aimAngle = 0.0f;   // heading to the ship taken at the start of the cycle, turns
    float speedStep = 0.0f;  // pixels per frame each later wave is faster
    float angleStep = 0.0f;  // turns each later wave is turned
    int count = 1;           // bullets in a fan
    int interval = 1;        // frames in a whole cycle, waves and pause
    int waves = 1;           // fans in a cycle
    int waveInterval = 1;    // frames between two waves
    int counter = 0;         // frame of the cycle

    // firing
    void shootBullet() override;

    // aiming
    float getMyShipAngle(eng::Vec2 point) const { return headingTo(point); }  // heading from here to a point
};
