#pragma once

#include "battle/enemies/Shooter.h"

// A ring with one opening: a fan nearly a full turn wide whose centre is drawn afresh every
// frame, so the way out always lies somewhere in the lower quarter of the circle and the player
// never knows where until the ring arrives.
class Shooter_Gap : public Shooter {
public:
    float angle = 0.0f;             // centre of the fan, turns; re-drawn every frame
    float spread = 0.0f;            // turns from the first bullet to the last; 1 − spread is the opening
    float speed = 0.0f;             // pixels per frame of every bullet
    int count = 1;                  // bullets in a ring
    int interval = 1;               // frames between two rings
    int counter = 0;                // frames since the last ring, modulo interval
    float bulletAngleSpeed = 0.0f;  // turns per frame each bullet curves by
    float bulletAccel = 0.0f;       // pixels per frame each bullet gains every frame

    // firing
    void shootBullet() override;
};
